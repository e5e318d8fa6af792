// Which replay files play whole: every frame their count announces present, in rising frame
// order. Bytes after those frames are not read, so a file one byte (or one frame) longer plays
// as the same file without them; a file that stops short of its count, or whose frame numbers
// do not rise, would stop playing part way and is not whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/InputRecorder.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

InputFrame At(int32_t frame, int32_t x) {
    InputFrame f{};
    f.frame = frame;
    f.mouse.clientX = x;
    return f;
}

void PutCount(std::string& bytes, int32_t count) {
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(uint32_t(count) >> (8 * i));
}

TEST(ReplayEdgeTest, WholeReplaysAreThoseThatHoldTheirCountInRisingOrder) {
    const std::vector<InputFrame> two = {At(0, 10), At(5, 20)};
    const std::string whole = CInputRecorder::EncodeReplay(two);
    const std::string third = CInputRecorder::EncodeReplay({At(9, 30)}).substr(4);
    std::string countTwoOfThree = CInputRecorder::EncodeReplay({At(0, 10), At(5, 20), At(9, 30)});
    PutCount(countTwoOfThree, 2);
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
        uint32_t frames;      // frames loaded
        int32_t lastX;        // the cursor after playing 12 frames
    } cases[] = {
        {"as recorded", whole, true, 2, 20},
        {"one byte longer", whole + '\0', true, 2, 20},
        {"a word longer", whole + "tail", true, 2, 20},
        {"a frame past its count", countTwoOfThree, true, 2, 20},
        {"a frame past its count, appended", whole + third, true, 2, 20},
        {"no frames", CInputRecorder::EncodeReplay({}), true, 0, 0},
        {"first frame later than 0", CInputRecorder::EncodeReplay({At(3, 10), At(5, 20)}), true, 2, 20},
        {"one byte short", whole.substr(0, whole.size() - 1), false, 1, 10},
        {"count one beyond", [&] { std::string b = whole; PutCount(b, 3); return b; }(), false, 2, 20},
        {"frames out of order", CInputRecorder::EncodeReplay({At(5, 20), At(0, 10)}), false, 2, 20},
        {"a frame number twice", CInputRecorder::EncodeReplay({At(0, 10), At(0, 20)}), false, 2, 10},
    };
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Replay.dat", c.bytes);
        CInputRecorder player(nullptr);
        ASSERT_TRUE(player.LoadReplay(".\\Replay.dat"));
        EXPECT_EQ(player.IsWholeReplay(), c.whole);
        for (int i = 0; i < 12; ++i) player.Update();
        EXPECT_EQ(player.GetMouseState()->clientX, c.lastX);
        if (c.whole) {
            EXPECT_EQ(player.GetPosition(), c.frames);
        }
    }
    platform::SetProgramFolder({});
}

}  // namespace
