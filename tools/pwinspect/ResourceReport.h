// What pwinspect tells about an executable's resources, as one JSON document and as text.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The resource tree, every string block, the version resources, the icon groups with their images
// and the package "BIN" 300. False with a one-line reason when the file is no PE image we can read
// or one of those resources is malformed.
bool BuildResourceReport(const std::u16string& path, nlohmann::ordered_json& report, std::string& error);

// The same report for people.
std::string RenderResourceReport(const nlohmann::ordered_json& report);
