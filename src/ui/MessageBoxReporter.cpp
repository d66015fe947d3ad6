// Message boxes of the interactive mode.
#include "ui/MessageBoxReporter.h"

#include "text/Texts.h"

MessageBoxReporter::MessageBoxReporter(std::unique_ptr<MessageBoxSink> boxes) : boxes(std::move(boxes)) {}

void MessageBoxReporter::LoadTitles()
{
    errorTitle = LoadText(TextId::ErrorCaption);
    informationTitle = LoadText(TextId::ProgramCaption);
}

int MessageBoxReporter::ShowMessage(TextId messageId, unsigned style)
{
    return Show(LoadText(messageId), style);
}

int MessageBoxReporter::ShowFormatted(TextId messageId, const std::u16string& argument, unsigned style)
{
    return Show(FormatMessageId(messageId, {argument}), style);
}

int MessageBoxReporter::Show(const std::u16string& text, unsigned style)
{
    // Only the information icon earns the plain title; errors and warnings share the error title.
    const std::u16string& caption = (style & BoxIconInformation) ? informationTitle : errorTitle;
    return boxes ? boxes->ShowBox(text, caption, style) : 0;
}
