// The stamping tests' target executable and ways to look into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pe/ResourceTree.h"

namespace stampfixture {

// A file of the build folder, by its path relative to it ("bin/PackageInstaller.exe").
std::u16string BuildPath(const std::string& relative);
// The target built with the tests (string block 33 in the seven languages, icon group 100 of six
// images, "BIN" 300, a version resource with 040904b0 and Translation 0x409/1200).
std::u16string TargetPath();
// A fresh copy of it in a new folder.
std::u16string CopyOfTarget(const std::u16string& folderName);

// The resource's bytes in exactly that language; none when it is not there.
std::optional<std::vector<std::uint8_t>> Resource(const std::u16string& file, const pe::ResourceKey& type,
                                                  const pe::ResourceKey& name, std::uint16_t language);
// Every resource as "type/name/language" and bytes, in directory order.
std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> AllResources(const std::u16string& file);
// One update cycle that sets or (with no bytes) deletes a resource, to make variants of the target.
bool Change(const std::u16string& file, const pe::ResourceKey& type, const pe::ResourceKey& name, std::uint16_t language,
            std::optional<std::vector<std::uint8_t>> bytes);

// A copy of the target stamped as the build pipeline does it: display names "Démo <language>" (519)
// in the seven languages, version 2.5.7.11, six icon images filled with 0x3C, package names
// "demo.qpk" (516), then a package of 300000 bytes (returned) as "BIN" 300.
std::u16string StampedLikeThePipeline(std::vector<std::uint8_t>& package);

std::vector<std::uint8_t> Bytes(const std::string& text);
std::vector<std::uint8_t> FileBytes(const std::u16string& path);
bool WriteBytes(const std::u16string& path, const std::vector<std::uint8_t>& bytes);

} // namespace stampfixture
