// The window of the main dialog as one toolkit draws it; MainDialog holds what it does.
#pragma once

#include <string>

namespace ui {

// What the window reports back while it runs.
class DialogCommands {
public:
    // The controls exist and carry their initial texts; the window is not yet taking input.
    virtual void OnInitDialog() = 0;
    // A button was pressed, or Enter (Generate), Escape or the close box (Cancel).
    virtual void OnCommand(int controlId) = 0;

protected:
    ~DialogCommands() = default;
};

class DialogView {
public:
    virtual ~DialogView() = default;

    // Shows the dialog modally until EndDialog is called; returns the value given to it.
    virtual int RunModal(DialogCommands& commands) = 0;
    virtual void EndDialog(int result) = 0;

    virtual std::u16string GetControlText(int controlId) = 0;
    virtual void SetControlText(int controlId, const std::u16string& text) = 0;

    // A file-open chooser with a filter in the "description|pattern||" form; the chosen full path,
    // or empty when cancelled. `current` is what the field holds, for a toolkit that starts there.
    virtual std::u16string BrowseForFile(const std::u16string& filter, const std::u16string& defaultExtension,
                                         const std::u16string& current) = 0;
    // A folder chooser; the chosen folder's path, or empty when cancelled or not a file-system folder.
    virtual std::u16string BrowseForFolder(const std::u16string& current) = 0;

    // Puts the keyboard focus on a control, as after a refused Generate. Toolkits that leave the
    // focus where the user had it ignore this.
    virtual void FocusControl(int /*controlId*/) {}
};

} // namespace ui
