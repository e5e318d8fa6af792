/*
 * Drives the sound manager from WAV files in a temporary program folder to PCM taken from a
 * loopback device. The fixture writes the files, captures the debug log and selects the loopback
 * device; a test then starts the context, creates sounds or streams and renders as many frames as
 * it needs. Playback advances with the frames rendered, so lengths and loops are checked without
 * waiting on a clock. Outcomes are read from loudness, share counts, channel state and exact log
 * lines. The last tests work without the fixture and cover a missing device, an early release and
 * the error texts.
 */
#include "engine/core/DebugLog.h"
#include "engine/core/SoundErrorText.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "platform/audio/AudioDevice.h"
#include "platform/files/GamePath.h"
#include "tests/platform/audio/NullAudioDriver.h"
#include "tests/platform/audio/TestWav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
// A tenth of a second, 4410 frames.
constexpr int kToneFrames = kRate / 10;
const CSoundSettings kGameSettings = {1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0};

SoundDesc MakeSoundDesc(const char* name, int32_t kind = 0, int32_t loop = 0, uint8_t unique = 0)
{
    SoundDesc desc{};
    // Copies at most one byte less than the field holds; the zeroed descriptor supplies the
    // terminator even for a name that is cut short.
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    desc.kind = kind;
    desc.volume = 255;
    desc.minDistance = 1.0f;
    desc.maxDistance = 100.0f;
    desc.loop = loop;
    desc.loopStart = 0;
    // A negative end leaves the choice to the loader, which uses the last frame: 4409 for the
    // 4410-frame tone.
    desc.loopEnd = -1;
    desc.unique = unique;
    return desc;
}

StreamDesc MakeStreamDesc(const char* name, int32_t loopCount)
{
    StreamDesc desc{};
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    desc.volume = 255;
    // The tests use 0 to play once and -1 to keep looping.
    desc.loopCount = loopCount;
    desc.loopStart = 0;
    desc.loopEnd = -1;
    return desc;
}

// A program folder with a few sound files, a sound context on a loopback device, and the
// debug log captured.
class SoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs that go on at the same time out of each
        // other's files.
        folder = fs::temp_directory_path() /
                 ("gm_sound_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "Data" / "SOUND");
        fs::create_directories(folder / "Data" / "BGM");
        WriteFileBytes((folder / "Data/SOUND/shot.wav").string(), MakeToneWav(kRate, 1, kToneFrames));
        WriteFileBytes((folder / "Data/SOUND/beep.wav").string(), MakeToneWav(22050, 2, 2205));
        WriteFileBytes((folder / "Data/BGM/music.wav").string(), MakeToneWav(kRate, 2, kRate / 5));
        platform::SetProgramFolder(folder);
        // The sink captures this fixture, so TearDown must remove it before the fixture goes away.
        DebugLog.SetSink([this](const std::string& line) { log.push_back(line); });
        CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    }

    void TearDown() override
    {
        // Goes first because releasing still writes to the captured log and ends the use of files
        // in the folder deleted below. A test may have released the context already; a second
        // release is allowed.
        context.Release();
        DebugLog.SetSink(nullptr);
        CAudioDevice::SetDefaultOptions({});
        platform::SetProgramFolder({});
        fs::remove_all(folder);
    }

    SoundMgr* Start()
    {
        // The checks are EXPECT because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(context.Initialize(kGameSettings));
        SoundMgr* mgr = context.GetSoundMgr();
        EXPECT_TRUE(mgr && mgr->IsSoundReady());
        return mgr;
    }

    int CountLog(const std::string& line) const
    {
        // Only whole lines count, so a line with different text or a missing line break is not a
        // match.
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    // Mixes `frames` frames in 10 ms steps; returns the RMS of the left channel.
    double Render(int frames)
    {
        CAudioDevice* device = context.GetSoundMgr()->GetDevice();
        // One step of 441 frames with two interleaved channels, 882 values.
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(kRate / 100) * 2);
        double sum = 0;
        // Works in whole steps of 441 frames, so 2205 frames are five steps. An amount that is no
        // multiple would mix more than it divides by, and it must be above 0.
        for (int done = 0; done < frames; done += kRate / 100) {
            device->RenderLoopback(pcm.data(), kRate / 100);
            // Serviced after each block, so the streams keep pace with the audio rendered and not
            // with the wall clock.
            device->ServiceStreams();
            // Steps over the right channel.
            for (std::size_t i = 0; i < pcm.size(); i += 2)
                sum += double(pcm[i]) * pcm[i];
        }
        return std::sqrt(sum / frames);
    }

    fs::path folder;
    std::vector<std::string> log;
    // Declared last and therefore destroyed first, while `log` still exists.
    CY3DSoundContext context;
};

