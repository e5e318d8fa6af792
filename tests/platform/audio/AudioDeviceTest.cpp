/*
 * These tests drive the sound device and measure what it mixes. Most open it in loopback mode,
 * where the test itself pulls the output as 16-bit stereo, so results depend on frames rendered
 * and not on the clock. The usual path is to load a generated tone, start it, often paused so that
 * settings apply first, render a stretch, then judge its loudness and sounding length. The tests
 * without loopback open an output that mixes in real time and poll the channel until a deadline. A
 * second fixture builds on the loopback one for speaker mode and distance units.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/QuietSoundLibraries.h"
#include "tests/platform/audio/NullAudioDriver.h"
#include "tests/platform/audio/TestWav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// Both the output rate and the rate of most tones, so a tone's frame count equals the frames it
// sounds for. Fractions serve as times: kRate / 200 is 220 frames, about 5 ms.
constexpr int kRate = 44100;

// Samples are interleaved: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
// The methods take and return frames, not samples.
struct Mix {
    std::vector<std::int16_t> pcm;  // stereo

    int Frames() const { return static_cast<int>(pcm.size() / 2); }
    // Covers frames from `from` up to but not including `to`; a negative `to` means the end. The
    // range is not checked against the buffer, so callers keep it within what they rendered.
    double Rms(int channel, int from = 0, int to = -1) const
    {
        if (to < 0)
            to = Frames();
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += double(pcm[i * 2 + channel]) * pcm[i * 2 + channel];
        // An empty range gives 0 instead of a division by zero.
        return to > from ? std::sqrt(sum / (to - from)) : 0.0;
    }
    // Frames between the first and the last frame louder than the threshold.
    int SoundingFrames(int threshold = 64) const
    {
        // Quiet frames between the two ends count as sounding, so a tone's zero crossings do not
        // shorten the result, but a gap in the middle does not show either. With the first loud
        // frame at 100 and the last at 399 the result is 300.
        int first = -1, last = -1;
        for (int i = 0; i < Frames(); ++i) {
            if (std::abs(pcm[i * 2]) > threshold || std::abs(pcm[i * 2 + 1]) > threshold) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return first < 0 ? 0 : last - first + 1;
    }
};

// Googletest builds a new fixture for each test, so every test starts with a device of its own and
// no channel in use.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioDeviceOptions options;
        options.loopback = true;
        device = std::make_unique<CAudioDevice>(options);
        // Reads `channels`, so a derived fixture has to set it before this runs. A failure here
        // keeps the test body from running on a device that did not open.
        ASSERT_TRUE(device->Init(kRate, channels, 0));
    }

    // Renders in 10 ms steps, refilling streams between steps as the stream thread would.
    Mix Render(int frames)
    {
        Mix mix;
        mix.pcm.resize(static_cast<std::size_t>(frames) * 2);
        for (int done = 0; done < frames;) {
            // A step is 441 frames; the last one takes what is left, so any length is rendered
            // exactly. The check below is an EXPECT because ASSERT cannot be used in a function
            // that returns a value.
            int n = std::min(frames - done, kRate / 100);
            EXPECT_TRUE(device->RenderLoopback(mix.pcm.data() + done * 2, n));
            device->ServiceStreams();
            done += n;
        }
        return mix;
    }

    // Gives null when the device refuses the bytes. Some callers pass a temporary vector, so the
    // sample has to stay usable after the bytes are gone.
    AudioSample* Load(const std::vector<std::uint8_t>& wav, unsigned mode)
    {
        return device->SampleLoad(kAudioFree, wav.data(), wav.size(), mode);
    }

    void PlaceListenerAtOrigin()
    {
        // One zero vector serves as position and velocity: with the listener at rest, a Doppler
        // shift can come from the source alone.
        AudioVector zero{0, 0, 0};
        device->Set3DListenerAttributes(&zero, &zero, 0, 0, 1, 0, 1, 0);
    }

    int channels = 32;
    std::unique_ptr<CAudioDevice> device;
};

TEST_F(LoopbackTest, PlayedToneSoundsForItsLength)
{
    // 0.25 s at 22050 Hz, mixed at 44100 Hz.
    auto wav = MakeToneWav(22050, 1, 22050 / 4);
    AudioSample* sample = Load(wav, kAudioHw2D);
    ASSERT_NE(sample, nullptr);
    // Length is counted in the sample's own frames: 5512 here, though at the doubled output rate
    // it sounds for about 11024.
    EXPECT_EQ(device->SampleGetLength(sample), 22050u / 4);
    int channel = device->PlaySoundEx(kAudioFree, sample, false);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(device->IsPlaying(channel));

    // Rendering twice the tone's length leaves silence behind it, so the measured end is the
    // tone's own and the channel has had time to stop.
    Mix mix = Render(kRate / 2);
    EXPECT_NEAR(mix.SoundingFrames(), kRate / 4, kRate / 200);  // within 5 ms
    EXPECT_GT(mix.Rms(0, 0, kRate / 4), 3000.0);
    EXPECT_GT(mix.Rms(1, 0, kRate / 4), 3000.0);
    EXPECT_FALSE(device->IsPlaying(channel));
}

TEST_F(LoopbackTest, StartedPausedSoundWaitsForUnpause)
{
    auto wav = MakeToneWav(kRate, 1, kRate / 10);
    AudioSample* sample = Load(wav, kAudioHw2D);
    int channel = device->PlaySoundEx(kAudioFree, sample, true);
    ASSERT_GE(channel, 0);
    // 2205 frames pass while paused. The sound must neither be heard nor move on: a channel that
    // ran silently would have only half of its 4410 frames left after the unpause below.
    EXPECT_EQ(Render(kRate / 20).SoundingFrames(), 0);
    EXPECT_TRUE(device->IsPlaying(channel));
    ASSERT_TRUE(device->SetVolume(channel, 128));
    ASSERT_TRUE(device->SetPaused(channel, false));
    Mix mix = Render(kRate / 5);
    EXPECT_NEAR(mix.SoundingFrames(), kRate / 10, kRate / 200);
}

TEST_F(LoopbackTest, SourceAtTwiceMinDistanceIsQuieter)
{
    auto wav = MakeToneWav(kRate, 1, kRate / 4);
    AudioSample* sample = Load(wav, kAudioHw3D);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(device->SampleSetMinMaxDistance(sample, 2.0f, 100.0f));
    PlaceListenerAtOrigin();

    auto rmsAt = [&](float z) {
        AudioVector position{0, 0, z};
        // Started paused so that the position is in force before the first frame is mixed.
        int channel = device->PlaySoundEx(kAudioFree, sample, true);
        EXPECT_TRUE(device->Set3DAttributes(channel, &position, nullptr));
        EXPECT_TRUE(device->SetPaused(channel, false));
        // Shorter than the tone (8820 of 11025 frames), so no trailing silence lowers the average.
        Mix mix = Render(kRate / 5);
        // Without the stop, the end of the first tone would be heard in the second measurement.
        device->StopSound(channel);
        return mix.Rms(0) + mix.Rms(1);
    };
    // The minimum distance is 2, so the source at 2 is at full level and the one at 4 gets 2 / 4 =
    // 0.5 of it.
    double atMin = rmsAt(2.0f);
    double atTwice = rmsAt(4.0f);
    EXPECT_GT(atMin, 1000.0);
    // Inverse distance: half the amplitude (about -6 dB).
    EXPECT_NEAR(atTwice / atMin, 0.5, 0.05);
}

TEST_F(LoopbackTest, EngineCoordinatesKeepLeftAndRight)
{
    // Listener looks along +z with +y up: in the engine's left-handed frame +x is right.
    auto wav = MakeToneWav(kRate, 1, kRate / 4);
    AudioSample* sample = Load(wav, kAudioHw3D);
    PlaceListenerAtOrigin();
    // Well to the right and slightly ahead. If the x axis were flipped on the way to the mixer,
    // the louder side would be channel 0.
    AudioVector right{4, 0, 1};
    int channel = device->PlaySoundEx(kAudioFree, sample, true);
    device->Set3DAttributes(channel, &right, nullptr);
    device->SetPaused(channel, false);
    Mix mix = Render(kRate / 5);
    EXPECT_GT(mix.Rms(1), 2.0 * mix.Rms(0));
}

TEST_F(LoopbackTest, StaleHandleNeverReachesTheNextSound)
{
    auto wav = MakeToneWav(kRate, 1, kRate);
    AudioSample* first = Load(wav, kAudioHw2D);
    AudioSample* second = Load(wav, kAudioHw2D);
    int old = device->PlaySoundEx(kAudioFree, first, false);
    ASSERT_TRUE(device->StopSound(old));
    int current = device->PlaySoundEx(kAudioFree, second, false);
    ASSERT_GE(current, 0);
    ASSERT_NE(current, old);
    // The low ten bits of a handle give the channel. Two plays on one channel therefore differ in
    // the upper bits, which is how a stale handle is told from the current one.
    EXPECT_EQ(current & 1023, old & 1023) << "the freed channel is reused";

    EXPECT_FALSE(device->StopSound(old));
    EXPECT_FALSE(device->SetVolume(old, 0));
    EXPECT_FALSE(device->SetPaused(old, true));
    EXPECT_FALSE(device->SetFrequency(old, 11025));
    EXPECT_FALSE(device->IsPlaying(old));
    // Asking to play again on the stale handle takes another channel.
    int again = device->PlaySoundEx(old, first, false);
    ASSERT_GE(again, 0);
    // The channel named by the old handle now belongs to `current`, so the new play has to go
    // elsewhere and leave that sound running.
    EXPECT_NE(again & 1023, current & 1023);
    EXPECT_TRUE(device->IsPlaying(current));
    EXPECT_GT(Render(kRate / 10).Rms(0), 3000.0);
}

TEST_F(LoopbackTest, ChannelsRunOutAndStopAllFreesThem)
{
    auto wav = MakeToneWav(kRate, 1, kRate);
    AudioSample* sample = Load(wav, kAudioHw2D);
    // Takes all 32 channels the fixture opened. Nothing is rendered in between, so none of the
    // one-second tones can end and free its channel.
    for (int i = 0; i < 32; ++i)
        ASSERT_GE(device->PlaySoundEx(kAudioFree, sample, false), 0);
    // With no channel free the play fails; it does not take one from a sound already playing.
    EXPECT_EQ(device->PlaySoundEx(kAudioFree, sample, false), -1);
    EXPECT_EQ(device->GetError(), kAudioErrChannelAlloc);
    ASSERT_TRUE(device->StopSound(kAudioAll));
    EXPECT_GE(device->PlaySoundEx(kAudioFree, sample, false), 0);
}

TEST_F(LoopbackTest, LoopPointsRepeatThePiece)
{
    auto wav = MakeToneWav(kRate, 1, kRate / 10);
    AudioSample* sample = Load(wav, kAudioHw2D);
    // The end point is inclusive: 4409 is the last of the 4410 frames, so the whole tone repeats.
    ASSERT_TRUE(device->SampleSetLoopPoints(sample, 0, kRate / 10 - 1));
    ASSERT_TRUE(device->SampleSetMode(sample, kAudioLoopNormal));
    int channel = device->PlaySoundEx(kAudioFree, sample, false);
    Mix mix = Render(kRate / 2);
    EXPECT_NEAR(mix.SoundingFrames(), kRate / 2, kRate / 200) << "still sounding after five lengths";
    EXPECT_TRUE(device->IsPlaying(channel));

    // Changing the points of a playing sample gives later plays a new buffer.
    ASSERT_TRUE(device->SampleSetLoopPoints(sample, 100, 2000));
    ASSERT_TRUE(device->SampleSetMode(sample, kAudioLoopOff));
    // The channel started earlier goes on, although the sample's points and mode have changed
    // under it.
    EXPECT_TRUE(device->IsPlaying(channel));
    int once = device->PlaySoundEx(kAudioFree, sample, false);
    // The looping channel has to be silent before the render, or it would fill the whole half
    // second and hide the length of `once`. With the loop off that is the full 4410 frames, not
    // the piece from 100 to 2000.
    device->StopSound(channel);
    mix = Render(kRate / 2);
    EXPECT_NEAR(mix.SoundingFrames(), kRate / 10, kRate / 200);
    EXPECT_FALSE(device->IsPlaying(once));
    device->Update();
    // A negative or reversed range is refused; an end past the sample is clamped.
    EXPECT_FALSE(device->SampleSetLoopPoints(sample, 10, 5));
    EXPECT_FALSE(device->SampleSetLoopPoints(sample, -1, 5));
    // 4410 is one past the last frame, 4409.
    EXPECT_TRUE(device->SampleSetLoopPoints(sample, 0, kRate / 10));
}

TEST_F(LoopbackTest, StreamPlaysItsLoopCountAndEnds)
{
    auto wav = MakeToneWav(kRate, 2, kRate / 5);  // 0.2 s
    AudioStream* stream =
        device->StreamOpen(wav.data(), wav.size(), kAudioNormal | kAudioLoadMemory | kAudioLoopNormal);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(device->StreamGetLengthMs(stream), 200);
    EXPECT_EQ(device->StreamGetFrequency(stream), kRate);
    ASSERT_TRUE(device->StreamSetLoopPoints(stream, 0, kRate / 5 - 1));
    // The count is of repeats after the first pass, so 2 gives three passes: 3 * 8820 = 26460
    // frames.
    ASSERT_TRUE(device->StreamSetLoopCount(stream, 2));
    int channel = device->StreamPlay(kAudioFree, stream, true);
    ASSERT_GE(channel, 0);
    device->SetVolume(channel, 255);
    device->SetPan(channel, kAudioStereoPan);
    device->SetPaused(channel, false);
    Mix mix = Render(kRate);
    EXPECT_NEAR(mix.SoundingFrames(), 3 * kRate / 5, kRate / 100);  // first pass and two loops
    EXPECT_FALSE(device->IsPlaying(channel));

    // Played again, with the loop off, it sounds once.
    ASSERT_TRUE(device->StreamSetMode(stream, kAudioLoopOff));
    // The loop count is not reset, so the mode alone has to keep the stream from repeating. The
    // play must also start from the beginning again, or less than 8820 frames would be heard.
    channel = device->StreamPlay(kAudioFree, stream, false);
    mix = Render(kRate / 2);
    EXPECT_NEAR(mix.SoundingFrames(), kRate / 5, kRate / 100);
    EXPECT_TRUE(device->StreamClose(stream));
}

TEST_F(LoopbackTest, EndlessStreamKeepsPlayingUntilStopped)
{
    auto wav = MakeToneWav(kRate, 1, kRate / 10);
    AudioStream* stream = device->StreamOpen(wav.data(), wav.size(), kAudioLoopNormal);
    ASSERT_NE(stream, nullptr);
    // A count of -1 repeats without end: the second rendered below is ten passes of the 0.1 s
    // tone.
    device->StreamSetLoopCount(stream, -1);
    int channel = device->StreamPlay(kAudioFree, stream, false);
    EXPECT_NEAR(Render(kRate).SoundingFrames(), kRate, kRate / 200);
    EXPECT_TRUE(device->IsPlaying(channel));
    EXPECT_TRUE(device->StreamStop(stream));
    EXPECT_FALSE(device->IsPlaying(channel));
    // A stop may leave a short remainder in the output, but less than 5 ms of it.
    EXPECT_LT(Render(kRate / 10).SoundingFrames(), kRate / 200);
}

TEST_F(LoopbackTest, TwoStreamsOfOneFileBothPlay)
{
    auto wav = MakeToneWav(kRate, 1, kRate / 5);
    AudioStream* a = device->StreamOpen(wav.data(), wav.size(), kAudioLoopOff);
    AudioStream* b = device->StreamOpen(wav.data(), wav.size(), kAudioLoopOff);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int ca = device->StreamPlay(kAudioFree, a, false);
    Mix single = Render(kRate / 20);
    // Stream `a` is restarted so that both begin at the same point of the tone. In phase their
    // amplitudes add up to twice the level; one stream alone would give a ratio of 1. Both read
    // the same bytes, so each needs a read position of its own.
    device->StreamStop(a);
    ca = device->StreamPlay(kAudioFree, a, false);
    int cb = device->StreamPlay(kAudioFree, b, false);
    EXPECT_NE(ca, cb);
    Mix both = Render(kRate / 20);
    EXPECT_NEAR(both.Rms(0) / single.Rms(0), 2.0, 0.1);
}

TEST_F(LoopbackTest, CloseFreesWhatIsLeft)
{
    auto wav = MakeToneWav(kRate, 1, kRate / 5);
    AudioSample* sample = Load(wav, kAudioHw3D);
    AudioStream* stream = device->StreamOpen(wav.data(), wav.size(), kAudioLoopNormal);
    device->PlaySoundEx(kAudioFree, sample, false);
    device->StreamPlay(kAudioFree, stream, false);
    // Both sounds are still playing and neither the sample nor the stream was released. The
    // fixture destroys the device afterwards, so destruction has to cope with one already closed.
    device->Close();
    EXPECT_FALSE(device->IsInitialized());
    EXPECT_EQ(device->PlaySoundEx(kAudioFree, sample, false), -1);
    EXPECT_EQ(device->GetError(), kAudioErrUninitialized);
}

TEST_F(LoopbackTest, DamagedFilesAreRefused)
{
    auto good = MakeToneWav(kRate, 1, 1000);
    // Cuts the file inside its format chunk, before any sound data.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 30);
    std::vector<std::uint8_t> garbage(4096);
    // A fixed pattern instead of random bytes, so a failure repeats on every run.
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    std::vector<std::uint8_t> hugeHeader = MakeToneWav(kRate, 1, 100);
    // The patched offsets in this test rely on MakeToneWav's plain 44-byte header: codec at 20,
    // channels at 22, rate at 24, data size at 40, all little-endian.
    hugeHeader[40] = hugeHeader[41] = hugeHeader[42] = hugeHeader[43] = 0xFF;  // data size
    std::vector<std::uint8_t> badFormat = good;
    badFormat[20] = 0x55;  // unknown codec tag
    badFormat[22] = 0;     // no channels
    std::vector<std::uint8_t> absurdRate = MakeToneWav(kRate, 2, 1000);
    absurdRate[24] = absurdRate[25] = absurdRate[26] = 0xFF;  // 2147483647 Hz
    absurdRate[27] = 0x7F;
    // The first case is empty, so the device gets size 0 and possibly a null pointer.
    const std::vector<std::uint8_t> cases[] = {{}, truncated, garbage, badFormat, absurdRate};
    for (const auto& bytes : cases) {
        EXPECT_EQ(device->SampleLoad(kAudioFree, bytes.data(), bytes.size(), kAudioHw2D), nullptr);
        EXPECT_EQ(device->GetError(), kAudioErrFileFormat);
        EXPECT_EQ(device->StreamOpen(bytes.data(), bytes.size(), kAudioLoopOff), nullptr);
    }
    // A header that claims more data than there is plays what is there.
    AudioSample* sample = Load(hugeHeader, kAudioHw2D);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(device->SampleGetLength(sample), 100u);
}

TEST(AudioDevice, MissingDeviceFailsInitAndEveryCall)
{
    AudioDeviceOptions options;
    options.deviceName = "no such sound device";
    CAudioDevice device(options);
    EXPECT_FALSE(device.Init(kRate, 128, 2));
    EXPECT_EQ(device.GetError(), kAudioErrInit);
    auto wav = MakeToneWav(kRate, 1, 100);
    EXPECT_EQ(device.SampleLoad(kAudioFree, wav.data(), wav.size(), kAudioHw2D), nullptr);
    EXPECT_EQ(device.PlaySoundEx(kAudioFree, nullptr, false), -1);
    EXPECT_FALSE(device.StopSound(kAudioAll));
    // 1024 has zero channel bits and a non-zero upper part, the form of a handle to channel 0, yet
    // with no open device it must not count as playing.
    EXPECT_FALSE(device.IsPlaying(1024));
    // Closing has to be harmless after an Init that failed.
    device.Close();
}

// The libraries' start-up on a thread of its own (the game begins it before its window opens)
// ends before a device makes its first call; starting again does nothing.
TEST(AudioDevice, OpensAfterTheLibrariesStartedOnAnotherThread)
{
    platform::StartSoundLibraries();
    platform::StartSoundLibraries();
    CAudioDevice device;
    // Drivers can be counted before Init.
    EXPECT_GE(device.GetNumDrivers(), 1);
    if (!device.Init(kRate, 8, 2))
        GTEST_SKIP() << "no output device (" << device.GetError() << ")";
    auto wav = MakeToneWav(kRate, 1, kRate / 100);
    AudioSample* sample = device.SampleLoad(kAudioFree, wav.data(), wav.size(), kAudioHw2D);
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(device.PlaySoundEx(kAudioFree, sample, false), 0);
    device.Close();
}

TEST(AudioDevice, SetupRefusedAfterInit)
{
    CAudioDevice device({.loopback = true, .deviceName = {}});
    ASSERT_TRUE(device.Init(kRate, 4, 0));
    // The output has to be chosen before Init. Afterwards the change is refused as busy, and a
    // second Init fails instead of reopening the device.
    EXPECT_FALSE(device.SetOutput(kAudioOutputWinMM));
    EXPECT_EQ(device.GetError(), kAudioErrBusy);
    EXPECT_FALSE(device.Init(kRate, 4, 0));
}

// The null driver mixes in real time: a stream runs to its end on the stream thread alone.
TEST(AudioDevice, StreamThreadPlaysWithoutUpdates)
{
    CAudioDevice device;
    if (!device.Init(kRate, 8, 2))
        GTEST_SKIP() << "no output device (" << device.GetError() << ")";
    auto wav = MakeToneWav(kRate, 2, kRate / 10);
    AudioStream* stream = device.StreamOpen(wav.data(), wav.size(), kAudioLoopNormal);
    ASSERT_NE(stream, nullptr);
    // One repeat makes two passes, 0.2 s in all. The test calls neither Update nor ServiceStreams,
    // so any refill has to come from the device's own thread.
    device.StreamSetLoopCount(stream, 1);
    int channel = device.StreamPlay(kAudioFree, stream, false);
    ASSERT_GE(channel, 0);
    // Far longer than the sound lasts, to allow for a slow machine; a stream that never ends fails
    // the check below instead of hanging the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device.IsPlaying(channel) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(device.IsPlaying(channel));
}

// The "no sound" output mixes silently in real time, so sounds still run their course.
TEST(AudioDevice, NoSoundOutputRunsChannelsSilently)
{
    CAudioDevice device;
    ASSERT_TRUE(device.SetOutput(kAudioOutputNoSound));
    ASSERT_TRUE(device.Init(kRate, 8, 2));
    EXPECT_EQ(device.GetOutput(), kAudioOutputNoSound);
    auto wav = MakeToneWav(kRate, 1, kRate / 20);
    AudioSample* sample = device.SampleLoad(kAudioFree, wav.data(), wav.size(), kAudioHw2D);
    int channel = device.PlaySoundEx(kAudioFree, sample, false);
    ASSERT_GE(channel, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device.IsPlaying(channel) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(device.IsPlaying(channel));
}

// MP3 and Ogg Vorbis files made by the ffmpeg tool, when it is installed.
class EncodedFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EncodedFileTest, DecodesToneOfTheRightLength)
{
    std::vector<std::uint8_t> bytes = EncodeWithFfmpeg(MakeToneWav(kRate, 2, kRate / 2), GetParam());
    if (bytes.empty())
        GTEST_SKIP() << "ffmpeg tool not installed";

    std::vector<std::int16_t> pcm;
    int rate = 0, channels = 0;
    // Asking for one channel folds the stereo file to mono, so pcm.size() below is a count of
    // frames.
    ASSERT_TRUE(CAudioDecoder::DecodeAll(bytes.data(), bytes.size(), 1, kRate * 10, pcm, rate,
                                         channels));
    EXPECT_EQ(rate, kRate);
    EXPECT_EQ(channels, 1);
    // The 50 ms tolerance leaves room for the padding that encoders add at the ends.
    EXPECT_NEAR(static_cast<double>(pcm.size()), kRate / 2, kRate / 20);
    double sum = 0;
    for (std::int16_t s : pcm)
        sum += double(s) * s;
    EXPECT_GT(std::sqrt(sum / pcm.size()), 5000.0);

    // Channel count 0 keeps the file's own layout, hence two channels here.
    CAudioDecoder decoder(bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(decoder.IsOpen());
    EXPECT_EQ(decoder.GetChannels(), 2);
    EXPECT_TRUE(decoder.Seek(kRate / 4));
    // Seeking is exact to the frame: 11025 is no multiple of the 1152 samples in an MP3 frame, so
    // stopping at a frame's start would not do.
    EXPECT_EQ(decoder.GetPosition(), kRate / 4);
}

// Each name is handed to EncodeWithFfmpeg as the format, so the test runs once per format.
INSTANTIATE_TEST_SUITE_P(Formats, EncodedFileTest, ::testing::Values("mp3", "ogg"));

// A damaged Ogg file may claim any length; the length in milliseconds saturates.
TEST_F(LoopbackTest, ClaimedStreamLengthSaturates)
{
    std::vector<std::uint8_t> ogg = EncodeWithFfmpeg(MakeToneWav(kRate, 1, kRate / 10), "ogg");
    if (ogg.empty())
        GTEST_SKIP() << "ffmpeg tool not installed";
    // The last page's granule position states the stream's length in frames. 2^62 frames at 44100
    // Hz are about 10^17 ms, far above INT_MAX, and multiplying by 1000 first would overflow 64
    // bits.
    SetLastOggGranule(ogg, std::uint64_t{1} << 62);
    AudioStream* stream = device->StreamOpen(ogg.data(), ogg.size(), kAudioLoopOff);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(device->StreamGetLengthMs(stream), INT_MAX);
    int channel = device->StreamPlay(kAudioFree, stream, false);
    ASSERT_GE(channel, 0);
    // Playback follows the data that is there, about 4410 frames, not the claimed length.
    EXPECT_NEAR(Render(kRate / 5).SoundingFrames(), kRate / 10, kRate / 50);
}

// The mono speaker mode and the distance factor, heard through a loopback device.
class AudioDeviceSettingsTest : public LoopbackTest {
protected:
    // Set in the constructor because it runs before SetUp, which opens the device with this count.
    AudioDeviceSettingsTest() { channels = 8; }
    void SetUp() override
    {
        // A failed ASSERT returns only from the function it is in; this wrapper also stops here,
        // so the listener is not placed on a device that did not open.
        ASSERT_NO_FATAL_FAILURE(LoopbackTest::SetUp());
        PlaceListenerAtOrigin();
    }
    // Stereo frames rendered after the first `skip`, in one step.
    Mix RenderAfter(int frames, int skip = 2048)
    {
        // The skipped frames, about 46 ms by default, keep the start of a sound out of the
        // measurement. Streams are not serviced here, so this suits samples and not streams.
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(skip + frames) * 2);
        EXPECT_TRUE(device->RenderLoopback(pcm.data(), skip + frames));
        return {{pcm.begin() + skip * 2, pcm.end()}};
    }
    // Tone frequency of the left side from its rising zero crossings.
    static double Frequency(const std::vector<std::int16_t>& pcm)
    {
        // Each rise is one period. 250 rises in 11025 frames give 250 * 44100 / 11025 = 1000 Hz,
        // and one rise more or less moves that by 4 Hz. The buffer must not be empty.
        int rises = 0;
        for (std::size_t i = 2; i < pcm.size(); i += 2)
            rises += pcm[i - 2] < 0 && pcm[i] >= 0;
        return rises * double(kRate) / double(pcm.size() / 2);
    }
};

// A stereo tone heard on the left only.
std::vector<std::uint8_t> LeftOnlyWav(int frames)
{
    std::vector<std::uint8_t> wav = MakeToneWav(kRate, 2, frames);
    // After the 44-byte header each frame takes four bytes, left sample first, so the right ones
    // start at 46.
    for (std::size_t at = 44 + 2; at + 1 < wav.size(); at += 4)
        wav[at] = wav[at + 1] = 0;
    return wav;
}

// In mono both speakers sound alike: a 2D sound panned hard left, a stereo sound with one side
// silent, a 3D sound off to the right. In stereo they differ.
TEST_F(AudioDeviceSettingsTest, MonoSpeakerModeSoundsAlikeOnBothSides)
{
    AudioSample* mono = Load(MakeToneWav(kRate, 1, kRate), kAudioNormal);
    AudioSample* leftOnly = Load(LeftOnlyWav(kRate), kAudioNormal);
    AudioSample* placed = Load(MakeToneWav(kRate, 1, kRate), kAudioNormal | kAudioHw3D);
    ASSERT_TRUE(mono && leftOnly && placed);
    device->SampleSetMinMaxDistance(placed, 1.0f, 1000.0f);
    const AudioVector right{4, 0, 0};
    // Stereo goes first as the control: it shows that each sound really differs between the sides,
    // without which equal sides in mono would prove nothing.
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
            const Mix mix = RenderAfter(4096);
            device->StopSound(channel);
            const double left = mix.Rms(0), rightSide = mix.Rms(1);
            const double louder = std::max(left, rightSide);
            // Two silent sides would also be equal, so the sound must be heard before the sides
            // are compared.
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
TEST_F(AudioDeviceSettingsTest, DistanceFactorScalesTheDopplerShift)
{
    AudioSample* tone = Load(MakeToneWav(kRate, 1, kRate, 1000.0), kAudioNormal | kAudioHw3D | kAudioLoopNormal);
    ASSERT_NE(tone, nullptr);
    // The source stays at distance 20, inside the minimum of 100, so distance does not weaken the
    // tone being measured.
    device->SampleSetMinMaxDistance(tone, 100.0f, 1000.0f);
    device->Set3DDopplerFactor(1.0f);
    // The position is not updated during the render; the shift comes from the velocity alone, 100
    // units a second towards the listener.
    const AudioVector position{0, 0, 20}, approaching{0, 0, -100};
    double heard[2] = {};
    const float factors[2] = {1.0f, 10.0f};
    for (int i = 0; i < 2; ++i) {
        device->Set3DDistanceFactor(factors[i]);
        int channel = device->PlaySoundEx(kAudioFree, tone, true);
        ASSERT_GE(channel, 0);
        device->Set3DAttributes(channel, &position, &approaching);
        device->SetPaused(channel, false);
        heard[i] = Frequency(RenderAfter(kRate / 4).pcm);
        device->StopSound(channel);
    }
    // Sound travels 343.3 m/s, which is 343.3 units at factor 1 and 3433 at factor 10. The tone of
    // 1000 Hz should thus be heard at about 1411 Hz and then at 1030 Hz.
    EXPECT_NEAR(heard[0], 1000.0 * 343.3 / (343.3 - 100.0), 30.0);
    EXPECT_NEAR(heard[1], 1000.0 * 3433.0 / (3433.0 - 100.0), 30.0);
}

} // namespace
