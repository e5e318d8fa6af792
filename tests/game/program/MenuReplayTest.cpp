// The menus' input recorded into MenuReplay.dat and played back: a session through the title,
// the single-play top and the briefing and back, recorded from scripted input, then played
// with other live input, passes through the same screens on the same frames. A replay file
// that is missing, damaged or cut short stops the start with a line on standard error (bytes
// after its frames are not read), and a front end that is not recording writes no file.
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DirectInput.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuScreen.h"
#include "game/shell/InputRecorder.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

enum ReplayMode : int32_t { kLive = 0, kRecord = 1, kPlay = 2 };

// Where the menus are in one frame.
struct Step {
    int32_t screen;
    int32_t state;
    bool operator==(const Step&) const = default;
};

class MenuReplayTest : public FrontEndFixture {
protected:
    void TearDown() override {
        menus_.reset();
        FrontEndFixture::TearDown();
    }
    std::unique_ptr<CMenuFrontEnd> Menus() {
        return std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), &input_, nullptr, nullptr, ".");
    }
    // One frame of the menus with this live input; where they are afterwards is kept.
    void Frame(const MouseBlock& mouse, const KeyboardBlock& keyboard = {}) {
        input_.SetState(keyboard, mouse);
        menus_->Update();
        trace_.push_back({menus_->GetScreenId(), menus_->GetScreen() ? menus_->GetScreen()->GetState() : -1});
    }
    bool ActiveOn(int32_t screen) const {
        return menus_->GetScreenId() == screen && menus_->GetScreen() &&
               menus_->GetScreen()->GetState() == CMenuScreen::kActive;
    }
    // Frames with the cursor resting at (x, y) until the screen is active, at most 200.
    void RestUntilActive(int32_t screen, int32_t x, int32_t y) {
        for (int i = 0; i < 200 && !ActiveOn(screen); ++i) Frame(Mouse(x, y));
        ASSERT_TRUE(ActiveOn(screen)) << "screen " << screen;
    }
    void Click(int32_t x, int32_t y) {
        Frame(Mouse(x, y, true, true));
        Frame(Mouse(x, y, false, true));
        Frame(Mouse(x, y));
    }
    std::filesystem::path ReplayFile() const { return temp_.Path() / "MenuReplay.dat"; }

    CDirectInput input_;
    std::unique_ptr<CMenuFrontEnd> menus_;
    std::vector<Step> trace_;
};

bool Visited(const std::vector<Step>& trace, std::vector<int32_t> screens) {
    size_t next = 0;
    for (const Step& step : trace) {
        if (next < screens.size() && step.screen == screens[next]) ++next;
    }
    return next == screens.size();
}

