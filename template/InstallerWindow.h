// The installer's window: the application, a folder to write the package into, Install and Cancel.
#pragma once

#include <string>

#include "PackageWriter.h"

// Shows the window until the user closes it; returns the exit code.
int RunInstallerWindow(const Package& package, const std::wstring& packageName);
