/*
 * Gives each test its own program folder with a copy of the sample Data, a render context and a
 * sound context. SetUp works in that order, fails where the Data is missing and skips the test
 * where there is no display. TearDown works backwards from sound to folder setting.
 */
#include "tests/game/program/FrontEndFixture.h"

#include <filesystem>

#include "engine/core/MathTable.h"
#include "game/program/GameMain.h"
#include "platform/audio/AudioDevice.h"
#include "platform/files/GamePath.h"

namespace {

// The sample Data that the build makes with mkdata.
std::filesystem::path SampleData() { return GM_SAMPLE_GAME_DIR; }

}  // namespace

void FrontEndFixture::SetUp() {
    ASSERT_TRUE(std::filesystem::exists(SampleData() / "Data" / "Sprite.dat")) << "no sample Data";
    std::filesystem::copy(SampleData() / "Data", temp_.Path() / "Data", std::filesystem::copy_options::recursive);
    platform::SetProgramFolder(temp_.Path());
    InitMathTables();
    render_ = std::make_unique<ContextFixture>(false, 800, 600);  // the game window
    if (!render_->window->Get()) GTEST_SKIP() << "no OpenGL display";
    ASSERT_TRUE(render_->Initialize(CGameMain::RenderDesc()));
    // Set before the sound context is initialized, so that it opens on loopback; TearDown restores
    // the defaults, which outlive one test.
    CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    sound_ = std::make_unique<CY3DSoundContext>();
    ASSERT_TRUE(sound_->Initialize(CGameMain::SoundDesc()));
}

void FrontEndFixture::TearDown() {
    // Null when SetUp stopped early: gtest runs TearDown even after a skip or a fatal failure.
    if (sound_) sound_->Release();
    sound_.reset();
    CAudioDevice::SetDefaultOptions({});
    render_.reset();
    platform::SetProgramFolder({});
}

MouseBlock FrontEndFixture::Mouse(int32_t x, int32_t y, bool held, bool changed) {
    MouseBlock mouse{};
    mouse.screenX = mouse.clientX = x;
    mouse.screenY = mouse.clientY = y;
    mouse.buttons[0] = held ? 1 : 0;
    mouse.changed[0] = changed ? 1 : 0;
    return mouse;
}
