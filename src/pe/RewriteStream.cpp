// Writing a planned rewrite: the input streamed to a new file with the plan's edits and patches.
#include "pe/RewriteStream.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "pe/ByteSource.h"
#include "pe/ByteWriter.h"
#include "pe/PeChecksum.h"
#include "pe/ProgressSink.h"
#include "pe/WindowedSource.h"

namespace pe {

namespace {

constexpr std::size_t ChunkSize = 1u << 20;
// Patches closer than this are copied through memory together rather than split into many small copies.
constexpr std::uint64_t PatchGap = 64u << 10;

class Stream {
public:
    Stream(const RewritePlan& plan, const ByteSource& input) : plan(plan), input(input) {}

    FormatStatus Run(const std::u16string& outPath, platform::Durability durability)
    {
        summing = plan.checksum;
        if (!out.Create(outPath, durability)) return FormatStatus::WriteFailed;
        // Sized for the whole output of a small image; not cleared, as every byte is written before it is read.
        pendingSize =
            static_cast<std::size_t>(std::clamp<std::uint64_t>(input.Size() + plan.layout.size, 4096, ChunkSize));
        pending.reset(new std::uint8_t[pendingSize]);
        std::uint64_t at = 0;
        bool ok = true;
        for (const RewritePlan::Edit& e : plan.edits) {
            ok = ok && CopyInput(at, e.start);
            if (e.resources)
                ok = ok && PutZeros(plan.resourcePadding) && PutResources(e.newLength - plan.resourcePadding);
            at = e.end;
        }
        ok = ok && CopyInput(at, input.Size()) && Flush();
        if (ok && summing) {
            ByteWriter sum;
            sum.PutU32(checksum.Finish());
            ok = out.WriteAt(plan.checkSumOffset, sum.Bytes().data(), sum.Size());
        }
        ok = out.Close() && ok;
        return ok ? FormatStatus::Ok : FormatStatus::WriteFailed;
    }

    // Why the run failed: the write, else the read of whichever file it broke off in.
    platform::MaybeCause Cause() const
    {
        if (out.Cause()) return out.Cause();
        if (input.File() && input.File()->Cause()) return input.File()->Cause();
        for (const RsrcLayout::Blob& blob : plan.layout.blobs) {
            const ByteSource* source = blob.data->source.get();
            if (source && source->File() && source->File()->Cause()) return source->File()->Cause();
        }
        return std::nullopt;
    }

private:
    // Small pieces (headers, patches, directory, padding) gather in a buffer so they reach the file in
    // a few large writes.
    bool Put(const std::uint8_t* bytes, std::size_t length)
    {
        if (summing) checksum.Add(bytes, length);
        if (used + length > pendingSize && !Flush()) return false;
        if (length >= pendingSize) return out.Write(bytes, length);
        std::copy_n(bytes, length, pending.get() + used);
        used += length;
        return true;
    }

    bool Flush()
    {
        if (used == 0) return true;
        const bool ok = out.Write(pending.get(), used);
        used = 0;
        return ok;
    }

    bool PutZeros(std::uint64_t count)
    {
        static const std::uint8_t zeros[4096] = {};
        while (count > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
            if (!Put(zeros, n)) return false;
            count -= n;
        }
        return true;
    }

    // File to file, unless the checksum must see the bytes or the source is no file; then read
    // straight into the buffer.
    bool PutSourceRange(const ByteSource& source, std::uint64_t offset, std::uint64_t length)
    {
        if (!summing && source.File()) return Flush() && out.CopyFrom(*source.File(), offset, length);
        for (std::uint64_t done = 0; done < length;) {
            if (used == pendingSize && !Flush()) return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pendingSize - used, length - done));
            if (!ReadNear(source, offset + done, pending.get() + used, n)) return false;
            checksum.Add(pending.get() + used, n);
            used += n;
            done += n;
        }
        return true;
    }

    // Short ranges of one source are mostly neighbours (the old resources, one after another), so
    // they are served from a window of the source they come from.
    bool ReadNear(const ByteSource& source, std::uint64_t offset, std::uint8_t* bytes, std::size_t length)
    {
        if (&source != windowSource) {
            window.emplace(source);
            windowSource = &source;
        }
        return window->ReadAt(offset, {bytes, length});
    }

