// The installer's texts, in the user's language.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

// String `id` in the user's UI language: that exact language, else a stamped language of the
// same family, else U.S. English; empty when none holds it.
std::wstring LoadText(UINT id);

// The text with %1, %2, ... replaced by the arguments in order.
std::wstring Fill(std::wstring_view text, std::initializer_list<std::wstring_view> arguments);
