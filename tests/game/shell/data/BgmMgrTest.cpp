/*
 * Checks the music manager from list to rendered sound: a compiled list and a generated tone are
 * put in the test folder, keys of section and index are turned into handles, and the rendered
 * level shows whether anything sounds. SetUp must write both files before Manager() is called,
 * since handles are looked up in the list and open the tone. The handles are plain pointers that
 * end either through Release or with their manager, so no test deletes one.
 */
#include "engine/core/Streaming.h"
#include "game/shell/BgmMgr.h"
#include "game/shell/Config.h"
#include "tests/game/shell/data/SoundFixture.h"

#include <memory>

namespace {

// Section 0 has a real entry and one whose file name says there is none; section 1 names a file
// that SetUp never writes. The two cases differ: {0, 1} gives no handle, while {1, 0} gives a
// handle without a stream.
constexpr const char* kMusicList = R"(ＢＧＭリスト

＜メニュー＞
総数 : 2

(1)タイトル
ファイル名 : Title.wav
音量 : 0.8

(2)無音
ファイル名 : なし
音量 : 1.0

＜ミッション＞
総数 : 1

(1)無いファイル
ファイル名 : Missing.wav
音量 : 1.0
)";

class BgmMgrTest : public SoundListTest {
protected:
    void SetUp() override {
        SoundListTest::SetUp();
        CompileList<CBgmData>("BGM", "ＢＧＭリスト", kMusicList);
        WriteTone("Data/BGM/Title.wav", kRate, kRate);
    }
    std::unique_ptr<BgmMgr> Manager(bool music = true) {
        auto mgr = std::make_unique<BgmMgr>(&context_, ".");
        mgr->SetEnable(music);
        return mgr;
    }
};

TEST_F(BgmMgrTest, MusicIsMadeBySectionAndIndex) {
    auto mgr = Manager();
    CBgm* title = mgr->CreateBgm({0, 0, -1});
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetSection(), 0);
    EXPECT_EQ(title->GetIndex(), 0);
    ASSERT_NE(title->GetStream(), nullptr);
    EXPECT_STREQ(title->GetStream()->GetName(), ".\\Data\\BGM\\Title.wav");
    EXPECT_EQ(title->GetStream()->GetLoopCount(), -1);

    // Index 2 is one past the two entries of section 0 and section 2 is one past the last section,
    // so both upper bounds are tried as well as the negative side.
    for (const BgmKey& key : {BgmKey{0, -1, 0}, BgmKey{0, 1, 0}, BgmKey{0, 2, 0}, BgmKey{2, 0, 0}, BgmKey{-1, 0, 0}}) {
        EXPECT_EQ(mgr->CreateBgm(key), nullptr) << key.section << ":" << key.index;
    }
    CBgm* missing = mgr->CreateBgm({1, 0, 0});
    ASSERT_NE(missing, nullptr) << "a handle even when its file does not open";
    EXPECT_EQ(missing->GetStream(), nullptr);
    EXPECT_FALSE(missing->Play());
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_EQ(mgr->GetCount(), 2);
}

TEST_F(BgmMgrTest, TwoHandlesOfOneEntryBothPlayTheFile) {
    auto mgr = Manager();
    CBgm* a = mgr->CreateBgm({0, 0, 0});
    CBgm* b = mgr->CreateBgm({0, 0, 0});
    ASSERT_TRUE(a && b && a->GetStream() && b->GetStream());
    EXPECT_NE(a->GetStream(), b->GetStream());
    EXPECT_STREQ(a->GetStream()->GetName(), b->GetStream()->GetName());
    EXPECT_TRUE(a->Play());
    EXPECT_TRUE(b->Play());
    EXPECT_GT(Render(kRate / 10), 3000.0) << "heard";
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    // a is already stopped, so b is the only source left and the silence below must come from its
    // release.
    b->Release();
    EXPECT_EQ(mgr->GetCount(), 1);
    EXPECT_LT(RenderAfterSettling(), 1.0) << "a released handle ends its music";
}

TEST_F(BgmMgrTest, MusicSwitchedOffInTheSettingsIsNotHeard) {
    CConfig config(".");
    config.Load();
    config.GetSettings()->music = 0;
    auto mgr = Manager(config.GetSettings()->music != 0);
    CBgm* title = mgr->CreateBgm({0, 0, -1});
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->Play());
    EXPECT_LT(Render(kRate / 10), 1.0);

    mgr->SetEnable(true);
    EXPECT_TRUE(title->Play());
    EXPECT_GT(Render(kRate / 10), 3000.0);
    mgr->SetEnable(false);
    EXPECT_FALSE(title->IsPlaying()) << "switching off stops the music";
    EXPECT_LT(RenderAfterSettling(), 1.0);
}

TEST_F(BgmMgrTest, AGoneManagerReleasesItsHandles) {
    auto mgr = Manager();
    ASSERT_NE(mgr->CreateBgm({0, 0, -1}), nullptr);
    ASSERT_TRUE(mgr->CreateBgm({0, 0, -1})->Play());
    // Each CreateBgm call opens a stream of its own, so the handle that was not played counts too.
    EXPECT_EQ(context_.GetSoundMgr()->GetStreams().GetCount(), 2);
    mgr.reset();
    EXPECT_EQ(context_.GetSoundMgr()->GetStreams().GetCount(), 0);
    EXPECT_LT(Render(kRate / 10), 1.0);
}

TEST_F(BgmMgrTest, WithoutAListNoMusicIsMade) {
    std::filesystem::remove(File("Data/BGM/ＢＧＭリスト.dat"));
    EXPECT_EQ(Manager()->CreateBgm({0, 0, -1}), nullptr);
}

}  // namespace
