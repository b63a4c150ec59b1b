#include "platform/core/Log.h"
#include "platform/host/EngineModules.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    fx::SetLogToStderr(false);
    // Every test sees the engine as the game does: its modules registered once, in the host's order.
    fx::RegisterEngineModules();
    return RUN_ALL_TESTS();
}
