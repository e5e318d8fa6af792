// The missile sight's tones on a loopback sound device: the seeking tone loops while the
// marker travels and stops on the lock, when reach is lost or when the slot is left; the lock
// tone plays once on arrival.
#include <cmath>

#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "game/data/SoundData.h"
#include "game/interface/HudSight.h"
#include "platform/audio/AudioDevice.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/interface/hud/HudFixture.h"
#include "tests/platform/audio/TestWav.h"

namespace hud_test {
namespace {

constexpr int kRate = 22050;

// Instrument sounds 6 (the seeking tone) and 7 (the lock tone); every other section empty.
constexpr const char* kSoundList = R"(効果音リスト

＜共通情報＞
効果音音量 : 1.0

＜メニュー用音＞
総数 : 0

＜ユニット用音＞
総数 : 0

＜武器用音＞
総数 : 0

＜エフェクト用音＞
総数 : 0

＜計器、警告用音＞
総数 : 7

(1)空き
ファイル名 : なし
種類 : 0
音量 : 1.0

(2)空き
ファイル名 : なし
種類 : 0
音量 : 1.0

(3)空き
ファイル名 : なし
種類 : 0
音量 : 1.0

(4)空き
ファイル名 : なし
種類 : 0
音量 : 1.0

(5)空き
ファイル名 : なし
種類 : 0
音量 : 1.0

(6)ロックオン中
ファイル名 : seek.wav
種類 : 0
音量 : 1.0

(7)ロックオン
ファイル名 : lock.wav
種類 : 0
音量 : 1.0

＜衝突音＞
総数 : 0

＜環境音＞
総数 : 0

＜音声＞
総数 : 0

＜その他＞
総数 : 0
)";

class HudSightToneTest : public HudTest {
protected:
    void SetUp() override {
        CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
        ASSERT_TRUE(sound_context_.Initialize(CSoundSettings{1, 0, 2, kRate, 255, 128, 50, 1000, 1.0f, 0}));
        sound_ = &sound_context_;
        HudTest::SetUp();
        WriteSounds();
        // The world read its sound list before the files were there: a new one on them.
        world_ = std::make_unique<CBattleWorld>(gfx_.context.get(), sound_, nullptr, ".");
        ours_ = AddSquad(0);
        theirs_ = AddSquad(1);
        AddPlayer();
        launcher_ = Arm(2, 7);
        launcher_->AimAt(0, 0);
        enemy_ = AddUnit(theirs_, 0, 9.25f, 0.0f);  // 9.25 pixels right of the aim point
        Know(5, enemy_, 200.0f);
        MakeHud();
        sight_ = dynamic_cast<CHudSight*>(hud_->GetElement(2));
        ASSERT_NE(sight_, nullptr);
        player_->SetSelected(2);
    }
    void TearDown() override {
        HudTest::TearDown();
        sound_context_.Release();
        CAudioDevice::SetDefaultOptions({});
    }
    void WriteSounds() {
        temp_.Write("Data/SOUND/list.txt", platform::Utf8ToCp932(kSoundList));
        CSoundData list;
        ASSERT_TRUE(list.LoadText("Data\\SOUND\\list.txt"));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\SOUND\\効果音リスト.dat").c_str()));
        const std::vector<uint8_t> wav = MakeToneWav(kRate, 1, kRate);
        for (const char* folder : {"Data/SOUND/44K/", "Data/SOUND/22K/", "Data/SOUND/"})
            for (const char* name : {"seek.wav", "lock.wav"})
                temp_.Write(std::string(folder) + name, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
    }
    // The loudness (RMS of the left channel) of the next 50 ms once 30 ms have passed (what
    // was stopped fades out first).
    double Loudness() {
        CAudioDevice* device = sound_context_.GetSoundMgr()->GetDevice();
        std::vector<int16_t> pcm(size_t(kRate / 100) * 2);
        double sum = 0;
        for (int block = 0; block < 8; ++block) {
            device->RenderLoopback(pcm.data(), kRate / 100);
            device->ServiceStreams();
            for (size_t i = 0; block >= 3 && i < pcm.size(); i += 2) sum += double(pcm[i]) * pcm[i];
        }
        return std::sqrt(sum / (5.0 * kRate / 100));
    }

    CY3DSoundContext sound_context_;
    AimedWeapon* launcher_ = nullptr;
    FakeUnit* enemy_ = nullptr;
    CHudSight* sight_ = nullptr;
};

TEST_F(HudSightToneTest, TheSeekingToneRunsWhileTheMarkerTravels) {
    player_->SetTarget(enemy_);
    const struct {
        const char* what;
        int32_t selected;
        bool seeking;
        int tones;  // sounding at once
    } timeline[] = {
        {"the marker sets off", 2, true, 1},
        {"it travels on: the tone is not started twice", 2, true, 1},
        {"the slot is left: the tone stops at once", 0, false, 0},
        {"back on the launcher: seeking again", 2, true, 1},
        {"travelling", 2, true, 1},
        {"arrived: the lock tone instead", 2, false, 1},
    };
    double one = 0;
    for (const auto& step : timeline) {
        SCOPED_TRACE(step.what);
        player_->SetSelected(step.selected);
        hud_->Update();
        EXPECT_EQ(sight_->IsSeekingTonePlaying(), step.seeking);
        const double loudness = Loudness();
        if (one == 0) one = loudness;
        ASSERT_GT(one, 100.0) << "the first tone is heard";
        EXPECT_NEAR(loudness, one * step.tones, one * 0.3);
    }
    EXPECT_TRUE(sight_->IsLocked());
}

TEST_F(HudSightToneTest, LosingReachStopsTheSeekingTone) {
    player_->SetTarget(enemy_);
    hud_->Update();
    ASSERT_TRUE(sight_->IsSeekingTonePlaying());
    player_->SetTarget(nullptr);
    hud_->Update();
    EXPECT_FALSE(sight_->IsSeekingTonePlaying());
    EXPECT_LT(Loudness(), 1.0);
}

}  // namespace
}  // namespace hud_test
