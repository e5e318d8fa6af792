// Voice chat's parts on their own: its packets, the voice client's choice of what to send,
// the per-talker stream of what arrives, and the host's forwarding.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "VoiceFakes.h"
#include "engine/core/DebugLog.h"
#include "game/net/VoiceJitterBuffer.h"
#include "game/net/VoicePackets.h"
#include "game/net/YPVoiceClient.h"
#include "game/net/YPVoiceServer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/RecordingTransport.h"
#include "platform/voice/VoiceCodec.h"

namespace {

using namespace voicetest;
using platform::voice::kCodedLimit;

// Exercises each part of voice chat alone, without a network. Packets go through EncodeVoicePacket
// and DecodeVoicePacket; LoneClient feeds microphone samples to a CYPVoiceClient and keeps what it
// sends; CVoiceJitterBuffer is filled with Put and emptied with Next; and CYPVoiceServer forwards
// into a RecordingTransport under a clock the test moves. Where sound is measured, the coded bytes
// come from the real encoder. Where only their passage matters, a plain byte pattern takes their
// place.
std::vector<uint8_t> Coded(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(VoicePackets, RoundTripAndRefusals) {
    VoicePacket packet;
    packet.flags = kVoiceLastFrame;
    packet.sequence = 0xBEEF;
    packet.talker = 0x01020304;
    packet.targets = {0, 7};
    packet.coded = Coded(3);
    const std::vector<uint8_t> bytes = EncodeVoicePacket(packet);
    // The layout, low byte first: kind (byte 0), flags (1), sequence (2 to 3), talker (4 to 7),
    // target count (8), four bytes for each target (9 to 16), coded length (17 to 18), then the
    // coded bytes. Coded(3) gives 1, 8 and 15. The damaged packets further down are made by
    // editing at these offsets.
    const std::vector<uint8_t> expected = {1, 1, 0xEF, 0xBE, 4, 3, 2, 1, 2, 0, 0, 0, 0, 7, 0, 0, 0, 3, 0, 1, 8, 15};
    EXPECT_EQ(bytes, expected);
    const auto back = DecodeVoicePacket(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sequence, 0xBEEF);
    EXPECT_EQ(back->talker, 0x01020304u);
    EXPECT_EQ(back->targets, packet.targets);
    EXPECT_EQ(back->coded, packet.coded);

    // Packets the encoder refuses to write.
    auto change = [&](auto edit) {
        // Each edit works on its own copy of a valid packet, so a refusal can only come from that
        // edit.
        VoicePacket p = packet;
        edit(p);
        return EncodeVoicePacket(p);
    };
    EXPECT_TRUE(change([](VoicePacket& p) { p.targets.clear(); }).empty()) << "a talker's packet names a target";
    EXPECT_TRUE(change([](VoicePacket& p) { p.targets.assign(kVoiceTargetLimit + 1, 3); }).empty());
    EXPECT_TRUE(change([](VoicePacket& p) { p.kind = VoicePacketKind::Forwarded; }).empty()) << "forwarded: no targets";
    EXPECT_TRUE(change([](VoicePacket& p) { p.coded.clear(); }).empty());
    EXPECT_TRUE(change([](VoicePacket& p) { p.coded = Coded(kCodedLimit + 1); }).empty());
    // The limit itself is allowed; only one byte more is refused.
    EXPECT_FALSE(change([](VoicePacket& p) { p.coded = Coded(kCodedLimit); }).empty());

    // Bytes the decoder refuses.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> kind = bytes, count = bytes, length = bytes, zeroLength = bytes;
    kind[0] = 3;
    count[8] = 3;   // claims a third target
    length[17] = 4;  // claims a byte more than follows
    zeroLength[17] = 0;
    std::vector<uint8_t> noTargets = bytes;
    // Removes both four-byte ids, which moves the coded length to byte 9. With the count also 0
    // the packet is consistent in itself and is refused only because a talker must name a target.
    noTargets.erase(noTargets.begin() + 9, noTargets.begin() + 17);
    noTargets[8] = 0;
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9)},
        {"one byte short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"unknown kind", kind},
        {"target count beyond the bytes", count},
        {"coded length beyond the bytes", length},
        {"nothing coded", zeroLength},
        {"a talker's packet with no target", noTargets},
    };
    for (const Case& c : cases) EXPECT_FALSE(DecodeVoicePacket(c.bytes.data(), c.bytes.size())) << c.name;

