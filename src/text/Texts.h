// Lookup of the program's texts by number, and %s formatting.
#pragma once

#include <initializer_list>
#include <string>

// The text with that id, or the empty text when the table has none.
std::u16string LoadText(int id);

// The text with that id read as a decimal number (0 when missing or not a number).
int LoadTextNumber(int id);

// Replaces each "%s" of the format with the next argument ("%%" gives "%").
// A missing argument inserts nothing; the arguments are never interpreted.
std::u16string FormatText(const std::u16string& format, std::initializer_list<std::u16string> arguments);

// FormatText with the text of a message id as the format.
std::u16string FormatMessageId(int id, std::initializer_list<std::u16string> arguments);
