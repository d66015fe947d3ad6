// The Linux dialog lives in a module of its own beside the program, so that unattended runs
// never load Qt; the module has one C entry point that hands out its user interface.
#pragma once

#include "ui/UserInterface.h"

extern "C" {
using DialogModuleEntry = UserInterface*();
__attribute__((visibility("default"))) UserInterface* PackwrightDialogUserInterface();
}

inline constexpr char DialogModuleEntryName[] = "PackwrightDialogUserInterface";
