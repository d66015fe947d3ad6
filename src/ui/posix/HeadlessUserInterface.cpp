// Stand-in toolkit for builds without the dialog: a start without arguments explains and stops.
// When the Qt front end is built, the loader of its module (src/ui/module) takes the place of this one.
#include <cstdio>

#include "ui/UserInterface.h"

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