    // Packets that decode to their fields: bytes after the coded frame and flags nobody reads
    // change nothing.
    auto longest = packet;
    longest.targets.assign(kVoiceTargetLimit, 7);
    longest.coded = Coded(kCodedLimit);
    auto forwarded = packet;
    forwarded.kind = VoicePacketKind::Forwarded;
    forwarded.targets.clear();
    auto unusedFlags = packet;
    // Sets each flag bit except the lowest, which is kVoiceLastFrame. The decoder must hand the
    // value back unchanged.
    unusedFlags.flags = 0xFE;
    struct Ordinary {
        const char* name;
        VoicePacket packet;
        size_t extra;
    };
    const Ordinary ordinary[] = {
        {"one byte longer", packet, 1},
        {"the largest fields, one byte longer", longest, 1},
        {"forwarded, a hundred bytes longer", forwarded, 100},
        {"flags nobody reads", unusedFlags, 0},
    };
    for (const Ordinary& c : ordinary) {
        std::vector<uint8_t> sent = EncodeVoicePacket(c.packet);
        ASSERT_FALSE(sent.empty()) << c.name;
        // The padding shows that the coded frame ends where its length field says and not where
        // the packet ends.
        sent.resize(sent.size() + c.extra, 0xA5);
        const auto got = DecodeVoicePacket(sent.data(), sent.size());
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->kind, c.packet.kind) << c.name;
        EXPECT_EQ(got->flags, c.packet.flags) << c.name;
        EXPECT_EQ(got->sequence, c.packet.sequence) << c.name;
        EXPECT_EQ(got->targets, c.packet.targets) << c.name;
        EXPECT_EQ(got->coded, c.packet.coded) << c.name;
    }
}

// A voice client whose packets are kept instead of sent.
struct LoneClient {
    // Init must come before JoinSession, which fails on a client without it. Each packet is
    // decoded as it is sent and stored with the number of the Feed call that produced it, so
    // sent[i] and sentAt[i] belong together. The callback holds this, so a LoneClient must stay
    // where it was built.
    LoneClient() {
        client.Init([this](const uint8_t* data, size_t size) {
            sent.push_back(*DecodeVoicePacket(data, size));
            sentAt.push_back(frame);
            return true;
        }, devices.Factory());
        client.JoinSession();
    }
    // One push and one Update for each call. The numbers in sentAt match frames of sound only when
    // the caller passes exactly one frame at a time.
    void Feed(const std::vector<int16_t>& samples) {
        devices.mic->Push(samples);
        client.Update();
        ++frame;
    }
    // Declared before the client, so the fake devices are destroyed after it.
    Devices devices;
    CYPVoiceClient client;
    std::vector<VoicePacket> sent;
    std::vector<size_t> sentAt;
    size_t frame = 0;
};

TEST(VoiceClient, SendsOnlySpeechAndItsHangover) {
    // The fixed seed gives the same hiss on each run, so the exact comparison of sent frames can
    // be repeated.
    std::mt19937 random(5);
    std::normal_distribution<double> hiss(0.0, 30.0);  // about -60 dB of full scale
    auto silence = [](size_t) { return std::vector<int16_t>(kFrameSamples, 0); };
    auto noise = [&](size_t) {
        std::vector<int16_t> frame(kFrameSamples);
        for (int16_t& s : frame) s = static_cast<int16_t>(hiss(random));
        return frame;
    };
    struct Case {
        const char* name;
        bool tone;
        bool noisy;
    } cases[] = {{"silence", false, false}, {"hiss", false, true}, {"tone after silence", true, false}, {"tone in hiss", true, true}};
    for (const Case& c : cases) {
        // A new client for each case, so no background level, hangover or sequence number carries
        // over.
        LoneClient lone;
        for (size_t i = 0; i < 150; ++i) {
            std::vector<int16_t> frame = c.noisy ? noise(i) : silence(i);
            if (c.tone && i >= 50 && i < 75) {
                const std::vector<int16_t> tone = ToneFrame(440.0, i);
                // The tone is added to the background rather than replacing it, so the last case
                // has speech on top of hiss.
                for (size_t k = 0; k < kFrameSamples; ++k) frame[k] = static_cast<int16_t>(frame[k] + tone[k]);
            }
            lone.Feed(frame);
        }
        std::vector<size_t> expected;
        if (c.tone) {
            // Frames 50 to 74 hold the tone and the hangover follows directly. The list must match
            // exactly, so the first tone frame goes out in the same update that recorded it and
            // nothing is sent before it.
            for (size_t i = 50; i < 75 + CVoiceActivity::kHangoverFrames; ++i) expected.push_back(i);
        }
        EXPECT_EQ(lone.sentAt, expected) << c.name;
        for (size_t i = 0; i < lone.sent.size(); ++i) {
            // The sequence counts packets sent, not frames recorded: the tone's first packet has
            // number 0 although it was frame 50.
            EXPECT_EQ(lone.sent[i].sequence, i) << c.name;
            EXPECT_EQ(lone.sent[i].targets, std::vector<uint32_t>{0}) << c.name << ": every player after joining";
            // Only the final packet of the hangover carries the last-frame flag, which tells the
            // listener that silence follows and not loss.
            EXPECT_EQ((lone.sent[i].flags & kVoiceLastFrame) != 0, i + 1 == lone.sent.size()) << c.name;
        }
    }
}

