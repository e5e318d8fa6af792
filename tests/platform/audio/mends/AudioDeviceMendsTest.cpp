// Sound device settings found to do nothing in review: the mono speaker mode and the distance
// factor, heard through a loopback device.
#include "platform/audio/AudioDevice.h"
#include "tests/platform/audio/TestWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kRate = 44100;

class DeviceMendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioDeviceOptions options;
        options.loopback = true;
        device = std::make_unique<CAudioDevice>(options);
        ASSERT_TRUE(device->Init(kRate, 8, 0));
        AudioVector zero{0, 0, 0};
        device->Set3DListenerAttributes(&zero, &zero, 0, 0, 1, 0, 1, 0);
    }
    AudioSample* Load(const std::vector<std::uint8_t>& wav, unsigned mode)
    {
        return device->SampleLoad(kAudioFree, wav.data(), wav.size(), mode);
    }
    // Stereo frames rendered after the first `skip`.
    std::vector<std::int16_t> Render(int frames, int skip = 2048)
    {
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(skip + frames) * 2);
        EXPECT_TRUE(device->RenderLoopback(pcm.data(), skip + frames));
        return {pcm.begin() + skip * 2, pcm.end()};
    }
    static double Rms(const std::vector<std::int16_t>& pcm, int side)
    {
        double sum = 0;
        for (std::size_t i = side; i < pcm.size(); i += 2)
            sum += double(pcm[i]) * pcm[i];
        return std::sqrt(sum / double(pcm.size() / 2));
    }
    // Tone frequency of the left side from its rising zero crossings.
    static double Frequency(const std::vector<std::int16_t>& pcm)
    {
        int rises = 0;
        for (std::size_t i = 2; i < pcm.size(); i += 2)
            rises += pcm[i - 2] < 0 && pcm[i] >= 0;
        return rises * double(kRate) / double(pcm.size() / 2);
    }

    std::unique_ptr<CAudioDevice> device;
};

// A stereo tone heard on the left only.
std::vector<std::uint8_t> LeftOnlyWav(int frames)
{
    std::vector<std::uint8_t> wav = MakeToneWav(kRate, 2, frames);
    for (std::size_t at = 44 + 2; at + 1 < wav.size(); at += 4)
        wav[at] = wav[at + 1] = 0;
    return wav;
}

// In mono both speakers sound alike: a 2D sound panned hard left, a stereo sound with one side
// silent, a 3D sound off to the right. In stereo they differ.
TEST_F(DeviceMendTest, MonoSpeakerModeSoundsAlikeOnBothSides)
{
    AudioSample* mono = Load(MakeToneWav(kRate, 1, kRate), kAudioNormal);
    AudioSample* leftOnly = Load(LeftOnlyWav(kRate), kAudioNormal);
    AudioSample* placed = Load(MakeToneWav(kRate, 1, kRate), kAudioNormal | kAudioHw3D);
    ASSERT_TRUE(mono && leftOnly && placed);
    device->SampleSetMinMaxDistance(placed, 1.0f, 1000.0f);
    const AudioVector right{4, 0, 0};
    for (int mode : {kAudioSpeakerStereo, kAudioSpeakerMono}) {
        device->SetSpeakerMode(mode);
        for (int which = 0; which < 3; ++which) {
            AudioSample* sample = which == 0 ? mono : which == 1 ? leftOnly : placed;
            int channel = device->PlaySoundEx(kAudioFree, sample, true);
            ASSERT_GE(channel, 0);
            if (which == 0)
                device->SetPan(channel, 0);
            if (which == 2)
                device->Set3DAttributes(channel, &right, nullptr);
            device->SetPaused(channel, false);
            const std::vector<std::int16_t> pcm = Render(4096);
            device->StopSound(channel);
            const double left = Rms(pcm, 0), rightSide = Rms(pcm, 1);
            const double louder = std::max(left, rightSide);
            ASSERT_GT(louder, 100.0) << mode << " " << which;
            if (mode == kAudioSpeakerMono)
                EXPECT_LT(std::abs(left - rightSide), 0.05 * louder) << "sound " << which;
            else
                EXPECT_GT(std::abs(left - rightSide), 0.3 * louder) << "sound " << which;
        }
    }
}

// The distance factor is units per metre: the same speed in units makes a smaller Doppler
// shift when a metre has more units.
TEST_F(DeviceMendTest, DistanceFactorScalesTheDopplerShift)
{
    AudioSample* tone = Load(MakeToneWav(kRate, 1, kRate, 1000.0), kAudioNormal | kAudioHw3D | kAudioLoopNormal);
    ASSERT_NE(tone, nullptr);
    device->SampleSetMinMaxDistance(tone, 100.0f, 1000.0f);
    device->Set3DDopplerFactor(1.0f);
    const AudioVector position{0, 0, 20}, approaching{0, 0, -100};
    double heard[2] = {};
    const float factors[2] = {1.0f, 10.0f};
    for (int i = 0; i < 2; ++i) {
        device->Set3DDistanceFactor(factors[i]);
        int channel = device->PlaySoundEx(kAudioFree, tone, true);
        ASSERT_GE(channel, 0);
        device->Set3DAttributes(channel, &position, &approaching);
        device->SetPaused(channel, false);
        heard[i] = Frequency(Render(kRate / 4));
        device->StopSound(channel);
    }
    EXPECT_NEAR(heard[0], 1000.0 * 343.3 / (343.3 - 100.0), 30.0);
    EXPECT_NEAR(heard[1], 1000.0 * 3433.0 / (3433.0 - 100.0), 30.0);
}

}  // namespace