TEST_F(SoundMgrTest, SamplesOfOneNameAreSharedAndFreedOnce)
{
    SoundMgr* mgr = Start();
    CSound* a = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav"));
    CSound* b = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetSample(), b->GetSample());
    // Two counts are at work: the sample counts the sounds that share it, while each sound has its
    // own reference count of 1.
    EXPECT_EQ(a->GetSample()->shareCount, 2);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(mgr->GetSounds().GetCount(), 2);

    EXPECT_EQ(a->Release(), 0);
    // One sharer is left, so the sample must not be freed yet.
    EXPECT_EQ(CountLog("WAVEデータ解放(Data\\SOUND\\shot.wav)"), 0);
    EXPECT_EQ(b->GetSample()->shareCount, 1);
    int channel = b->Play(-1);
    EXPECT_GE(channel, 0);
    // Half the tone's length, so the sound is still playing for the whole measurement.
    EXPECT_GT(Render(kToneFrames / 2), 3000.0);
    // Built before the release, because the id is taken from `b`, which no longer exists when the
    // line is checked.
    char lastLine[96];
    std::snprintf(lastLine, sizeof lastLine, "  ● ReleaseSound / ID [0x%08X] (Data\\SOUND\\shot.wav)",
                  SoundMgr::LogId(b));
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(CountLog("WAVEデータ解放(Data\\SOUND\\shot.wav)"), 1);
    EXPECT_EQ(CountLog(lastLine), 1);
    EXPECT_EQ(mgr->GetSounds().GetCount(), 0);
}

TEST_F(SoundMgrTest, UniqueLoadsAreNeverShared)
{
    SoundMgr* mgr = Start();
    // The trailing arguments are kind, loop and unique; the 1 asks for a sample of its own.
    CSound* unique = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav", 0, 0, 1));
    CSound* unique2 = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav", 0, 0, 1));
    CSound* shared = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav"));
    CSound* shared2 = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav"));
    // Names are compared exactly: another spelling of the same file loads again.
    CSound* upper = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\SHOT.WAV"));
    ASSERT_TRUE(unique && unique2 && shared && shared2 && upper);
    EXPECT_NE(unique->GetSample(), unique2->GetSample());
    // A shared request must not pick up the sample of an earlier unique load, although the names
    // are equal.
    EXPECT_NE(unique->GetSample(), shared->GetSample());
    EXPECT_EQ(shared->GetSample(), shared2->GetSample());
    EXPECT_NE(upper->GetSample(), shared->GetSample());
    EXPECT_EQ(unique->GetSample()->shareCount, 1);
    EXPECT_EQ(shared->GetSample()->shareCount, 2);
    for (CSound* s : {unique, unique2, shared, shared2, upper})
        s->Release();
    // Two unique samples and one shared by two sounds make three lines. The fifth sound logs its
    // own spelling of the name and is not counted here.
    EXPECT_EQ(CountLog("WAVEデータ解放(Data\\SOUND\\shot.wav)"), 3);
}

