// The desktop-wide wait pointer shown while an installer is being stamped.
#pragma once

namespace platform {

// Replaces the system's normal pointer with the wait pointer. Windows only; other hosts have
// no system pointer and do nothing.
void ShowBusyPointer();
// Makes the standard arrow the normal pointer again.
void RestoreNormalPointer();

// Shows the wait pointer for its lifetime, so every way out of a scope puts the arrow back.
class BusyPointerScope {
public:
    BusyPointerScope() { ShowBusyPointer(); }
    ~BusyPointerScope() { RestoreNormalPointer(); }
    BusyPointerScope(const BusyPointerScope&) = delete;
    BusyPointerScope& operator=(const BusyPointerScope&) = delete;
};

} // namespace platform
