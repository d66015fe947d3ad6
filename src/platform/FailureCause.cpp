// The one record of the latest failure; the program runs on one thread.
#include "platform/FailureCause.h"

namespace platform {

namespace {

std::optional<FailureCause>& Latest()
{
    static std::optional<FailureCause> latest;
    return latest;
}

} // namespace

void RecordFailure(const std::u16string& path, int systemError)
{
    Latest() = FailureCause{path, SystemErrorText(systemError), {}};
}

void RecordFailureText(const std::u16string& path, TextId reasonText)
{
    Latest() = FailureCause{path, {}, reasonText};
}

void ClearFailure()
{
    Latest().reset();
}

std::optional<FailureCause> TakeFailure()
{
    std::optional<FailureCause> taken;
    taken.swap(Latest());
    return taken;
}

} // namespace platform
