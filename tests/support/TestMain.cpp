#include <gtest/gtest.h>

#include "engine/scene/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read the captured log; echoing every line would only bury failures.
    fw::Log::SetEchoEnabled(false);
    return RUN_ALL_TESTS();
}
