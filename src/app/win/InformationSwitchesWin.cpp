// Windows keeps its command line as it is: every argument goes to the unattended mode.
#include "app/InformationSwitches.h"

namespace app {

bool AnswerInformationSwitch(const std::vector<std::u16string>&, int&)
{
    return false;
}

} // namespace app
