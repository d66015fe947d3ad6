// The interactive mode bound to the toolkit of this build; kept apart so that tests, which
// bring their own toolkit, do not need one linked in.
#include "ui/InteractiveGenerator.h"

namespace ui {

InteractiveGenerator::InteractiveGenerator() : InteractiveGenerator(LinkedUserInterface()) {}

} // namespace ui
