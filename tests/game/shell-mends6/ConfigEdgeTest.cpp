// Key codes in Config.dat are kept as stored. A code that names a key (1 to 0xED) or a mouse
// button (n << 16, n from 1 to 8) binds it; any other binds nothing, is never used to index
// the input blocks, and is written back as it was read.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/InputBlocks.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

std::string ConfigBytes(int32_t code) {
    ConfigBlock block = CConfig::Defaults();
    block.quality = 3;
    for (int32_t& key : block.keys) key = code;
    return CConfig::Encode(block);
}

// One recorded frame with every key and mouse button held, every button changed, and a press
// event for the code's key.
std::string EverythingHeld(int32_t code) {
    InputFrame frame{};
    for (uint8_t& key : frame.keyboard.keys) key = 0x80;
    if (code >= 1 && code <= 0xFF) frame.keyboard.events[0] = kKeyEventPress | uint32_t(code);
    for (int b = 0; b < 8; ++b) frame.mouse.buttons[b] = frame.mouse.changed[b] = 1;
    return CInputRecorder::EncodeReplay({frame});
}

TEST(ConfigEdgeTest, KeyCodesAreKeptAndOnlyRealKeysAndButtonsBind) {
    struct Case {
        int32_t code;
        bool binds;
    } cases[] = {
        {17, true},         {1, true},        {0xED, true},      {1 << 16, true},  {8 << 16, true},
        {0, false},         {0xEE, false},    {0xFF, false},     {0x100, false},   {-1, false},
        {9 << 16, false},   {0x10001, false}, {-(1 << 16), false}, {0x7FFFFFFF, false},
    };
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string bytes = ConfigBytes(c.code);
        folder.Write("Config.dat", bytes);
        CConfig config(".");
        ASSERT_TRUE(config.Load());
        for (int32_t key : config.GetSettings()->keys) EXPECT_EQ(key, c.code);
        EXPECT_EQ(config.GetSettings()->quality, 3);
        ASSERT_TRUE(config.Save());
        EXPECT_EQ(CTempFolder::Read(folder.Path() / "Config.dat"), bytes) << "written back as read";

        folder.Write("Replay.dat", EverythingHeld(c.code));
        CInputRecorder recorder(nullptr);
        recorder.SetKeyConfig(config.GetSettings()->keys);
        ASSERT_TRUE(recorder.LoadReplay(".\\Replay.dat"));
        recorder.Update();
        ActionState actions{};
        recorder.GetActionState(actions);
        for (int i = 0; i < kActionCount; ++i) EXPECT_EQ(actions.actions[i], c.binds ? 1 : 0) << "action " << i;
        EXPECT_EQ(actions.forward, c.binds ? -1.0f : 0.0f);
    }
    platform::SetProgramFolder({});
}

}  // namespace
