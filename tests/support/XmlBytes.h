// Checks on the bytes of saved XML files.
#pragma once

#include <string>

// The bytes without the line break an engine may put after the document element.
std::string WithoutTrailingLineBreak(const std::string& bytes);

// Whether whitespace stands right after a tag or right before one: indentation or line
// breaks between elements.
bool HasWhitespaceBetweenElements(const std::string& bytes);
