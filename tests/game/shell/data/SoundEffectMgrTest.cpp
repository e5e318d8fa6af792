/*
 * Checks how SoundEffectMgr turns a category and number into a playable handle, using a small list
 * compiled from the text below and generated tones as samples. The manager owns a reference to
 * each handle it makes, while the samples and voices belong to the shared context, whose sound
 * manager the tests ask for counts and for the on/off state. Tests of audible effects render a
 * short stretch and look at its loudness.
 */
#include "game/shell/SoundEffectMgr.h"
#include "tests/game/shell/data/SoundFixture.h"

#include <memory>

namespace {

// The first category holds one case of each kind: a real file, the word for none, and a file that
// is never written. The second has a 3D sound with its two distances, and the other seven are
// empty.
constexpr const char* kSoundList = R"(効果音リスト

＜共通情報＞
効果音音量 : 1.0

＜メニュー用音＞
総数 : 3

(1)開く
ファイル名 : open.wav
種類 : 0
音量 : 0.5

(2)空き
ファイル名 : なし
種類 : 0
音量 : 1.0

(3)無いファイル
ファイル名 : missing.wav
種類 : 0
音量 : 1.0

＜ユニット用音＞
総数 : 1

(1)足音
ファイル名 : step.wav
種類 : 1
音量 : 1.0
最短距離(音量が最大になる距離) : 10.0
最長距離(音量が最小になる距離) : 200.0

＜武器用音＞
総数 : 0

＜エフェクト用音＞
総数 : 0

＜計器、警告用音＞
総数 : 0

＜衝突音＞
総数 : 0

＜環境音＞
総数 : 0

＜音声＞
総数 : 0

＜その他＞
総数 : 0
)";

class SoundEffectMgrTest : public SoundListTest {
protected:
    void SetUp() override {
        SoundListTest::SetUp();
        CompileList<CSoundData>("SOUND", "効果音リスト", kSoundList);
        // Both tones go into each folder a quality can choose, so a test can remove one file and
        // know that the others are still there.
        for (const char* folder : {"Data/SOUND/44K/", "Data/SOUND/22K/", "Data/SOUND/"}) {
            WriteTone(std::string(folder) + "open.wav", kRate, kRate / 5);
            WriteTone(std::string(folder) + "step.wav", kRate, kRate / 5);
        }
    }
    std::unique_ptr<SoundEffectMgr> Manager(int32_t quality = 0) {
        auto mgr = std::make_unique<SoundEffectMgr>(&context_, quality, ".");
        mgr->SetEnable(true);
        return mgr;
    }
};

TEST_F(SoundEffectMgrTest, EffectsAreMadeByCategoryAndNumberFromOne) {
    auto mgr = Manager();
    CSoundEffect* open = mgr->CreateSoundEffect({0, 1, 0});
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetCategory(), 0);
    EXPECT_EQ(open->GetNumber(), 1);
    EXPECT_STREQ(open->GetSample()->GetName(), ".\\Data\\SOUND\\44K\\open.wav");
    EXPECT_EQ(open->GetSample()->GetVolume(), 127) << "half volume, rounded down";
    ASSERT_NE(mgr->CreateSoundEffect({1, 1, 0}), nullptr) << "a 3D sound";

    // In order: numbers below 1, the entry without a file, the one whose file is missing, a number
    // past the three entries, an empty category, and categories on either side of 0 to 8.
    const SoundKey none[] = {{0, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {2, 1, 0}, {9, 1, 0}, {-1, 1, 0}};
    for (const SoundKey& key : none) {
        EXPECT_EQ(mgr->CreateSoundEffect(key), nullptr) << key.category << ":" << key.number;
    }
    // Only the two successful requests count; a failed one leaves no handle behind.
    EXPECT_EQ(mgr->GetCount(), 2);
}

