// Shows the interactive mode's messages in modal boxes with the program's two titles.
#pragma once

#include <memory>
#include <string>

#include "text/TextId.h"
#include "ui/MessageBoxSink.h"

class MessageBoxReporter {
public:
    explicit MessageBoxReporter(std::unique_ptr<MessageBoxSink> boxes);
    virtual ~MessageBoxReporter() = default;

    virtual void LoadTitles();
    virtual int ShowMessage(TextId messageId, unsigned style);
    virtual int ShowFormatted(TextId messageId, const std::u16string& argument, unsigned style);
    virtual int Show(const std::u16string& text, unsigned style);

    std::u16string errorTitle;
    std::u16string informationTitle;

private:
    std::unique_ptr<MessageBoxSink> boxes;
};