TEST(VoiceClient, MicrophoneSamplesNeedNotComeInWholeFrames) {
    LoneClient lone;
    std::vector<int16_t> tone;
    for (size_t i = 0; i < 10; ++i) {
        const std::vector<int16_t> frame = ToneFrame(440.0, i);
        tone.insert(tone.end(), frame.begin(), frame.end());
    }
    // 16.7 ms of recording an update (a 60 Hz frame), as the sound card gives it.
    for (size_t at = 0; at < tone.size(); at += 267) {
        // 267 samples in 16.7 ms is 16,000 a second, so a 20 ms frame holds 320. The ten frames
        // make 3200 samples, pushed as eleven lots of 267 and a last one of 263.
        const size_t n = std::min<size_t>(267, tone.size() - at);
        lone.Feed(std::vector<int16_t>(tone.begin() + static_cast<ptrdiff_t>(at), tone.begin() + static_cast<ptrdiff_t>(at + n)));
    }
    // Twelve updates give ten packets, so the client has to carry leftover samples from one Update
    // to the next and lose none.
    EXPECT_EQ(lone.sent.size(), 10u);
}

// One frame of a microphone: a tone at levelDb of full scale (rms) over hiss at hissDb (none
// below -99), continuing the phase of frame number index.
std::vector<int16_t> MicFrame(double levelDb, double hissDb, size_t index, std::mt19937& random) {
    // A sine's peak is the square root of 2 times its rms, hence the last factor. A level of -20
    // dB gives 0.1 x 32768 x 1.414, about 4634.
    const double amplitude = levelDb < -99.0 ? 0.0 : std::pow(10.0, levelDb / 20.0) * 32768.0 * std::sqrt(2.0);
    // The deviation of the noise is already its rms, so it needs no such factor: -60 dB gives
    // about 33.
    std::normal_distribution<double> hiss(0.0, hissDb < -99.0 ? 0.0 : std::pow(10.0, hissDb / 20.0) * 32768.0);
    std::vector<int16_t> frame(kFrameSamples);
    for (size_t i = 0; i < kFrameSamples; ++i) {
        // Time is counted from frame 0, so the wave runs on across frame borders without a jump.
        const double t = static_cast<double>(index * kFrameSamples + i) / platform::voice::kSampleRate;
        frame[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * t) + hiss(random)));
    }
    return frame;
}

// A talker who speaks without pause: syllables of 10 frames at peakDb, 4 frames between them
// dipDb lower.
double TalkLevel(double peakDb, double dipDb, size_t frame) {
    // With a peak of -12 and a dip of 12, frames 0 to 9 are at -12 dB, frames 10 to 13 at -24 dB,
    // and frame 14 starts the next syllable.
    return frame % 14 < 10 ? peakDb : peakDb - dipDb;
}

