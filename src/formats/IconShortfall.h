// What an icon file lacks of the images an icon group needs, in words for the user.
#pragma once

#include <string>
#include <vector>

#include "formats/IconFile.h"

namespace formats {

// The console lines that explain a refusal of `iconPath`: the images the group needs that have no
// match, the images the file has, the PNG images in the place of needed ones, and how to make a
// suitable file. Empty when nothing lacks.
std::vector<std::u16string> IconShortfallLines(const std::u16string& iconPath, const std::vector<IconGroupEntry>& group,
                                               const std::vector<IconFileEntry>& images);

} // namespace formats