TEST_F(SoundMgrTest, LoopPointsDefaultToTheWholeSample)
{
    SoundMgr* mgr = Start();
    CSound* loop = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav", 0, 1));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetLoopStart(), 0);
    EXPECT_EQ(loop->GetLoopEnd(), kToneFrames - 1);
    int channel = loop->Play(-1);
    // Three times the length of the tone, so a sample that did not loop would have ended long
    // before.
    Render(kToneFrames * 3);
    EXPECT_TRUE(loop->IsPlaying(channel)) << "a looping sample goes on past its length";

    // A negative end means the length; a negative start means 0. The change applies to the
    // shared sample, and a playing channel keeps its buffer.
    CSound* copy = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav", 0, 1));
    loop->ChangeLoop(0, -5, -1);
    EXPECT_EQ(loop->GetLoopStart(), 0);
    // An explicit negative end gives the length, 4410, while loading gave the last frame, 4409.
    EXPECT_EQ(loop->GetLoopEnd(), kToneFrames);
    EXPECT_TRUE(loop->IsPlaying(channel));
    loop->Stop(channel);
    int once = copy->Play(-1);
    Render(kToneFrames * 2);
    EXPECT_FALSE(copy->IsPlaying(once)) << "the copy no longer loops";

    // Looping is switched on through `loop` but heard through `copy`, which wraps between frames
    // 100 and 2000.
    loop->ChangeLoop(1, 100, 2000);
    EXPECT_EQ(loop->GetLoopEnd(), 2000);
    int again = copy->Play(-1);
    Render(kToneFrames * 2);
    EXPECT_TRUE(copy->IsPlaying(again));
    loop->Release();
    copy->Release();
}

TEST_F(SoundMgrTest, StaleChannelLeavesTheNextSoundAlone)
{
    SoundMgr* mgr = Start();
    CSound* shot = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav"));
    CSound* beep = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\beep.wav", 0, 1));
    int old = shot->Play(-1);
    Render(kToneFrames * 2);  // the shot ends and its channel is free again
    ASSERT_FALSE(shot->IsPlaying(old));
    // The new sound may be given the channel the shot has just left, which is what makes the old
    // number stale.
    int current = beep->Play(-1);
    ASSERT_GE(current, 0);
    // These calls must see that the channel is no longer the shot's. If they got through, the beep
    // would be stopped or silenced and the loudness check below would fail.
    shot->Stop(old);
    shot->SetVolume(old, 0);
    shot->SetFrequency(old, 1000);
    EXPECT_FALSE(shot->IsPlaying(old));
    EXPECT_TRUE(beep->IsPlaying(current));
    EXPECT_GT(Render(kRate / 20), 3000.0);
    shot->Release();
    beep->Release();
}

TEST_F(SoundMgrTest, SwitchesGateEffectsAndStreams)
{
    SoundMgr* mgr = Start();
    // Kind 1 makes the sound usable with a position.
    CSound* sound = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\beep.wav", 1));
    CStreaming* music = mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\music.wav", -1));
    ASSERT_TRUE(sound && music);

    mgr->EnableSE(false);
    // With effects off, both ways of playing return -1 and no channel is taken.
    EXPECT_EQ(sound->Play(-1), -1);
    EXPECT_EQ(sound->Play3D(-1, CVector3(1, 0, 1)), -1);
    EXPECT_LT(Render(kRate / 20), 10.0);  // dither only
    mgr->EnableSE(true);
    int channel = sound->Play3D(-1, CVector3(0, 0, 1));
    EXPECT_GE(channel, 0);
    sound->SetPosition(channel, CVector3(0, 0, 2));
    EXPECT_TRUE(sound->IsPlaying(channel));

    ASSERT_TRUE(music->Play());
    EXPECT_TRUE(music->IsPlaying());
    mgr->EnableStreaming(false);
    EXPECT_FALSE(music->IsPlaying()) << "turning streams off stops them";
    // While streams are off, Play refuses with false; it works again once they are switched on.
    EXPECT_FALSE(music->Play());
    mgr->EnableStreaming(true);
    EXPECT_TRUE(music->Play());
    mgr->StopAll();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(sound->IsPlaying(channel));
    sound->Release();
    music->Release();
}

