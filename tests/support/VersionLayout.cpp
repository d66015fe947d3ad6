// Checks the lengths of a VS_VERSIONINFO resource against the bytes each node really holds.
#include "support/VersionLayout.h"

#include <optional>

namespace versionlayout {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The next multiple of 4: 38 gives 40, and 40 stays 40.
std::size_t Round4(std::size_t n) { return (n + 3) / 4 * 4; }
// Low byte first. Nothing is checked here, so callers must make sure that at + 1 is inside the
// bytes.
std::uint16_t Word(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

struct Node {
    std::size_t offset = 0, length = 0, valueLength = 0, type = 0;
    std::u16string key;
    std::size_t valueStart = 0;   // after the key and its padding
    std::size_t End() const { return offset + length; }
    std::size_t ValueBytes() const { return type == 1 ? 2 * valueLength : valueLength; }
};

// The node at `at`, which must lie inside `limit`, or a fault.
std::optional<Node> ReadNode(const Bytes& b, std::size_t at, std::size_t limit, std::vector<std::string>& faults)
{
    const std::string where = "node at " + std::to_string(at);
    // Only noted: a misaligned node is still read, so its other faults show too.
    if (at % 4 != 0) faults.push_back(where + " is not 4-aligned");
    // The three header words must fit before Word may read them.
    if (at + 6 > limit) {
        faults.push_back(where + " has no room for its header before " + std::to_string(limit));
        return std::nullopt;
    }
    Node n{at, Word(b, at), Word(b, at + 2), Word(b, at + 4), {}, 0};
    // A length below 6 cannot cover the header. Refusing it also keeps the sibling walk moving,
    // since a length of 0 would never advance it.
    if (n.End() > limit || n.length < 6) {
        faults.push_back(where + " of length " + std::to_string(n.length) + " runs past " + std::to_string(limit));
        return std::nullopt;
    }
    std::size_t p = at + 6;
    // Stops at the zero unit or at the node's end, whichever comes first; the check below tells
    // the two apart.
    for (; p + 2 <= n.End() && Word(b, p) != 0; p += 2) n.key.push_back(static_cast<char16_t>(Word(b, p)));
    if (p + 2 > n.End()) {
        faults.push_back(where + " has no key terminator");
        return std::nullopt;
    }
    // Rounded from the node's own start: a 15-unit key ends at 6 + 32 = 38, so the value starts at
    // 40. For a node without value or children this may lie past End().
    n.valueStart = at + Round4(p + 2 - at);
    return n;
}

// Children from `first` to the parent's end; the last one must end exactly there.
std::vector<Node> Children(const Bytes& b, const Node& parent, std::size_t first, std::vector<std::string>& faults)
{
    std::vector<Node> children;
    // No room for children is not a fault. Past this line the loop runs at least once, and its
    // first failure returns, so back() below has an element.
    if (first >= parent.End()) return children;
    for (std::size_t at = first; at < parent.End();) {
        const std::optional<Node> child = ReadNode(b, at, parent.End(), faults);
        // Without a readable length the next sibling cannot be found; ReadNode has already noted
        // the fault.
        if (!child) return children;
        children.push_back(*child);
        // A child of 45 bytes moves the walk by 48. After the last child this may step over the
        // parent's end, which is why the exact ends are compared below.
        at += Round4(child->length);
    }
    const Node& last = children.back();
    if (last.End() != parent.End())
        faults.push_back("block at " + std::to_string(parent.offset) + " ends at " + std::to_string(parent.End()) +
                         ", its last child at " + std::to_string(last.End()));
    return children;
}

void CheckLeaf(const Node& n, std::vector<std::string>& faults)
{
    // Counted from the node's start: an 11-unit key ends at 6 + 24 = 30, the value starts at 32,
    // and 4 value bytes make 36.
    const std::size_t holds = n.valueStart + n.ValueBytes() - n.offset;
    if (n.length != holds)
        faults.push_back("value node at " + std::to_string(n.offset) + " has wLength " + std::to_string(n.length) +
                         " but holds " + std::to_string(holds) + " bytes");
}

void CheckText(const Bytes& b, const Node& n, std::vector<std::string>& faults)
{
    CheckLeaf(n, faults);
    // The order matters: the length and end tests come first, so the last unit is read only when
    // it exists inside the node.
    if (n.type != 1 || n.valueLength == 0 || n.valueStart + n.ValueBytes() > n.End() ||
        Word(b, n.valueStart + n.ValueBytes() - 2) != 0)
        faults.push_back("string at " + std::to_string(n.offset) + " is not a terminated text");
}

} // namespace

std::vector<std::string> Faults(const Bytes& resource)
{
    std::vector<std::string> faults;
    const std::optional<Node> root = ReadNode(resource, 0, resource.size(), faults);
    if (!root) return faults;
    // ReadNode refuses only a root that is too long; bytes left over after a shorter one are
    // caught here.
    if (root->length != resource.size())
        faults.push_back("root length " + std::to_string(root->length) + " is not the resource's size " +
                         std::to_string(resource.size()));
    for (const Node& block : Children(resource, *root, Round4(root->valueStart + root->ValueBytes()), faults)) {
        if (block.valueLength != 0) faults.push_back("block at " + std::to_string(block.offset) + " has a value");
        for (const Node& inner : Children(resource, block, block.valueStart, faults)) {
            // Children of this block hold values directly, while those of other blocks are tables
            // with one more level of strings.
            if (block.key == u"VarFileInfo") {
                CheckLeaf(inner, faults);
                continue;
            }
            for (const Node& text : Children(resource, inner, inner.valueStart, faults)) CheckText(resource, text, faults);
        }
    }
    return faults;
}

std::vector<std::pair<std::u16string, std::u16string>> TableStrings(const Bytes& resource)
{
    std::vector<std::string> faults;
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    // The faults are collected only because the readers need somewhere to put them; the strings
    // read before a fault are still returned.
    const std::optional<Node> root = ReadNode(resource, 0, resource.size(), faults);
    if (!root) return strings;
    const std::vector<Node> blocks = Children(resource, *root, Round4(root->valueStart + root->ValueBytes()), faults);
    if (blocks.empty()) return strings;
    const std::vector<Node> tables = Children(resource, blocks[0], blocks[0].valueStart, faults);
    if (tables.empty()) return strings;
    for (const Node& text : Children(resource, tables[0], tables[0].valueStart, faults)) {
        std::u16string value;
        // Leaves out the terminator, so a length of 8 gives 7 characters, and stops at the node's
        // end when the length claims more.
        for (std::size_t i = 0; i + 1 < text.valueLength && text.valueStart + 2 * i + 2 <= text.End(); ++i)
            value.push_back(static_cast<char16_t>(Word(resource, text.valueStart + 2 * i)));
        strings.emplace_back(text.key, value);
    }
    return strings;
}

} // namespace versionlayout
