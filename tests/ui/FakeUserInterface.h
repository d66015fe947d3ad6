// A toolkit for tests: a dialog driven by a script and message boxes that are only recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/MainDialogLayout.h"
#include "ui/UserInterface.h"

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    unsigned style;
    bool dialogOpen;  // shown while the dialog was on screen, so owned by it
};

class FakeUserInterface;

class FakeDialog final : public ui::DialogView {
public:
    explicit FakeDialog(FakeUserInterface& owner) : owner(owner) {}

    int RunModal(ui::DialogCommands& commands) override;
    void EndDialog(int result) override
    {
        ended = true;
        endResult = result;
    }
    std::u16string GetControlText(int controlId) override { return controls[controlId]; }
    void SetControlText(int controlId, const std::u16string& text) override { controls[controlId] = text; }
    std::u16string BrowseForFile(const std::u16string& filter, const std::u16string& defaultExtension,
                                 const std::u16string& current) override
    {
        fileFilters.push_back(filter);
        defaultExtensions.push_back(defaultExtension);
        browseStarts.push_back(current);
        return NextChoice();
    }
    std::u16string BrowseForFolder(const std::u16string& current) override
    {
        ++folderBrowses;
        browseStarts.push_back(current);
        return NextChoice();
    }
    void FocusControl(int controlId) override { focused.push_back(controlId); }

    // What the user does while the dialog is open.
    void Type(int controlId, const std::u16string& text) { controls[controlId] = text; }
    void Press(int controlId)
    {
        ASSERT_FALSE(ended) << "pressed " << controlId << " on a closed dialog";
        commands->OnCommand(controlId);
    }
    const std::u16string& Text(int controlId) { return controls[controlId]; }
    bool IsOpen() const { return !ended; }

    std::map<int, std::u16string> controls;
    std::vector<std::u16string> choices;  // answers of the next browse dialogs; empty = cancelled
    std::vector<std::u16string> fileFilters;
    std::vector<std::u16string> defaultExtensions;
    int folderBrowses = 0;
    std::vector<std::u16string> browseStarts;  // what the field held when each chooser opened
    std::vector<int> focused;                  // controls the dialog put the focus on

private:
    std::u16string NextChoice()
    {
        if (choices.empty()) return {};
        std::u16string next = choices.front();
        choices.erase(choices.begin());
        return next;
    }

    FakeUserInterface& owner;
    ui::DialogCommands* commands = nullptr;
    bool ended = false;
    int endResult = 0;
};

class FakeUserInterface final : public ui::UserInterface {
public:
    bool Open() override
    {
        ++opens;
        return canOpen;
    }
    std::unique_ptr<ui::DialogView> CreateDialogView() override { return std::make_unique<FakeDialog>(*this); }
    std::unique_ptr<ui::MessageBoxSink> CreateMessageBoxSink() override { return std::make_unique<Sink>(*this); }

    bool canOpen = true;
    int opens = 0;
    int dialogsShown = 0;
    bool dialogOpen = false;
    std::vector<RecordedBox> boxes;
    // Runs while the dialog is open; without a script the user closes it at once.
    std::function<void(FakeDialog&)> script;
    std::map<int, std::u16string> textsAtOpen;  // the six edits as the dialog opened

private:
    class Sink final : public ui::MessageBoxSink {
    public:
        explicit Sink(FakeUserInterface& owner) : owner(owner) {}
        int ShowBox(const std::u16string& text, const std::u16string& caption, unsigned style) override
        {
            owner.boxes.push_back({text, caption, style, owner.dialogOpen});
            return ui::BoxResultOk;
        }

    private:
        FakeUserInterface& owner;
    };
};

inline int FakeDialog::RunModal(ui::DialogCommands& dialogCommands)
{
    commands = &dialogCommands;
    ++owner.dialogsShown;
    commands->OnInitDialog();
    for (const ui::Row& row : ui::Rows) owner.textsAtOpen[row.edit] = controls[row.edit];
    owner.dialogOpen = true;
    if (owner.script) owner.script(*this);
    if (!ended) commands->OnCommand(ui::CancelButton);  // the close box
    owner.dialogOpen = false;
    return endResult;
}
