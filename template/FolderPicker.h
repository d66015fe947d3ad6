// The system's folder picker and the folders it starts from.
#pragma once

#include <windows.h>

#include <string>

// The folder the user picks, starting in `start`; empty when the picker is cancelled or fails.
std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& start);

// The user's Downloads folder, else the profile folder, else empty.
std::wstring DownloadsFolder();
