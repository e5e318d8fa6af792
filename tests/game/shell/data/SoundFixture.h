#pragma once
// A program folder with small music and sound-effect lists and their tone files, and a sound
// context on a loopback device, so that a test can hear what was played.
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "game/data/BgmData.h"
#include "game/data/SoundData.h"
#include "platform/audio/AudioDevice.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/shell/data/ShellDataFixture.h"
#include "tests/platform/audio/NullAudioDriver.h"
#include "tests/platform/audio/TestWav.h"

#include <cmath>
#include <string>
#include <vector>

class SoundListTest : public ShellDataTest {
protected:
    static constexpr int kRate = 44100;

    void SetUp() override {
        ShellDataTest::SetUp();
        CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
        ASSERT_TRUE(context_.Initialize(CSoundSettings{1, 0, 2, kRate, 255, 128, 50, 1000, 1.0f, 0}));
        ASSERT_TRUE(context_.GetSoundMgr() && context_.GetSoundMgr()->IsSoundReady());
    }
    void TearDown() override {
        context_.Release();
        CAudioDevice::SetDefaultOptions({});
        ShellDataTest::TearDown();
    }

    // Compiles list text (UTF-8) to Data/<folder>/<name>.dat.
    template <class List>
    void CompileList(const std::string& folder, const std::string& name, const std::string& text) {
        const std::string base = "Data/" + folder + "/" + name;
        temp_.Write(base + ".txt", platform::Utf8ToCp932(text));
        List list;
        ASSERT_TRUE(list.LoadText(platform::Utf8ToCp932(base + ".txt").c_str()));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932(base + ".dat").c_str()));
    }
    void WriteTone(const std::string& relative, int rate, int frames) {
        temp_.Write(relative, std::string_view(reinterpret_cast<const char*>(MakeToneWav(rate, 1, frames).data()),
                                               44 + static_cast<size_t>(frames) * 2));
    }

    // Mixes frames in 10 ms steps; the RMS of the left channel.
    double Render(int frames) {
        CAudioDevice* device = context_.GetSoundMgr()->GetDevice();
        std::vector<int16_t> pcm(static_cast<size_t>(kRate / 100) * 2);
        double sum = 0;
        for (int done = 0; done < frames; done += kRate / 100) {
            device->RenderLoopback(pcm.data(), kRate / 100);
            device->ServiceStreams();
            for (size_t i = 0; i < pcm.size(); i += 2) {
                sum += double(pcm[i]) * pcm[i];
            }
        }
        return std::sqrt(sum / frames);
    }

    // The RMS of the next 100 ms once 50 ms have passed (what was stopped fades out first).
    double RenderAfterSettling() {
        Render(kRate / 20);
        return Render(kRate / 10);
    }

    CY3DSoundContext context_;
};
