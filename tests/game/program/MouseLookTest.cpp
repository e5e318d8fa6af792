// Mouse-look in a battle of the sample game, through the real input context: the battle holds
// the pointer while the battle view has the input (map mode, a withdrawal and the menus let it
// go), and a mouse moved on far past the window's edge goes on turning the player's machine.
// Under the offscreen video driver the motion comes as SDL delivers it in relative mode (the
// pointer pinned at the edge, the motion going on); under a display (the x11 video driver, in
// the pointer test program) it comes from the X server's test extension, as a real mouse moves
// the pointer, and the window system really holds the pointer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/core/DirectInput.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "tests/engine/core/input/TestWindow.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

using namespace input_test;

// Pointer motion through the X server's test extension (XTEST), as a mouse makes it; the
// libraries are opened at run time, so that nothing links against them.
class XTestPointer {
public:
    XTestPointer() {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtest) return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XCloseDisplay"));
        m_flush = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XFlush"));
        m_move = reinterpret_cast<int (*)(void*, int, int, unsigned long)>(dlsym(m_xtest, "XTestFakeRelativeMotionEvent"));
        if (open && m_close && m_flush && m_move) m_display = open(nullptr);
    }
    ~XTestPointer() {
        if (m_display) m_close(m_display);
        if (m_xtest) dlclose(m_xtest);
        if (m_x11) dlclose(m_x11);
    }
    bool Ready() const { return m_display != nullptr; }
    void Move(int dx, int dy) {
        m_move(m_display, dx, dy, 0);
        m_flush(m_display);
        // The server stamps its events in milliseconds, and the same motion twice within one
        // is taken for a repeat: one move a millisecond at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

private:
    void* m_x11 = nullptr;
    void* m_xtest = nullptr;
    void* m_display = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_flush)(void*) = nullptr;
    int (*m_move)(void*, int, int, unsigned long) = nullptr;
};

bool RealPointer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

class MouseLookTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(app_.Failed());
        ASSERT_TRUE(input_.Init(CInputDesc{800, 600, 0, 0}));
        if (RealPointer()) {
            pointer_ = std::make_unique<XTestPointer>();
            if (!pointer_->Ready()) GTEST_SKIP() << "no XTEST on this display";
            // The test extension's motion reaches clients as core pointer motion only, not as
            // the raw device motion that relative mode reads from a real mouse: relative mode
            // is taken in its warping form here, which reads core motion.
            SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
        }
        scene_ = std::make_unique<CBattleScene>(render_->context.get(), sound_.get(), &input_, nullptr, nullptr, ".");
        ASSERT_TRUE(scene_->StartSingle(CBattleScene::kPlay));
        ASSERT_NE(scene_->GetWorld(), nullptr);
        ASSERT_NE(scene_->GetWorld()->GetPlayerUnit(), nullptr);
    }
    void TearDown() override {
        scene_.reset();
        input_.Destroy();
        FrontEndFixture::TearDown();
    }

    void Frame() {
        Pump();
        input_.Refresh();
        scene_->Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Press(SDL_Scancode key) {
        PushKey(key, true);
        Frame();
        PushKey(key, false);
        Frame();
    }
    // One frame of the mouse moved dx to the right: the pointer stays pinned at the window's
    // right edge, as relative mode keeps it, while the motion goes on.
    void MoveRight(int dx) {
        if (pointer_) {
            pointer_->Move(dx, 0);
        } else {
            PushMotion(799, 300, dx, 0);
        }
        Frame();
    }
    int32_t Yaw() const { return scene_->GetWorld()->GetPlayerUnit()->GetYaw(); }

    TestApplication app_;
    CDirectInput input_;
    std::unique_ptr<XTestPointer> pointer_;
    std::unique_ptr<CBattleScene> scene_;
};

TEST_F(MouseLookTest, AMoveFarPastTheWindowsEdgeStillTurnsTheMachine) {
    Frames(60);  // the machine stands up on its feet
    ASSERT_TRUE(input_.IsMouseCaptured());
    if (pointer_) { EXPECT_TRUE(SDL_GetRelativeMouseMode()); }
    // 120 moves of 15 pixels: 1800 pixels, more than twice the window's width. Each gives a
    // whole frame's turn; without the pointer held, turning stops within 27 of them.
    int turning = 0;
    int turningAtTheEnd = 0;
    for (int i = 0; i < 120; ++i) {
        const int32_t before = Yaw();
        MoveRight(15);
        if (Yaw() != before) {
            ++turning;
            if (i >= 100) ++turningAtTheEnd;
        }
    }
    EXPECT_GE(turning, 100);
    EXPECT_GE(turningAtTheEnd, 18) << "the machine still turns 1500 pixels past the start";
}

TEST_F(MouseLookTest, MapModeAWithdrawalAndTheMenusGiveThePointerBack) {
    Frame();
    EXPECT_TRUE(input_.IsMouseCaptured());
    Press(SDL_SCANCODE_TAB);
    ASSERT_EQ(scene_->GetView(), CBattleScene::kMapView);
    EXPECT_FALSE(input_.IsMouseCaptured());
    if (pointer_) { EXPECT_FALSE(SDL_GetRelativeMouseMode()); }
    Press(SDL_SCANCODE_TAB);
    ASSERT_EQ(scene_->GetView(), CBattleScene::kBattleView);
    EXPECT_TRUE(input_.IsMouseCaptured());
    if (pointer_) { EXPECT_TRUE(SDL_GetRelativeMouseMode()); }

    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_Q, true);
    Frame();
    PushKey(SDL_SCANCODE_Q, false);
    PushKey(SDL_SCANCODE_LCTRL, false);
    ASSERT_TRUE(scene_->IsWithdrawn());
    EXPECT_FALSE(input_.IsMouseCaptured());

    // The game flow ends the battle and opens the menus: the pointer is free there.
    scene_.reset();
    EXPECT_FALSE(input_.IsMouseCaptured());
    if (pointer_) { EXPECT_FALSE(SDL_GetRelativeMouseMode()); }
}

}  // namespace
