// Where message boxes are shown: the toolkit's modal box, or a recorder in tests.
#pragma once

#include <string>

namespace ui {

inline constexpr unsigned BoxIconError = 0x10;        // MB_ICONERROR
inline constexpr unsigned BoxIconInformation = 0x40;  // MB_ICONINFORMATION
inline constexpr int BoxResultOk = 1;                 // IDOK

class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    // Shows one modal box with an OK button, owned by the active window if any; returns the button pressed.
    virtual int ShowBox(const std::u16string& text, const std::u16string& caption, unsigned style) = 0;
};

} // namespace ui
