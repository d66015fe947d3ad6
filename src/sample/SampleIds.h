// Resource and command ids of the sample program, shared by its code and its resource script.
#pragma once

#define DialogAbout 100
#define StringAboutItem 101
#define DialogMain 102
#define IconAboutNamed 128  // what the About box's icon control names; the program has no such icon
#define IconApplication 131
#define CommandAbout 0x0010  // system-menu command: below 0xF000, clear of the system's own ids
#define ControlStatic (-1)
