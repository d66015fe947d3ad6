// Test entry point shared by every unit-test binary.
#include <gtest/gtest.h>

#include "platform/Platform.h"

int main(int argc, char** argv)
{
    platform::SetArguments(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
