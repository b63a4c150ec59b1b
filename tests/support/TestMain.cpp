/*
 * Runs the GoogleTest cases with log output to stderr off.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    fx::SetLogToStderr(false);
    return RUN_ALL_TESTS();
}
