// The Linux dialog lives in a module of its own beside the program, so that unattended runs
// never load Qt; the module has one C entry point that hands out its user interface.
#pragma once

#include "ui/UserInterface.h"

extern "C" {
using DialogModuleEntry = ui::UserInterface*();
__attribute__((visibility("default"))) ui::UserInterface* PackwrightDialogUserInterface();
}

namespace ui {

inline constexpr char DialogModuleEntryName[] = "PackwrightDialogUserInterface";

} // namespace ui