TEST_F(SoundMgrTest, EveryStreamRequestPlays)
{
    SoundMgr* mgr = Start();
    // Unlike samples, streams are not shared by name: each request opens its own, so releasing the
    // first must leave the second playable.
    CStreaming* first = mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\music.wav", 0));
    CStreaming* second = mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\music.wav", 0));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->HasStream());
    EXPECT_TRUE(second->HasStream());
    // The file holds 44100 / 5 = 8820 frames, so the last one is 8819.
    EXPECT_EQ(second->GetLoopEnd(), kRate / 5 - 1);
    first->Release();
    ASSERT_TRUE(second->Play());
    EXPECT_GT(Render(kRate / 10), 3000.0);
    EXPECT_TRUE(second->IsPlaying());
    // With the 4410 frames rendered above this makes 13230, well past the 8820 the file holds.
    Render(kRate / 5);
    EXPECT_FALSE(second->IsPlaying()) << "loop count 0 plays once";
    second->Release();
    EXPECT_EQ(CountLog("ストリーミングデータ解放(Data\\BGM\\music.wav)"), 2);
}

// A damaged file may claim a length past the loop points' range: the loop end stays at the
// largest one, so the music still loops at the end of what is there.
TEST_F(SoundMgrTest, ClaimedStreamLengthPastTheRangeLoopsAtTheEnd)
{
    std::vector<std::uint8_t> ogg = EncodeWithFfmpeg(MakeToneWav(kRate, 1, kRate / 10), "ogg");
    if (ogg.empty())
        GTEST_SKIP() << "ffmpeg tool not installed";
    // The position in the last Ogg page gives the stream's length. 2^40 frames do not fit the
    // 32-bit loop points, so the end has to be limited to the largest value.
    SetLastOggGranule(ogg, std::uint64_t{1} << 40);
    WriteFileBytes((folder / "Data/BGM/long.ogg").string(), ogg);
    SoundMgr* mgr = Start();
    CStreaming* music = mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\long.ogg", -1));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetLoopEnd(), INT32_MAX);
    ASSERT_TRUE(music->Play());
    // Half a second is five times the audio really there. Playback must wrap where the data ends,
    // because the claimed loop end is never reached.
    Render(kRate / 2);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GT(Render(kRate / 10), 3000.0);
    music->Release();
}

