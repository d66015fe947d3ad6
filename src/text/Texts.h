// Lookup of the program's texts by id, and %s formatting.
#pragma once

#include <initializer_list>
#include <string>

#include "text/TextId.h"

// The text with that id, or the empty text when the table has none.
std::u16string LoadText(TextId id);

// The text with that id read as a decimal number (0 when missing or not a number).
int LoadTextNumber(TextId id);

// Replaces each "%s" of the format with the next argument ("%%" gives "%").
// A missing argument inserts nothing; the arguments are never interpreted.
std::u16string FormatText(const std::u16string& format, std::initializer_list<std::u16string> arguments);

// FormatText with the text of a message id as the format.
std::u16string FormatMessageId(TextId id, std::initializer_list<std::u16string> arguments);
