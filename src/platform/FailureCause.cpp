// The two kinds of cause: the system's error, or a reason of the program's own.
#include "platform/FailureCause.h"

#include "text/Texts.h"

using text::TextId;

namespace platform {

FailureCause SystemFailure(const std::u16string& path, int systemError)
{
    return FailureCause{path, SystemErrorText(systemError), {}};
}

FailureCause TextFailure(const std::u16string& path, TextId reasonText)
{
    return FailureCause{path, {}, reasonText};
}

FailureCause TextFailure(const std::u16string& path, TextId reasonText, std::initializer_list<std::u16string> values)
{
    return FailureCause{path, text::FormatMessageId(reasonText, values), {}};
}

} // namespace platform