TEST_F(SoundEffectMgrTest, TheQualityChoosesTheSampleFolder) {
    const struct {
        int32_t quality;
        const char* name;
    } cases[] = {{0, ".\\Data\\SOUND\\44K\\open.wav"}, {1, ".\\Data\\SOUND\\22K\\open.wav"}, {2, ".\\Data\\SOUND\\open.wav"}};
    for (const auto& c : cases) {
        auto mgr = Manager(c.quality);
        CSoundEffect* open = mgr->CreateSoundEffect({0, 1, 0});
        ASSERT_NE(open, nullptr) << c.quality;
        EXPECT_STREQ(open->GetSample()->GetName(), c.name);
    }
    std::filesystem::remove(File("Data/SOUND/22K/open.wav"));
    // open.wav still exists in the other two folders, so null here means that the manager does not
    // fall back to another quality.
    EXPECT_EQ(Manager(1)->CreateSoundEffect({0, 1, 0}), nullptr) << "a missing sample file";
}

TEST_F(SoundEffectMgrTest, HandlesOfOneRecordShareOneSampleAndPlayTogether) {
    auto mgr = Manager();
    CSoundEffect* a = mgr->CreateSoundEffect({0, 1, 0});
    CSoundEffect* b = mgr->CreateSoundEffect({0, 1, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The handles are separate objects, but the sample data behind them is loaded once and shared.
    EXPECT_EQ(a->GetSample()->GetSample(), b->GetSample()->GetSample());
    // Each Play takes a voice of its own and returns its number, so one handle can sound twice and
    // Stop ends just the voice it is given.
    const int first = a->Play(-1);
    const int second = a->Play(-1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(a->IsPlaying(first));
    EXPECT_TRUE(a->IsPlaying(second));
    EXPECT_GT(Render(kRate / 20), 3000.0) << "heard";
    a->Stop(first);
    EXPECT_FALSE(a->IsPlaying(first));
    EXPECT_TRUE(a->IsPlaying(second));
}

TEST_F(SoundEffectMgrTest, SwitchedOffEffectsAreMadeButNotHeard) {
    auto mgr = Manager();
    mgr->SetEnable(false);
    EXPECT_FALSE(context_.GetSoundMgr()->IsEffectsEnabled());
    CSoundEffect* open = mgr->CreateSoundEffect({0, 1, 0});
    ASSERT_NE(open, nullptr);
    // While effects are off the handle stays valid and Play answers -1, which is no voice number.
    // The same handle plays again once they are on.
    EXPECT_EQ(open->Play(-1), -1);
    EXPECT_EQ(open->Play3D(-1, CVector3{0, 0, 5}), -1);
    EXPECT_LT(Render(kRate / 20), 1.0);
    mgr->SetEnable(true);
    EXPECT_GE(open->Play(-1), 0);
    EXPECT_GT(Render(kRate / 20), 3000.0);
}

TEST_F(SoundEffectMgrTest, AGoneManagerReleasesItsHandles) {
    auto mgr = Manager();
    CSoundEffect* kept = mgr->CreateSoundEffect({0, 1, 0});
    mgr->CreateSoundEffect({1, 1, 0});
    ASSERT_NE(kept, nullptr);
    // With this extra reference the handle has two owners. The manager's end drops one, leaving 1
    // sound of 2, and the Release below drops the last and returns 0.
    kept->AddRef();
    EXPECT_EQ(context_.GetSoundMgr()->GetSounds().GetCount(), 2);
    mgr.reset();
    EXPECT_EQ(context_.GetSoundMgr()->GetSounds().GetCount(), 1) << "the handle held elsewhere lives on";
    EXPECT_EQ(kept->Release(), 0);
    EXPECT_EQ(context_.GetSoundMgr()->GetSounds().GetCount(), 0);
}

TEST_F(SoundEffectMgrTest, WithoutAListNoEffectIsMade) {
    // The wave files are still in place, so the list alone decides that nothing can be made; the
    // manager itself is built without it.
    std::filesystem::remove(File("Data/SOUND/効果音リスト.dat"));
    EXPECT_EQ(Manager()->CreateSoundEffect({0, 1, 0}), nullptr);
}

}  // namespace
