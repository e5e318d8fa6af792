/*
 * Plays through the built sample game to show that its sound and music lists agree with the files
 * beside them. Both tests load a list directly, ask the matching manager for each entry in it, and
 * expect null exactly where the file name is the list's word for none. What is made is then judged
 * by the loudness of the rendered output.
 */
#include "game/shell/BgmMgr.h"
#include "game/shell/SoundEffectMgr.h"
#include "tests/game/shell/data/SoundFixture.h"

#include <cstring>
#include <filesystem>

namespace {

// The sample Data tree as mkdata builds it (once, for the build): every sound and piece of
// music its lists name is there, loads and is heard.
class SampleSoundTest : public SoundListTest {
protected:
    // The base set-up runs first, as the program folder set here has to replace any that it chose.
    void SetUp() override {
        SoundListTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "built")) << "no sample game";
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    }
};

TEST_F(SampleSoundTest, EverySoundTheListNamesIsThereInBothQualities) {
    CSoundData list;
    ASSERT_TRUE(list.Load(SJIS("Data\\SOUND\\効果音リスト.dat")));
    for (int32_t quality : {0, 1}) {
        SoundEffectMgr mgr(&context_, quality, ".");
        mgr.SetEnable(true);
        int made = 0;
        for (int s = 0; s < CSoundData::kSectionCount; ++s) {
            for (int i = 0; i < list.GetCount(s); ++i) {
                // List entries count from 0 but sound numbers from 1, so entry i is asked for as i
                // + 1. The word for none is compared in the list's own encoding.
                const bool none = std::strcmp(list.GetData(ListKey{s, i})->FileName, SJIS("なし")) == 0;
                CSoundEffect* effect = mgr.CreateSoundEffect({s, i + 1, 0});
                EXPECT_EQ(effect != nullptr, !none) << "quality " << quality << " sound " << s << ":" << i + 1;
                made += effect != nullptr ? 1 : 0;
            }
        }
        // An empty or badly read list would pass the loops without checking anything; this lower
        // bound rules that out.
        EXPECT_GT(made, 50);
        CSoundEffect* open = mgr.CreateSoundEffect({0, 1, 0});
        ASSERT_NE(open, nullptr);
        ASSERT_GE(open->Play(-1), 0);
        EXPECT_GT(Render(kRate / 20), 1000.0) << "quality " << quality;
        RenderAfterSettling();
    }
}

TEST_F(SampleSoundTest, EveryPieceOfMusicTheListNamesPlays) {
    CBgmData list;
    ASSERT_TRUE(list.Load(SJIS("Data\\BGM\\ＢＧＭリスト.dat")));
    BgmMgr mgr(&context_, ".");
    mgr.SetEnable(true);
    for (int s = 0; s < CBgmData::kSectionCount; ++s) {
        for (int i = 0; i < list.GetCount(s); ++i) {
            const bool none = std::strcmp(list.GetData(ListKey{s, i})->FileName, SJIS("なし")) == 0;
            // Unlike sounds, music is asked for by the list's own index from 0.
            CBgm* music = mgr.CreateBgm({s, i, -1});
            if (none) {
                EXPECT_EQ(music, nullptr);
                continue;
            }
            ASSERT_NE(music, nullptr);
            ASSERT_NE(music->GetStream(), nullptr) << s << ":" << i;
            ASSERT_TRUE(music->Play());
            EXPECT_GT(Render(kRate / 5), 1000.0) << s << ":" << i;
            // Stopped before the next piece, whose loudness check could otherwise be met by this
            // one.
            music->Stop();
        }
    }
}

}  // namespace
