// The name of each of the program's texts, its value the text's id in text/TextTable.inc.
#pragma once

enum class TextId : int {
#define PW_TEXT(id, name, text) name = id,
#include "text/TextTable.inc"
#undef PW_TEXT
};