TEST(VoiceClient, LongTalkIsSentWholeAndSilenceIsNot) {
    // Lies below the -99 limit in MicFrame, so it gives no tone or no hiss at all, not a very
    // faint one.
    constexpr double kNone = -100.0;
    struct Case {
        const char* name;
        double hissDb;   // the microphone's background all along
        double peakDb;   // the talk from 1 s on, or kNone
        double dipDb;
        size_t frames;   // of talk
        size_t sent;     // frames sent (the talk and its hangover), or the most sent for a hum
    } cases[] = {
        {"15 s of talk, 12 dB dips", kNone, -12.0, 12.0, 750, 750 + CVoiceActivity::kHangoverFrames},
        {"15 s of talk, 12 dB dips, over hiss", -60.0, -20.0, 12.0, 750, 750 + CVoiceActivity::kHangoverFrames},
        {"15 s of a quiet talker, 12 dB dips, over hiss", -75.0, -40.0, 12.0, 750, 750 + CVoiceActivity::kHangoverFrames},
        {"15 s of talk, 6 dB dips", kNone, -20.0, 6.0, 750, 750 + CVoiceActivity::kHangoverFrames},
        {"silence", kNone, kNone, 0.0, 750, 0},
        {"hiss", -60.0, kNone, 0.0, 750, 0},
        {"hiss just under the quietest speech", -57.0, kNone, 0.0, 750, 0},
        // A hum that starts and stays: sent until it has become background, then no more.
        {"a steady hum", -75.0, -30.0, 0.0, 750, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(3);
        LoneClient lone;
        // One second (50 frames) of background comes before the talk and one after it, so the
        // client first hears the room and the hangover has time to run out.
        for (size_t i = 0; i < 50 + c.frames + 50; ++i) {
            const bool talking = i >= 50 && i < 50 + c.frames;
            lone.Feed(MicFrame(talking ? TalkLevel(c.peakDb, c.dipDb, i - 50) : kNone, c.hissDb, i, random));
        }
        // A dip above 0 marks the talk cases, which must match frame for frame. The others have
        // only an upper bound: 0 for silence and hiss, and 400 frames, or 8 s, for the hum.
        if (c.dipDb > 0.0) {
            std::vector<size_t> expected;
            // The dips must not open gaps. The 750 frames end inside a syllable (749 % 14 is 7),
            // so the hangover is counted from the last frame of talk.
            for (size_t i = 50; i < 50 + c.sent; ++i) expected.push_back(i);
            EXPECT_EQ(lone.sentAt, expected);
        } else {
            EXPECT_LE(lone.sent.size(), c.sent);
        }
    }
}

TEST(VoiceClient, QuietMicrophoneIsLiftedByTheRecordVolume) {
    constexpr double kNone = -100.0;
    // 248 frames, the last of them the tenth frame of a syllable (247 % 14 is 9). Ending in a dip
    // could shift where the hangover starts and so the number expected.
    constexpr size_t kTalk = 14 * 17 + 10;  // 5 s, ending on a syllable
    constexpr size_t kSent = kTalk + CVoiceActivity::kHangoverFrames;
    // Two cases sit 1 dB on either side of what the gain can reach. A peak of kQuietDb -
    // kMaxGainDb + 1 becomes kQuietDb + 1 at full gain and counts as speech, while the same sum
    // with - 1 ends 1 dB short and is not sent.
    struct Case {
        const char* name;
        double hissDb;
        double peakDb;  // of the talk, with 12 dB dips
        size_t sent;    // frames sent, the hangover included
        double heardDb; // the loudest frame the listeners decode
    } cases[] = {
        {"a quiet microphone", -85.0, -56.0, kSent, CVoiceActivity::kTargetDb},
        {"a microphone just at the level lifted to", -85.0, CVoiceActivity::kTargetDb, kSent,
         CVoiceActivity::kTargetDb},
        {"an ordinary microphone, left as it is", -70.0, -12.0, kSent, -12.0},
        {"the quietest lifted into speech", kNone, CVoiceActivity::kQuietDb - CVoiceActivity::kMaxGainDb + 1.0,
         kSent, CVoiceActivity::kQuietDb + 1.0},
        // Not lifted to speech: below what the record volume reaches, or no speech at all.
        {"quieter than the record volume reaches", kNone, CVoiceActivity::kQuietDb - CVoiceActivity::kMaxGainDb - 1.0, 0, kNone},
        {"silence", kNone, kNone, 0, kNone},
        {"hiss alone", -57.0, kNone, 0, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(4);
        LoneClient lone;
        for (size_t i = 0; i < 50 + kTalk + 50; ++i) {
            const bool talking = i >= 50 && i < 50 + kTalk;
            lone.Feed(MicFrame(talking ? TalkLevel(c.peakDb, 12.0, i - 50) : kNone, c.hissDb, i, random));
        }
        EXPECT_EQ(lone.sent.size(), c.sent);
        // For the cases that send nothing the count above was the whole check, and front() needs
        // at least one packet.
        if (lone.sent.empty()) continue;
        // The first syllable is sent from its first frame, even when the microphone has to be
        // lifted to be heard.
        EXPECT_EQ(lone.sentAt.front(), 50u);
        // One decoder takes the packets in order, as a listener's would.
        platform::voice::VoiceDecoder decoder;
        double loudest = -100.0;
        for (const VoicePacket& packet : lone.sent) {
            int16_t frame[kFrameSamples];
            decoder.Decode(packet.coded.data(), packet.coded.size(), frame);
            // The loudest frame is compared, since the dips and the hangover are quieter by
            // design.
            loudest = std::max(loudest, CVoiceActivity::Level(frame, kFrameSamples));
        }
        // Coding changes the level a little, so 1.5 dB either way is allowed.
        EXPECT_NEAR(loudest, c.heardDb, 1.5);
    }
}

TEST(VoiceClient, TargetsAndFailures) {
    LoneClient lone;
    const uint32_t two[] = {4, 9};
    EXPECT_TRUE(lone.client.ChangeTarget(2, two));
    // Speech in the very first frame is sent at once, so one Feed is enough to see the targets.
    lone.Feed(ToneFrame(440.0, 0));
    ASSERT_EQ(lone.sent.size(), 1u);
    EXPECT_EQ(lone.sent[0].targets, (std::vector<uint32_t>{4, 9})) << "the ids as given";
    EXPECT_TRUE(lone.client.ChangeTarget(0, nullptr));
    // The tone goes on for 19 more frames, so it is the empty target list that keeps the count at
    // 1 and not silence.
    for (size_t i = 1; i < 20; ++i) lone.Feed(ToneFrame(440.0, i));
    EXPECT_EQ(lone.sent.size(), 1u) << "no target: nothing is sent";

    // Holds one id more than the limit allows, so the same array serves for the largest accepted
    // list and the first refused one.
    uint32_t many[kVoiceTargetLimit + 1] = {};
    for (uint32_t i = 0; i <= kVoiceTargetLimit; ++i) many[i] = 100 + i;
    EXPECT_TRUE(lone.client.ChangeTarget(static_cast<int32_t>(kVoiceTargetLimit), many)) << "every player of a full session";
    EXPECT_FALSE(lone.client.ChangeTarget(static_cast<int32_t>(kVoiceTargetLimit + 1), many));
    EXPECT_FALSE(lone.client.ChangeTarget(-1, two));
    // A null pointer is accepted only with a count of 0, as above; with a count of 1 it is a bad
    // target.
    EXPECT_FALSE(lone.client.ChangeTarget(1, nullptr));
    EXPECT_EQ(lone.client.GetLastResult(), kVoiceBadTarget);
    // Ends the session and stops the microphone. After it, a second call and a change of target
    // both fail.
    EXPECT_TRUE(lone.client.ReaveSession());
    EXPECT_FALSE(lone.devices.mic->started);
    EXPECT_FALSE(lone.client.ReaveSession()) << "already left";
    EXPECT_FALSE(lone.client.ChangeTarget(2, two)) << "not connected";

    // Without Init, calls return false rather than touch devices that were never made.
    CYPVoiceClient bare;
    EXPECT_FALSE(bare.ChangeTarget(2, two)) << "no voice client yet";
    EXPECT_FALSE(bare.JoinSession());
    EXPECT_EQ(bare.GetLastResult(), kVoiceNotInitialised);

    struct Case {
        const char* name;
        bool mic, speaker;
        int32_t result;
    } cases[] = {{"no microphone", false, true, kVoiceRecordFailed}, {"no loudspeaker", true, false, kVoicePlaybackFailed}};
    for (const Case& c : cases) {
        Devices devices;
        devices.micWorks = c.mic;
        devices.speakerWorks = c.speaker;
        CYPVoiceClient client;
        // Init succeeds even with a broken device; the fault shows only when JoinSession starts
        // it.
        ASSERT_TRUE(client.Init([](const uint8_t*, size_t) { return true; }, devices.Factory()));
        EXPECT_FALSE(client.JoinSession()) << c.name;
        EXPECT_EQ(client.GetLastResult(), c.result) << c.name;
        // Matters most in the loudspeaker case, where the microphone itself works: a failed join
        // must not leave it recording.
        EXPECT_FALSE(devices.mic->started) << c.name << ": nothing left open";
        EXPECT_FALSE(client.IsConnected());
    }
    // Init's failures log their bare texts; the join's carry the result's text.
    std::vector<std::string> lines;
    // The sink writes to a local vector, so it has to be removed before the test ends; otherwise
    // later log lines would go to a destroyed object.
    DebugLog.SetSink([&lines](const std::string& line) { lines.push_back(line); });
    CYPVoiceClient noDevices;
    EXPECT_FALSE(noDevices.Init([](const uint8_t*, size_t) { return true; }, [] { return platform::voice::VoiceDevices{}; }));
    EXPECT_EQ(noDevices.GetLastResult(), kVoiceNoDevices);
    Devices working;
    CYPVoiceClient noUplink;
    EXPECT_FALSE(noUplink.Init({}, working.Factory()));
    EXPECT_EQ(noUplink.GetLastResult(), kVoiceNoTransport);
    // Init failed, so there is nothing to join. This call logs the third line.
    EXPECT_FALSE(noUplink.JoinSession());
    DebugLog.SetSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "CYPVoiceClient::Init CoCreateInstance エラー");
    EXPECT_EQ(lines[1], "CYPVoiceClient::Init Initialize エラー");
    // rfind from position 0 tests for a prefix. What follows the bracket is the result's text,
    // which is not compared.
    EXPECT_EQ(lines[2].rfind("DXPVOICECLIENT_JoinSession Connect エラー(", 0), 0u) << lines[2];
}

// Coded frames of a tone, numbered from 0.
std::vector<std::vector<uint8_t>> CodedTone(size_t frames) {
    // One encoder codes the whole run, so the frames form a continuous stream and an index serves
    // as an offset to the sequence number.
    platform::voice::VoiceEncoder encoder;
    std::vector<std::vector<uint8_t>> packets;
    for (size_t i = 0; i < frames; ++i) {
        uint8_t bytes[kCodedLimit];
        const std::vector<int16_t> frame = ToneFrame(440.0, i);
        packets.emplace_back(bytes, bytes + encoder.Encode(frame.data(), bytes, sizeof bytes));
    }
    return packets;
}

// Plays the buffer as a loudspeaker that has run dry asking once a frame would; the rms of each
// answer, -1 for none.
std::vector<double> Drain(CVoiceJitterBuffer& buffer, size_t asks) {
    std::vector<double> played;
    int16_t frame[kFrameSamples];
    // A queue of 0 is passed on each ask, meaning the loudspeaker has nothing left to play. As -1
    // marks no answer, counting values of 0 or more counts the frames played, quiet or rebuilt
    // ones included.
    for (size_t i = 0; i < asks; ++i) played.push_back(buffer.Next(frame, 0, kFrameSamples) ? Rms(frame) : -1.0);
    return played;
}

TEST(VoiceJitterBuffer, GathersReordersAndStops) {
    const auto coded = CodedTone(12);
    CVoiceJitterBuffer buffer;
    int16_t frame[kFrameSamples];
    EXPECT_FALSE(buffer.Next(frame, 0, kFrameSamples));
    // Arrivals out of order, one twice, from sequence 65534 on (it wraps).
    const uint16_t base = 65534;
    // Frames 0 and 1 get sequences 65534 and 65535, and frame 2 wraps to 0. The second copy of
    // frame 0 must not count as a third frame, or the buffer would start to play here.
    for (size_t i : {1u, 0u, 0u}) buffer.Put(static_cast<uint16_t>(base + i), false, coded[i].data(), coded[i].size());
    EXPECT_FALSE(buffer.Next(frame, 0, kFrameSamples)) << "still gathering";
    EXPECT_TRUE(buffer.IsActive());
    // Frame 4 is left out, and frame 6 carries the last-frame flag.
    for (size_t i : {2u, 3u, 5u, 6u}) buffer.Put(static_cast<uint16_t>(base + i), i == 6, coded[i].data(), coded[i].size());
    const std::vector<double> played = Drain(buffer, 9);
    // 0 to 6 play, 4 rebuilt from 5; after the last frame the stream stops.
    ASSERT_EQ(played.size(), 9u);
    for (size_t i = 0; i < 7; ++i) EXPECT_GT(played[i], 0.01) << i;
    EXPECT_EQ(played[7], -1.0);
    EXPECT_FALSE(buffer.IsActive());
    // Frame 4 turns up after the stream has ended. Accepting it would start a new stream with old
    // sound.
    buffer.Put(static_cast<uint16_t>(base + 4), false, coded[4].data(), coded[4].size());
    EXPECT_FALSE(buffer.IsActive()) << "a frame already played past is dropped";

    // A stream whose talker falls silent without a last frame is filled in a few frames, then stops.
    for (size_t i = 7; i < 10; ++i) buffer.Put(static_cast<uint16_t>(base + i), false, coded[i].data(), coded[i].size());
    const std::vector<double> tail = Drain(buffer, 10);
    // Three real frames, then made-up ones to the limit; the rest of the ten asks get no answer.
    EXPECT_EQ(std::count_if(tail.begin(), tail.end(), [](double v) { return v >= 0; }), 3 + CVoiceJitterBuffer::kConcealLimit);
    EXPECT_FALSE(buffer.IsActive());
}

TEST(VoiceJitterBuffer, FewFramesPlayAfterWaitingAndDamageIsHarmless) {
    const auto coded = CodedTone(2);
    CVoiceJitterBuffer buffer;
    buffer.Put(10, false, coded[0].data(), coded[0].size());
    // Only the last of the kDepth + 1 answers is checked: by then the buffer has stopped waiting
    // for companions that never came.
    const std::vector<double> played = Drain(buffer, CVoiceJitterBuffer::kDepth + 1);
    EXPECT_EQ(played.back() > 0, true) << "a lone frame plays once the wait is over";
    const std::vector<uint8_t> junk(40, 0xA5);
    // Puts 29 frames of bytes that no encoder made, then an empty frame with a null pointer.
    for (uint16_t s = 11; s < 40; ++s) buffer.Put(s, false, junk.data(), junk.size());
    buffer.Put(40, false, nullptr, 0);
    // Both -1 and an rms up to 1.0 are accepted. The point is that damaged frames are taken in and
    // played out without a crash.
    for (double v : Drain(buffer, 40)) EXPECT_LE(v, 1.0);
}

TEST(VoiceJitterBuffer, AfterAStallOnlyTheNewestFramesPlay) {
    const auto coded = CodedTone(43);
    CVoiceJitterBuffer buffer;
    // Three frames in a row are enough for playback to start on the first ask.
    for (uint16_t s = 0; s < 3; ++s) buffer.Put(s, false, coded[s].data(), coded[s].size());
    for (double v : Drain(buffer, 3)) EXPECT_GT(v, 0.0) << "playing";
    // Forty frames arrive at once after a hold-up; the last ends the stretch.
    for (uint16_t s = 3; s < 43; ++s) buffer.Put(s, s == 42, coded[s].data(), coded[s].size());
    // Sixty asks are more than the forty frames, so it is the buffer's capacity that limits the
    // count and not the number of asks.
    const std::vector<double> played = Drain(buffer, 60);
    EXPECT_EQ(static_cast<size_t>(std::count_if(played.begin(), played.end(), [](double v) { return v >= 0; })),
              static_cast<size_t>(CVoiceJitterBuffer::kCapacity));
}

// A forwarding server with four players who exist only as entries in the session. The server is
// declared after the transport and session it points to, so it is destroyed first. Its clock
// stands still unless a test changes now.
class VoiceServer : public testing::Test {
protected:
    // The ids start at 1 because 0 as a target means every player.
    static constexpr uint32_t kHost = 1, kA = 2, kB = 3, kC = 4;

    VoiceServer() {
        session.Init(lock);
        for (uint32_t id : {kHost, kA, kB, kC}) session.AddPlayer(id, "p");
        EXPECT_TRUE(server.Init(&transport, &session, [this] { return now; }));
        EXPECT_TRUE(server.CreateSession());
    }

    // The claimed id is what the sender writes as talker, which the server must not believe. A
    // forwarded packet has to be given no targets, or the encoder refuses it and returns no bytes.
    std::vector<uint8_t> Packet(std::vector<uint32_t> targets, uint32_t claimed = 0,
                                VoicePacketKind kind = VoicePacketKind::FromTalker) {
        VoicePacket packet;
        packet.kind = kind;
        packet.talker = claimed;
        packet.targets = std::move(targets);
        packet.coded = Coded(20);
        return EncodeVoicePacket(packet);
    }
    // Who got the packet, each seeing the sender as its talker.
    std::set<uint32_t> Forward(uint32_t from, const std::vector<uint8_t>& bytes) {
        // Receive forwards before it returns, so with the list cleared first, what is in it
        // afterwards comes from this packet alone.
        transport.sent.clear();
        server.Receive(from, bytes.data(), bytes.size());
        std::set<uint32_t> to;
        for (const auto& s : transport.sent) {
            const auto packet = DecodeVoicePacket(s.data.data(), s.data.size());
            EXPECT_TRUE(packet && packet->kind == VoicePacketKind::Forwarded && packet->talker == from);
            EXPECT_EQ(s.channel, platform::net::Channel::Voice);
            // Insert reports a repeat as false, which catches a player who is sent the same packet
            // twice.
            EXPECT_TRUE(to.insert(s.to).second) << "once each";
        }
        return to;
    }

    std::recursive_mutex lock;
    CYPlaySession session;
    platform::net::RecordingTransport transport;
    CYPVoiceServer server;
    uint64_t now = 1000;
};

TEST_F(VoiceServer, ForwardsToKnownTargetsOnlyAndNeverBack) {
    using Ids = std::set<uint32_t>;
    struct Case {
        const char* name;
        uint32_t from;
        std::vector<uint8_t> bytes;
        // The host's player appears here as an ordinary receiver, since no local client has been
        // set for it.
        Ids expected;
    } cases[] = {
        {"every player", kA, Packet({0}), Ids{kHost, kB, kC}},
        {"one player", kA, Packet({kB}), Ids{kB}},
        {"named twice and with every player", kA, Packet({kB, kB, 0}), Ids{kHost, kB, kC}},
        {"only itself", kA, Packet({kA}), Ids{}},
        {"an unknown id", kA, Packet({99}), Ids{}},
        {"an unknown id beside a known one", kA, Packet({99, kC}), Ids{kC}},
        {"a sender the session does not list", 99, Packet({0}), Ids{}},
        {"the host's own player", kHost, Packet({0}), Ids{kA, kB, kC}},
        {"a claimed talker is overwritten", kA, Packet({0}, kB), Ids{kHost, kB, kC}},
        {"a packet posing as forwarded", kA, Packet({}, kB, VoicePacketKind::Forwarded), Ids{}},
        {"damaged", kA, std::vector<uint8_t>(30, 1), Ids{}},
    };
    for (const Case& c : cases) {
        now += 1000;  // the talkers' pace is not what is tested here
        EXPECT_EQ(Forward(c.from, c.bytes), c.expected) << c.name;
    }
    // A player who left is no longer a receiver.
    session.RemovePlayer(kC);
    // Time moves on so that the earlier packets cannot use up this talker's allowance and hide the
    // result.
    now += 1000;
    EXPECT_EQ(Forward(kA, Packet({0})), (Ids{kHost, kB}));
    // The server does nothing once stopped.
    EXPECT_TRUE(server.ReleaseSession());
    EXPECT_TRUE(Forward(kA, Packet({0})).empty());
    EXPECT_FALSE(server.ReleaseSession());
}

TEST_F(VoiceServer, PacesEachTalker) {
    const std::vector<uint8_t> bytes = Packet({kB});
    struct Case {
        const char* name;
        uint32_t talker;
        uint64_t intervalMs;
        size_t packets;
        // Equal bounds mean an exact count. The third case gets a range: its 200 packets at 10 ms
        // span 1.99 s, in which 60 a second adds about 119 to the burst.
        size_t least, most;  // forwarded
    } cases[] = {
        {"speech at 50 a second passes whole", kA, 20, 200, 200, 200},
        {"a flood at once: one burst", kC, 0, 200, CYPVoiceServer::kBurst, CYPVoiceServer::kBurst},
        // 2 s at 100 a second: the burst plus 60 a second.
        {"100 a second", kHost, 10, 200, CYPVoiceServer::kBurst + 117, CYPVoiceServer::kBurst + 120},
    };
    for (const Case& c : cases) {
        now += 10000;
        size_t forwarded = 0;
        for (size_t i = 0; i < c.packets; ++i) {
            // The packet names one player, so each call adds 1 if it was forwarded and 0 if it was
            // held back.
            forwarded += Forward(c.talker, bytes).size();
            now += c.intervalMs;
        }
        EXPECT_GE(forwarded, c.least) << c.name;
        EXPECT_LE(forwarded, c.most) << c.name;
    }
    // One talker's flood leaves another's voice alone.
    for (int i = 0; i < 100; ++i) Forward(kA, bytes);
    EXPECT_EQ(Forward(kC, bytes).size(), 1u);
}

TEST_F(VoiceServer, HostsOwnPlayerHearsThroughItsLocalClient) {
    Devices devices;
    CYPVoiceClient local;
    ASSERT_TRUE(local.Init([](const uint8_t*, size_t) { return true; }, devices.Factory()));
    ASSERT_TRUE(local.JoinSession());
    // From here on, voice for the host's player is handed to this client directly and not sent
    // through the transport.
    server.SetLocalClient(kHost, &local);
    const auto coded = CodedTone(1);
    VoicePacket packet;
    packet.targets = {0};
    packet.coded = coded[0];
    // Marks the stretch as complete, so the single frame plays without waiting for more and
    // nothing is filled in after it. The count of exactly 1 below depends on this.
    packet.flags = kVoiceLastFrame;
    const std::vector<uint8_t> bytes = EncodeVoicePacket(packet);
    EXPECT_EQ(Forward(kA, bytes), (std::set<uint32_t>{kB, kC})) << "the host's player is not reached over the network";
    // The frame is already with the local client when Receive returns; Update then passes it to
    // the loudspeaker under A's id.
    EXPECT_TRUE(local.IsHearing());
    local.Update();
    EXPECT_EQ(devices.speaker->Played(kA), 1u);
}

}  // namespace
