/*
 * Asks the shell for folders: the one the user picks in the common open dialog, and the known
 * folders a picker can start from. Failures come back as empty strings, so callers get no error
 * codes. PickFolder creates a COM object, so COM must already be initialised on the calling
 * thread.
 */
#include "FolderPicker.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
    // Needed after a failed call too, and does nothing on null.
    CoTaskMemFree(path);
    return result;
}

}  // namespace

std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& start)
{
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))))
        return {};
    std::wstring chosen;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the dialog's defaults; FOS_FORCEFILESYSTEM keeps the choice to items that have the
    // path read below.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(title.c_str());
    IShellItem* folder = nullptr;
    // A start that can't be parsed is skipped, and the dialog picks its own.
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                                reinterpret_cast<void**>(&folder)))) {
        dialog->SetFolder(folder);
        folder->Release();
    }
    IShellItem* result = nullptr;
    if (dialog->Show(owner) == S_OK && SUCCEEDED(dialog->GetResult(&result))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) chosen = path;
        CoTaskMemFree(path);
        result->Release();
    }
    dialog->Release();
    return chosen;
}

std::wstring DownloadsFolder()
{
    std::wstring folder = KnownFolder(FOLDERID_Downloads);
    return folder.empty() ? KnownFolder(FOLDERID_Profile) : folder;
}