    bool CopyPatched(std::uint64_t start, std::uint64_t end)
    {
        std::vector<std::uint8_t> chunk;
        for (std::uint64_t at = start; at < end;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, end - at));
            chunk.resize(n);
            if (!input.ReadAt(at, chunk)) return false;
            for (const auto& [offset, bytes] : plan.patches) {
                const std::uint64_t patchEnd = offset + bytes.size();
                if (patchEnd <= at || offset >= at + n) continue;
                for (std::uint64_t p = std::max(offset, at); p < std::min(patchEnd, at + n); ++p)
                    chunk[static_cast<std::size_t>(p - at)] = bytes[static_cast<std::size_t>(p - offset)];
            }
            if (!Put(chunk.data(), n)) return false;
            at += n;
        }
        return true;
    }

    // The input's [start, end) with the patches applied. Patches close together are copied as one
    // patched stretch; only the long stretches between them go file to file.
    bool CopyInput(std::uint64_t start, std::uint64_t end)
    {
        std::uint64_t at = start;   // the input before this is written
        std::uint64_t runStart = 0, runEnd = 0;
        bool inRun = false;
        for (const auto& [offset, bytes] : plan.patches) {
            const std::uint64_t patchEnd = std::min(offset + bytes.size(), end);
            if (patchEnd <= at || (inRun && patchEnd <= runEnd)) continue;
            if (offset >= end) break;
            if (inRun && std::max(offset, at) < runEnd + PatchGap) {
                runEnd = patchEnd;
                continue;
            }
            if (inRun) {
                if (!CopyPatched(runStart, runEnd)) return false;
                at = runEnd;
            }
            const std::uint64_t from = std::max(offset, at);
            if (from - at >= PatchGap) {
                if (!PutSourceRange(input, at, from - at)) return false;
                at = from;
            }
            runStart = at;
            runEnd = patchEnd;
            inRun = true;
        }
        if (inRun) {
            if (!CopyPatched(runStart, runEnd)) return false;
            at = runEnd;
        }
        return at >= end || PutSourceRange(input, at, end - at);
    }

    bool CopyData(const ResourceData& data)
    {
        if (!data.source) return Put(data.bytes.data(), data.bytes.size());
        if (!data.progress) return PutSourceRange(*data.source, data.offset, data.size);
        // In steps, so that a watcher sees a big file go out rather than one long silence.
        data.progress->Advance(0, data.size);
        for (std::uint64_t done = 0; done < data.size;) {
            const std::uint64_t n = std::min<std::uint64_t>(ChunkSize, data.size - done);
            if (!PutSourceRange(*data.source, data.offset + done, n)) return false;
            done += n;
            data.progress->Advance(done, data.size);
        }
        return true;
    }

    bool PutResources(std::uint64_t rawLength)
    {
        const RsrcLayout& layout = plan.layout;
        if (!Put(layout.directory.data(), layout.directory.size())) return false;
        std::uint64_t at = layout.directory.size();
        for (const RsrcLayout::Blob& blob : layout.blobs) {
            if (!PutZeros(blob.offset - at) || !CopyData(*blob.data)) return false;
            at = std::uint64_t(blob.offset) + blob.data->Size();
        }
        return PutZeros(rawLength - at);
    }

    const RewritePlan& plan;
    const ByteSource& input;   // the image being rewritten
    platform::OutputFile out;
    std::unique_ptr<std::uint8_t[]> pending;   // the first `used` bytes are written, not yet in the file
    std::size_t pendingSize = 0;
    std::size_t used = 0;
    const ByteSource* windowSource = nullptr;   // the source the window shows
    std::optional<WindowedSource> window;
    bool summing = false;
    PeChecksum checksum;
};

} // namespace

FormatStatus WriteRewrite(const RewritePlan& plan, const ByteSource& input, const std::u16string& outPath,
                          platform::Durability durability, platform::MaybeCause* cause)
{
    Stream stream(plan, input);
    const FormatStatus status = stream.Run(outPath, durability);
    if (status != FormatStatus::Ok) platform::Tell(cause, stream.Cause());
    return status;
}

} // namespace pe