TEST_F(MenuReplayTest, ARecordedSessionPlaysBackThroughTheSameScreens) {
    menus_ = Menus();
    ASSERT_TRUE(menus_->Start(CMenuFrontEnd::kTitle, kRecord));
    EXPECT_EQ(menus_->GetInputRecorder()->GetMode(), kRecorderRecord);
    RestUntilActive(CMenuFrontEnd::kTitle, 400, 500);
    Click(40, 260);  // single play
    RestUntilActive(CMenuFrontEnd::kSingleTop, 400, 35);
    Click(400, 35);  // the briefing
    RestUntilActive(CMenuFrontEnd::kBriefing, 600, 300);
    for (int i = 0; i < 30; ++i) Frame(Mouse(600, 300 + i));
    Click(700, 100);  // back
    RestUntilActive(CMenuFrontEnd::kSingleTop, 650, 500);
    Click(700, 560);  // back to the title
    RestUntilActive(CMenuFrontEnd::kTitle, 400, 500);
    for (int i = 0; i < 10; ++i) Frame(Mouse(400, 500));
    ASSERT_TRUE(Visited(trace_, {1, 2, 3, 2, 1}));
    const uint32_t stored = menus_->GetInputRecorder()->GetPosition();
    EXPECT_FALSE(std::filesystem::exists(ReplayFile())) << "written when the menus end";
    menus_.reset();

    // The file: the count, then the frames in which the input changed.
    ASSERT_TRUE(std::filesystem::exists(ReplayFile()));
    std::vector<InputFrame> frames;
    ASSERT_TRUE(CInputRecorder::DecodeReplay(CTempFolder::Read(ReplayFile()), frames));
    EXPECT_EQ(frames.size(), stored);
    EXPECT_GT(frames.size(), 20u);
    EXPECT_LT(frames.size(), trace_.size());
    EXPECT_EQ(std::filesystem::file_size(ReplayFile()), 4 + frames.size() * kInputFrameBytes);

    // Played back while the live mouse keeps clicking the title's exit button and elsewhere.
    const std::vector<Step> recorded = trace_;
    trace_.clear();
    menus_ = Menus();
    ASSERT_TRUE(menus_->Start(CMenuFrontEnd::kTitle, kPlay));
    KeyboardBlock keys{};
    keys.keys[0x01] = 0x80;  // Escape held
    for (size_t i = 0; i < recorded.size(); ++i) {
        const bool press = i % 2 == 0;
        Frame(i % 3 == 0 ? Mouse(100, 330, press, true) : Mouse(700, 560, press, true), keys);
        ASSERT_EQ(trace_.back(), recorded[i]) << "frame " << i;
        if (i % 40 == 0) menus_->Draw();
    }
    EXPECT_EQ(menus_->GetInputRecorder()->GetPosition(), stored) << "every recorded frame played";
    const std::string file = CTempFolder::Read(ReplayFile());
    menus_.reset();
    EXPECT_EQ(CTempFolder::Read(ReplayFile()), file) << "playing back writes nothing";

    // Live menus neither read nor write the file.
    std::filesystem::remove(ReplayFile());
    menus_ = Menus();
    ASSERT_TRUE(menus_->Start(CMenuFrontEnd::kTitle, kLive));
    EXPECT_EQ(menus_->GetInputRecorder()->GetMode(), kRecorderLive);
    Frame(Mouse(10, 10));
    menus_.reset();
    EXPECT_FALSE(std::filesystem::exists(ReplayFile()));
}

TEST_F(MenuReplayTest, AReplayFileThatCannotBePlayedStopsTheStart) {
    InputFrame first{}, second{};
    second.frame = 5;
    second.mouse = Mouse(40, 260, true, true);
    const std::string whole = CInputRecorder::EncodeReplay({first, second});
    std::string negative = whole, beyond = whole;
    negative[3] = '\x80';
    beyond[0] = 3;
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"part of a count", whole.substr(0, 3)},
        {"negative count", negative},
        {"count beyond the frames", beyond},
        {"a frame cut", whole.substr(0, whole.size() - 100)},
        {"frames out of order", CInputRecorder::EncodeReplay({second, first})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ReplayFile());
        if (c.bytes) temp_.Write("MenuReplay.dat", *c.bytes);
        menus_ = Menus();
        testing::internal::CaptureStderr();
        const bool started = menus_->Start(CMenuFrontEnd::kTitle, kPlay);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(started);
        EXPECT_NE(errors.find("MenuReplay.dat"), std::string::npos) << errors;
        EXPECT_EQ(menus_->GetScreen(), nullptr);
        for (int i = 0; i < 10; ++i) Frame(Mouse(40, 260, i % 2 == 0, true));
        menus_->Draw();
        EXPECT_EQ(menus_->GetScreen(), nullptr) << "live input does not start the menus either";
        menus_.reset();
        EXPECT_EQ(std::filesystem::exists(ReplayFile()), c.bytes.has_value());
        if (c.bytes) { EXPECT_EQ(CTempFolder::Read(ReplayFile()), *c.bytes) << "the file is left as it was"; }
    }
    // The same two frames, whole, play; bytes after them are not read.
    for (const std::string& bytes : {whole, whole + "trailing"}) {
        temp_.Write("MenuReplay.dat", bytes);
        menus_ = Menus();
        EXPECT_TRUE(menus_->Start(CMenuFrontEnd::kTitle, kPlay));
        for (int i = 0; i < 8; ++i) Frame(Mouse(400, 500));
        EXPECT_EQ(menus_->GetInputRecorder()->GetPosition(), 2u);
        EXPECT_EQ(menus_->GetInputRecorder()->GetMouseState()->clientX, 40);
        menus_.reset();
    }
}

}  // namespace
