// The names of a settings document that the program does not read, told to a watching user.
#pragma once

#include <string>
#include <vector>

#include "settings/XmlParser.h"

namespace settings {

// The known element or attribute name that `name` most resembles, ignoring A-Z case, when it is
// close enough to be a slip of the keyboard; empty otherwise.
std::u16string ClosestKnownName(const std::u16string& name, bool attribute);

// One console line for each name of the document that is no name the settings file uses
// (ConsoleMessage.h), at the first line it stands on, with the known name it most resembles.
std::vector<std::u16string> UnknownNameLines(const std::u16string& path, const std::vector<XmlName>& names);

} // namespace settings
