// The dialog toolkit of the Linux program: the Qt front end, loaded from its module only when the
// dialog starts. Linked in place of the headless stand-in when the module is built.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "ui/DialogModule.h"

namespace {

class ModuleUserInterface final : public UserInterface {
public:
    bool Open() override
    {
        if (!attempted) {
            attempted = true;
            loaded = Load();
        }
        return loaded && loaded->Open();
    }
    std::unique_ptr<DialogView> CreateDialogView() override
    {
        return loaded ? loaded->CreateDialogView() : nullptr;
    }
    std::unique_ptr<MessageBoxSink> CreateMessageBoxSink() override
    {
        return loaded ? loaded->CreateMessageBoxSink() : nullptr;
    }
    std::unique_ptr<ProgressSink> CreateProgressView() override
    {
        return loaded ? loaded->CreateProgressView() : nullptr;
    }

private:
    // Only from the program's own folder, by absolute path: no search path, no current directory.
    // The module stays loaded to the end, since Qt cannot be unloaded safely.
    static UserInterface* Load()
    {
        const std::string folder = PathToNative(platform::RemoveFileSpec(platform::ExecutablePath()));
        const char* error = "the program's own folder is unknown";
        if (!folder.empty()) {
            const std::string path = (folder == "/" ? "" : folder) + "/" + PACKWRIGHT_DIALOG_MODULE;
            if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                if (auto* entry = reinterpret_cast<DialogModuleEntry*>(dlsym(module, DialogModuleEntryName)))
                    return entry();
            }
            error = dlerror();
        }
        std::fprintf(stderr, "packwright: cannot load the dialog module %s (%s); start it with switches to run "
                     "without a window\n", PACKWRIGHT_DIALOG_MODULE, error ? error : "unknown error");
        return nullptr;
    }

    bool attempted = false;
    UserInterface* loaded = nullptr;
};

} // namespace

UserInterface& LinkedUserInterface()
{
    static ModuleUserInterface userInterface;
    return userInterface;
}
