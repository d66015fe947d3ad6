// Loaded into Tessel through a WH_CALLWNDPROC hook that TesselDriver sets on Tessel's thread.
// A minimised window's client area is empty, so its painted icon cannot be seen on the screen;
// from inside the process the watcher sees the paint itself: the WM_ICONERASEBKGND with the paint
// context and, through the program's import of DrawIcon, the icon drawn on that context.
#include "IconPaintWatch.h"

#include <cstring>

namespace {

using namespace iconpaint;

constexpr WORD ProgramIcon = 131;

using DrawIconFunction = BOOL(WINAPI*)(HDC, int, int, HICON);

Record* record = nullptr;
DrawIconFunction realDrawIcon = nullptr;
HWND erasedWindow = nullptr;
HDC erasedContext = nullptr;

BOOL WINAPI SeenDrawIcon(HDC context, int x, int y, HICON icon)
{
    if (record && context == erasedContext && record->draws == 0 && IsIconic(erasedWindow)) {
        RECT client{};
        GetClientRect(erasedWindow, &client);
        record->x = x;
        record->y = y;
        record->clientWidth = client.right - client.left;
        record->clientHeight = client.bottom - client.top;
        record->iconWidth = GetSystemMetrics(SM_CXICON);
        record->iconHeight = GetSystemMetrics(SM_CYICON);
        // Icons loaded by id are shared: the same resource gives the same handle.
        record->programIcon = icon == LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ProgramIcon));
        InterlockedIncrement(&record->draws);
    }
    return realDrawIcon(context, x, y, icon);
}

// Points the program's import of `function` from `library` at `replacement`; the old target goes
// to `original`. The image is the loaded program itself, laid out by the loader.
bool RedirectImport(HMODULE program, const char* library, const char* function, void* replacement, void** original)
{
    auto* base = reinterpret_cast<BYTE*>(program);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
        const DWORD names = entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk;
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + names);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE, &protection))
                return false;
            *original = reinterpret_cast<void*>(slot->u1.Function);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), protection, &protection);
            return true;
        }
    }
    return false;
}

// Once per process: stays loaded (the import points into it), opens the record and takes over
// the import.
void Attach()
{
    static bool attached = false;
    if (attached) return;
    attached = true;
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&Attach), &self);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, RecordName);
    if (!mapping) return;
    record = static_cast<Record*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Record)));
    CloseHandle(mapping);  // the view keeps the block
    if (!record) return;
    if (RedirectImport(GetModuleHandleW(nullptr), "user32.dll", "DrawIcon", reinterpret_cast<void*>(&SeenDrawIcon),
                       reinterpret_cast<void**>(&realDrawIcon)))
        InterlockedExchange(&record->ready, 1);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK WatchIconPaint(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        Attach();
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        const auto context = reinterpret_cast<HDC>(sent->wParam);
        if (record && sent->message == WM_ICONERASEBKGND && context && IsIconic(sent->hwnd) &&
            WindowFromDC(context) == sent->hwnd) {
            erasedWindow = sent->hwnd;
            erasedContext = context;
            InterlockedIncrement(&record->erases);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
