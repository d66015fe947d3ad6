// Stand-in toolkit for builds without the dialog: a start without arguments explains and stops.
// A Linux program links either this or the loader of the Qt module (src/ui/module), never both.
#include <cstdio>

#include "ui/UserInterface.h"

namespace ui {

namespace {

class HeadlessUserInterface final : public UserInterface {
public:
    bool Open() override
    {
        std::fputs("packwright: this build has no dialog; start it with switches, for example "
                   "-File package.qpk\n", stderr);
        return false;
    }
    std::unique_ptr<DialogView> CreateDialogView() override { return nullptr; }
    std::unique_ptr<MessageBoxSink> CreateMessageBoxSink() override { return nullptr; }
};

} // namespace

UserInterface& LinkedUserInterface()
{
    static HeadlessUserInterface userInterface;
    return userInterface;
}

} // namespace ui
