#pragma once
// The body of main() for the GUI test programs: one application object for
// all tests, offscreen unless the caller chose a platform (CTest's discovery
// runs the programs at build time, with no display), and a profile folder of
// its own so the user's profile is never touched.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_folder.h"

template <class TApplication>
int RunGuiTests(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const CTempFolder profile;  // XDG_CONFIG_HOME points into it
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