TEST_F(SoundMgrTest, MissingAndRefusedFilesGiveNull)
{
    SoundMgr* mgr = Start();
    // Opening a FIFO for reading normally blocks until a writer appears, so the file must be
    // refused without waiting on it.
    ASSERT_EQ(::mkfifo((folder / "Data/SOUND/pipe.wav").c_str(), 0600), 0);
    fs::create_directories(folder / "Data/SOUND/folder.wav");
    // These files open but are not valid sounds, which separates the "Unknown file format" path
    // from the "File not found" path.
    std::vector<std::uint8_t> junk(1000, 0x5A);
    WriteFileBytes((folder / "Data/SOUND/junk.wav").string(), junk);
    WriteFileBytes((folder / "Data/BGM/junk.wav").string(), junk);

    // A missing file, a pipe, a folder, a path that leaves the program folder and an absolute path
    // all have to end in null.
    for (const char* name : {"Data\\SOUND\\none.wav", "Data\\SOUND\\pipe.wav", "Data\\SOUND\\folder.wav",
                             "..\\outside.wav", "/etc/passwd"})
        EXPECT_EQ(mgr->CreateSound(MakeSoundDesc(name)), nullptr) << name;
    EXPECT_EQ(CountLog("LoadSoundData FSOUND_Sample_Load エラー(Data\\SOUND\\none.wav)(File not found)"), 1);
    EXPECT_EQ(mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\junk.wav")), nullptr);
    EXPECT_EQ(CountLog("LoadSoundData FSOUND_Sample_Load エラー(Data\\SOUND\\junk.wav)(Unknown file format)"), 1);
    EXPECT_EQ(CountLog("○ CreateSound(Data\\SOUND\\junk.wav) エラー\n"), 1);
    for (const char* name : {"Data\\BGM\\none.wav", "Data\\SOUND\\pipe.wav", "Data\\SOUND\\folder.wav"})
        EXPECT_EQ(mgr->CreateStreaming(MakeStreamDesc(name, 0)), nullptr) << name;
    EXPECT_EQ(CountLog("○ CreateStreaming(Data\\BGM\\none.wav) エラー\n"), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.starts_with("CStreaming::Create"); }),
              0)
        << "a file that cannot be opened fails without a line of its own";
    EXPECT_EQ(mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\junk.wav", 0)), nullptr);
    // This file can be opened, so the stream logs its own line with the reason, in contrast to the
    // names above.
    EXPECT_EQ(CountLog("CStreaming::Create FSOUND_Stream_OpenFile エラー(Data\\BGM\\junk.wav)(Unknown file format)"), 1);
    // A failed creation must not leave a half-made object in either list.
    EXPECT_EQ(mgr->GetSounds().GetCount(), 0);
    EXPECT_EQ(mgr->GetStreams().GetCount(), 0);
}

// A sample is decoded as its file is read, so its file may be larger than the decoded sound
// (wide samples, more channels than it keeps): a file past the music file cap loads whole. The
// files are sparse: silence that takes no disk.
TEST_F(SoundMgrTest, SampleFilesLargerThanTheirSoundLoad)
{
    SoundMgr* mgr = Start();
    struct Case {
        const char* what;
        int rate, channels, bits, format, kind;
        // In the first case 17,280,000 frames x 8 channels x 4 bytes make 552,960,000 bytes of
        // sample data.
        std::int64_t frames;
    } cases[] = {
        {"7.1 32-bit float at 48 kHz, 6 minutes (553 MB), 3D", 48000, 8, 32, kWavFloat, 1, 48000LL * 360},
        {"24-bit stereo at 48 kHz, a second", 48000, 2, 24, kWavPcm, 0, 48000},
    };
    const fs::path path = folder / "Data/SOUND/long.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> header = MakeWavHeader(c.rate, c.channels, c.frames, c.bits, c.format);
        ASSERT_TRUE(WriteFileBytes(path.string(), header));
        // Extends the file to the size its header claims; the added part reads as zeros.
        fs::resize_file(path, header.size() + std::uintmax_t(c.frames) * c.channels * (c.bits / 8));
        // Loaded as unique, so each case decodes the file just written and cannot share an earlier
        // sample of the same name.
        CSound* sound = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\long.wav", c.kind, 0, 1));
        ASSERT_NE(sound, nullptr);
        // The length counts frames, not bytes or single values, so it matches the header whatever
        // the sample width or channel count.
        EXPECT_EQ(std::int64_t(mgr->GetDevice()->SampleGetLength(sound->GetSample()->handle)), c.frames);
        sound->Release();
    }
}

// Music of `seconds` at `rate` on two channels of `bits`-bit samples: a second of tone, then
// silence (a hole in the file, which takes no disk).
void WriteLongMusic(const fs::path& path, int rate, int bits, std::int64_t seconds)
{
    const std::int64_t frames = rate * seconds;
    std::vector<std::uint8_t> wav = MakeWavHeader(rate, 2, frames, bits);
    // Half of full scale: 16383.5 for 16-bit samples, from a largest value of 32767.
    const double peak = 0.5 * ((1 << (bits - 1)) - 1);
    for (int i = 0; i < rate; ++i) {
        const auto s = static_cast<std::int32_t>(std::lround(peak * std::sin(2.0 * M_PI * 440.0 * i / rate)));
        for (int c = 0; c < 2; ++c)
            PutLe(wav, static_cast<std::uint32_t>(s), bits / 8);
    }
    // An empty WAV header gives the size of the header alone. The frame count is widened before
    // multiplying so that large files do not overflow.
    const std::uintmax_t size = MakeWavHeader(rate, 2, 0, bits).size() + std::uintmax_t(frames) * 2 * (bits / 8);
    ASSERT_TRUE(WriteFileBytes(path.string(), wav));
    fs::resize_file(path, size);
}

