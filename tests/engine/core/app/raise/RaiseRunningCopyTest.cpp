// A second start brings the running copy's window back under a real window manager: minimised
// by the window manager or covered by another window, the first copy's window is afterwards
// in the normal state and at the top of the stacking order, as the window manager itself
// records it. Each case runs on a desktop of its own (Xvfb and the window manager).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/support/DesktopDisplay.h"
#include "tests/engine/core/app/HelperProcess.h"
#include "tests/support/RuntimeFolderTest.h"

namespace {

struct Case {
    const char* name;
    const char* manager;
    bool minimised;  // the first copy's window minimised by the window manager; else covered
};

class RaiseRunningCopy : public RuntimeFolderTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        m_desktop.emplace(GetParam().manager);
        if (!m_desktop->Missing().empty()) GTEST_SKIP() << m_desktop->Missing();
        ASSERT_TRUE(m_desktop->Ready()) << "the desktop did not start";
        m_driver.emplace("SDL_VIDEODRIVER", "x11");
        m_display = m_desktop->Connection();
    }
    void TearDown() override {
        if (m_cover != 0) XDestroyWindow(m_display, m_cover);
        m_driver.reset();
        m_desktop.reset();
    }

    // The managed window titled so, or 0.
    Window Titled(const std::string& title) const {
        for (Window w : m_desktop->ManagedWindows()) {
            char* name = nullptr;
            const bool match = XFetchName(m_display, w, &name) != 0 && name != nullptr && title == name;
            if (name != nullptr) XFree(name);
            if (match) return w;
        }
        return 0;
    }
    // WM_STATE as the window manager set it (NormalState, IconicState), or -1.
    long State(Window w) const {
        const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
        const std::vector<unsigned long> state = ListProperty(m_display, w, "WM_STATE", wmState);
        return state.empty() ? -1 : static_cast<long>(state.front());
    }
    bool Hidden(Window w) const {
        const Atom hidden = XInternAtom(m_display, "_NET_WM_STATE_HIDDEN", False);
        const std::vector<unsigned long> states = ListProperty(m_display, w, "_NET_WM_STATE", XA_ATOM);
        return std::find(states.begin(), states.end(), hidden) != states.end();
    }
    bool OnTop(Window w) const {
        const std::vector<Window> stacking = WindowList(m_display, m_desktop->Root(), "_NET_CLIENT_LIST_STACKING");
        return !stacking.empty() && stacking.back() == w;
    }
    // A window of the test's own over the first copy's, once the window manager took it in.
    void Cover() {
        m_cover = XCreateSimpleWindow(m_display, m_desktop->Root(), 0, 0, 640, 480, 0, 0, 0);
        XStoreName(m_display, m_cover, "cover");
        XMapWindow(m_display, m_cover);
        XSync(m_display, False);
        ASSERT_TRUE(Soon([&] { return Titled("cover") == m_cover; })) << "the window manager did not take the cover in";
    }

    std::optional<DesktopDisplay> m_desktop;
    std::optional<ScopedEnv> m_driver;
    Display* m_display = nullptr;
    Window m_cover = 0;
};

TEST_P(RaiseRunningCopy, ASecondStartRestoresTheFirstCopysWindowAndBringsItToTheTop) {
    const std::string name = folder_ + "/GlenMarrow";
    HelperProcess first(name);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForLine("ready"));
    Window game = 0;
    ASSERT_TRUE(Soon([&] { return (game = Titled("GlenMarrow")) != 0 && State(game) == NormalState; }))
        << "the window manager did not take the first copy's window in";
    Cover();
    ASSERT_TRUE(Soon([&] { return OnTop(m_cover); }));
    if (GetParam().minimised) {
        XIconifyWindow(m_display, game, DefaultScreen(m_display));
        XSync(m_display, False);
        ASSERT_TRUE(Soon([&] { return State(game) == IconicState; })) << "the window manager did not minimise it";
    }

    HelperProcess second(name);
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForLine("running copy found"));
    EXPECT_EQ(second.Wait(), 0);

    EXPECT_TRUE(Soon([&] { return State(game) == NormalState && !Hidden(game) && OnTop(game); }))
        << "state " << State(game) << (Hidden(game) ? ", hidden" : "") << (OnTop(game) ? ", on top" : ", below");
    first.Terminate();
    EXPECT_EQ(first.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, RaiseRunningCopy,
                         ::testing::Values(Case{"OpenboxMinimised", "openbox", true},
                                           Case{"OpenboxCovered", "openbox", false},
                                           Case{"IceWMMinimised", "icewm", true}, Case{"IceWMCovered", "icewm", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
