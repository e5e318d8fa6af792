#include "engine/core/Mutex.h"

#include "engine/core/RunningCopyFinder.h"
#include "platform/instance/InstanceLock.h"
#include "platform/window/NativeWindow.h"

#include "tests/engine/core/app/HelperProcess.h"
#include "tests/support/RuntimeFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using SingleInstance = RuntimeFolderTest;

TEST_F(SingleInstance, TheNameIsTakenUntilItsHolderClosesIt) {
    CMutex first;
    CMutex second;
    EXPECT_EQ(first.Create("C:?Games?GlenMarrow.exe"), 0);
    EXPECT_EQ(second.Create("C:?Games?GlenMarrow.exe"), 1);
    EXPECT_EQ(second.Create("D:?Other?GlenMarrow.exe"), 0);  // another program file runs too
    first.Close();
    EXPECT_EQ(second.Create("C:?Games?GlenMarrow.exe"), 0);
    EXPECT_EQ(CMutex::NameFromModulePath("C:\\Games\\GlenMarrow.exe"), "C:?Games?GlenMarrow.exe");
    EXPECT_EQ(CMutex::NameFromModulePath("GlenMarrow"), "GlenMarrow");

    fs::create_directory(platform::InstanceLock::LockPath("taken by a folder"));
    EXPECT_EQ(first.Create("taken by a folder"), 2);
}

TEST_F(SingleInstance, ASecondCheckInTheSameProgramIsRefused) {
    CMutex first;
    CMutex second;
    EXPECT_TRUE(first.CheckDoubleStart(""));  // named after this program's file
    EXPECT_FALSE(second.CheckDoubleStart(""));
    first.Close();
    EXPECT_TRUE(second.CheckDoubleStart(""));
}

TEST_F(SingleInstance, ASecondStartAsksTheRunningCopyToRaiseItsWindowAndEnds) {
    const std::string name = folder_ + "/GlenMarrow";
    HelperProcess first(name);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForLine("ready"));

    HelperProcess second(name);
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForLine("running copy found"));
    EXPECT_EQ(second.Wait(), 0);

    EXPECT_TRUE(first.WaitForLine("raised"));
    EXPECT_TRUE(first.IsRunning());

    // The system's close request (SIGTERM) closes the running copy as its close button would.
    first.Terminate();
    EXPECT_TRUE(first.WaitForLine("ended"));
    EXPECT_EQ(first.Wait(), 0);

    // Once it has ended, the program starts again.
    HelperProcess third(name);
    ASSERT_TRUE(third.WaitForLine("ready"));
    third.Terminate();
    EXPECT_EQ(third.Wait(), 0);
}

// Activate is true when no window was activated: also when the running copy answered but had
// no window yet to bring to the front.
TEST_F(SingleInstance, ActivateReportsWhetherAWindowWasRaised) {
    CMutex running;
    ASSERT_TRUE(running.CheckDoubleStart("GlenMarrow"));
    CRunningCopyFinder finder;
    EXPECT_TRUE(finder.Activate("GlenMarrow")) << "no window yet";

    platform::NativeWindowDesc desc;
    desc.captionUtf8 = "GlenMarrow";
    desc.width = 64;
    desc.height = 48;
    desc.style = WS_VISIBLE | WS_CAPTION;
    HWND window = platform::CreateNativeWindow(desc, &platform::DefWindowProc);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(finder.Activate("GlenMarrow")) << "the window took the request";
    platform::PumpMessages();
    platform::DestroyWindow(window);
    EXPECT_TRUE(finder.Activate("other program")) << "nobody answers";
}

}  // namespace
