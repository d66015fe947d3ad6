// Entry point of the generator program.
#include "platform/Platform.h"

int main(int argc, char** argv)
{
    platform::SetArguments(argc, argv);
    return 0;
}