// Music plays from its file as it goes, whatever the file's length: an hour of CD-quality WAV
// and a quarter of an hour of 96 kHz 24-bit WAV are longer than any file read whole.
TEST_F(SoundMgrTest, LongMusicPlaysFromItsFile)
{
    SoundMgr* mgr = Start();
    struct Case {
        const char* what;
        int rate, bits;
        // The second case sits right at the boundary: 3044 s x 176,400 bytes = 536,961,600, just
        // above 512 MiB (536,870,912), while 3043 s would stay below it.
        std::int64_t seconds;
    } cases[] = {
        {"seven minutes at 44.1 kHz, 16-bit (74 MB)", 44100, 16, 7 * 60},
        {"the first second past 512 MiB at 44.1 kHz, 16-bit", 44100, 16, 3044},
        {"an hour at 44.1 kHz, 16-bit (635 MB)", 44100, 16, 60 * 60},
        {"sixteen minutes at 96 kHz, 24-bit (553 MB)", 96000, 24, 16 * 60},
    };
    const fs::path path = folder / "Data/BGM/long.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLongMusic(path, c.rate, c.bits, c.seconds);
        CStreaming* music = mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\long.wav", -1));
        ASSERT_NE(music, nullptr);
        // For the hour-long file this is 44100 x 3600 - 1 = 158,759,999, which still fits a 32-bit
        // loop point.
        EXPECT_EQ(music->GetLoopEnd(), c.rate * c.seconds - 1) << "loops at its last sample";
        ASSERT_TRUE(music->Play());
        // The tenth of a second rendered lies within the opening second of tone; the rest of the
        // file is silent.
        EXPECT_GT(Render(kRate / 10), 3000.0);
        EXPECT_TRUE(music->IsPlaying());
        // Released before the next case overwrites the same file.
        music->Release();
    }
}

TEST_F(SoundMgrTest, ShutdownFreesHandlesBeforeTheDeviceCloses)
{
    SoundMgr* mgr = Start();
    CSound* sound = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav", 0, 1));
    CSound* copy = mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav"));
    CStreaming* music = mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\music.wav", -1));
    sound->AddRef();  // a holder that outlives the manager
    int channel = sound->Play(-1);
    music->Play();

    // Frees samples and streams but leaves the sound objects alive, so the pointers can still be
    // questioned below.
    mgr->Destroy();
    EXPECT_FALSE(mgr->IsSoundReady());
    EXPECT_EQ(sound->GetSample(), nullptr);
    EXPECT_EQ(copy->GetSample(), nullptr);
    EXPECT_FALSE(music->HasStream());
    // Two sounds shared this sample, and it must be freed once, not once for each.
    EXPECT_EQ(CountLog("WAVEデータ解放(Data\\SOUND\\shot.wav)"), 1);
    auto freed = std::find(log.begin(), log.end(), "WAVEデータ解放(Data\\SOUND\\shot.wav)");
    auto destroyed = std::find(log.begin(), log.end(),
                               "\n============================================== Destroy SoundMgr");
    // The heading must come before the line that reports the freed sample. A missing freed line
    // would give the end iterator and pass here, which is why its count is checked first.
    EXPECT_LT(destroyed, freed);
    // Dead objects do nothing.
    EXPECT_EQ(sound->Play(-1), -1);
    EXPECT_EQ(sound->Stop(channel), 0);
    EXPECT_FALSE(sound->IsPlaying(channel));
    EXPECT_FALSE(music->Play());
    EXPECT_FALSE(music->IsPlaying());

    // The list's reference goes and `sound` drops from 2 to 1. `copy` and `music` had only the
    // list's reference, so their pointers must not be used after this.
    context.Release();  // releases what the lists hold; `sound` keeps one reference
    EXPECT_EQ(sound->GetRefCount(), 1);
    EXPECT_EQ(sound->GetOwner(), nullptr);
    EXPECT_EQ(sound->Release(), 0);
}

