// System functions bound by name at run time, so a system that lacks them is refused, not crashed.
#pragma once

#include <windows.h>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    virtual ~DynamicLibrary() = default;

    // The loaded module, asked for again while it is not found; no reference is taken.
    virtual HMODULE Handle();
    // Address of an exported function, or null.
    virtual FARPROC Lookup(const char* functionName);
    // File name of the library.
    virtual const wchar_t* Name() const = 0;

private:
    HMODULE module = nullptr;
};

class Kernel32Library : public DynamicLibrary {
public:
    using VerifyVersionInfoFunction = BOOL(WINAPI*)(OSVERSIONINFOEXW*, DWORD, DWORDLONG);
    using VerSetConditionMaskFunction = ULONGLONG(WINAPI*)(ULONGLONG, DWORD, BYTE);

    const wchar_t* Name() const override { return L"Kernel32.dll"; }

    // Null while the system does not export them; looked up again on the next call.
    VerifyVersionInfoFunction VerifyVersionInfo();
    VerSetConditionMaskFunction VerSetConditionMask();

private:
    FARPROC verifyVersionInfo = nullptr;
    FARPROC verSetConditionMask = nullptr;
};

// The process's one instance.
Kernel32Library& Kernel32();

} // namespace platform
