// Run-time binding of system functions.
#include "platform/win/DynamicLibrary.h"

namespace platform {

namespace {

// Finds kernel32 functions by name and keeps their addresses in this one static object, which
// Kernel32 hands out. A getter whose field is still null goes through Lookup and Handle to fill
// it; later calls return the stored address.
Kernel32Library kernel32Library;

// FARPROC is a generic function pointer; going through void(*)() keeps the cast well-defined.
template <class Function>
Function As(FARPROC address)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

} // namespace

HMODULE DynamicLibrary::Handle()
{
    // GetModuleHandleW loads nothing: it finds only a module that is already in the process.
    if (!module) module = GetModuleHandleW(Name());
    return module;
}

FARPROC DynamicLibrary::Lookup(const char* functionName)
{
    HMODULE handle = Handle();
    return handle ? GetProcAddress(handle, functionName) : nullptr;
}

Kernel32Library::VerifyVersionInfoFunction Kernel32Library::VerifyVersionInfo()
{
    if (!verifyVersionInfo) verifyVersionInfo = Lookup("VerifyVersionInfoW");
    return As<VerifyVersionInfoFunction>(verifyVersionInfo);
}

Kernel32Library::VerSetConditionMaskFunction Kernel32Library::VerSetConditionMask()
{
    if (!verSetConditionMask) verSetConditionMask = Lookup("VerSetConditionMask");
    return As<VerSetConditionMaskFunction>(verSetConditionMask);
}

Kernel32Library& Kernel32()
{
    return kernel32Library;
}

} // namespace platform
