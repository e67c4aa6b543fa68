#pragma once
// The body of main() for the GUI test programs: one application object for
// all tests, offscreen unless the caller chose a platform (CTest's discovery
// runs the programs at build time, with no display), and a profile folder of
// its own so the user's profile is never touched.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

template <class TApplication>
int RunGuiTests(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string config = (std::filesystem::temp_directory_path() / "zelmora-gui-test-XXXXXX").string();
    if (::mkdtemp(config.data()) != nullptr)
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return status;
}