TEST(SoundContext, NoDeviceRunsSilent)
{
    std::vector<std::string> log;
    DebugLog.SetSink([&](const std::string& line) { log.push_back(line); });
    // A device name that does not exist makes opening the output fail, which must not make
    // Initialize fail.
    CAudioDevice::SetDefaultOptions({.loopback = false, .deviceName = "no such sound device"});
    {
        CY3DSoundContext context;
        EXPECT_TRUE(context.Initialize(kGameSettings));
        EXPECT_EQ(context.GetReserved(), 0);
        SoundMgr* mgr = context.GetSoundMgr();
        ASSERT_NE(mgr, nullptr);
        // The manager exists but is not ready, so the game can go on calling it without checking
        // for a device.
        EXPECT_FALSE(mgr->IsSoundReady());
        EXPECT_FALSE(mgr->IsEffectsEnabled());
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "FSOUND_Init Failed. Error!! (Error initializing output device.)\n"),
                  log.end());
        EXPECT_EQ(mgr->CreateSound(MakeSoundDesc("Data\\SOUND\\shot.wav")), nullptr);
        EXPECT_EQ(mgr->CreateStreaming(MakeStreamDesc("Data\\BGM\\music.wav", 0)), nullptr);
        // With no device behind them, these calls only have to return without harm.
        mgr->Update();
        mgr->StopAll();
        mgr->SetListener({}, {}, CVector3(0, 0, 1), CVector3(0, 1, 0));
        mgr->EnableStreaming(false);
        EXPECT_TRUE(context.Release());
        EXPECT_EQ(context.GetSoundMgr(), nullptr);
        // A repeated release succeeds as well, although the manager is already gone.
        EXPECT_TRUE(context.Release());
    }
    // Options and sink are global and are put back for later tests. The inner scope has ended the
    // context by now, so nothing of it still writes to `log`.
    CAudioDevice::SetDefaultOptions({});
    DebugLog.SetSink(nullptr);
}

TEST(SoundContext, ReleaseBeforeInitializeOnlyLogs)
{
    std::vector<std::string> log;
    DebugLog.SetSink([&](const std::string& line) { log.push_back(line); });
    CY3DSoundContext context;
    EXPECT_EQ(context.OnMessage(nullptr, 0x10, 0, 0), 0);
    EXPECT_TRUE(context.IsSoundContext());
    EXPECT_TRUE(context.Release());
    // The whole log is compared: with no manager made, a release writes these two lines and
    // nothing about sounds.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "\n============================================== Destroy SoundContext",
                       "\nCY3DSoundContext::Release サウンドデバイス解放完了\n"}));
    DebugLog.SetSink(nullptr);
}

TEST(SoundErrorText, CoversTheCodes)
{
    EXPECT_STREQ(SOUND_GetErrorText(0), "No errors");
    EXPECT_STREQ(SOUND_GetErrorText(12), "Not enough memory ");
    EXPECT_STREQ(SOUND_GetErrorText(18), "Required Mediaplayer codec is not installed");
    // Numbers outside the known codes, above or below, share one fallback text, so a caller needs
    // no range check.
    EXPECT_STREQ(SOUND_GetErrorText(19), "Unknown error");
    EXPECT_STREQ(SOUND_GetErrorText(-1), "Unknown error");
}

} // namespace
