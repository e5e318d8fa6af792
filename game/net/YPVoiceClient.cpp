/*
 * Runs one machine's half of the voice chat. JoinSession works only after Init has supplied the
 * devices and the uplink, and Receive and Update do nothing until it succeeds. Arriving packets go
 * from Receive into one jitter buffer per talker, and Play moves them to the loudspeaker. Capture
 * cuts the microphone's samples into frames and passes those with speech to SendFrame, which codes
 * them for the uplink. Both directions share m_talking and the talkers' streams, by which each
 * gives way to the other.
 */
#include "game/net/YPVoiceClient.h"

#include <algorithm>
#include <array>

#include "engine/core/DebugLog.h"
#include "game/net/ResultTexts.h"
#include "game/net/VoicePackets.h"
#include "platform/encoding/Encoding.h"

using platform::voice::kFrameSamples;

namespace {

// One second of sound. Together with the leftover of less than a frame, this bounds how long
// m_recorded gets in Capture.
constexpr size_t kReadLimit = platform::voice::kSampleRate;  // samples taken from the microphone in one update

}  // namespace

CYPVoiceClient::~CYPVoiceClient() { Release(); }

// The false it returns lets a caller store the code, log and leave in one statement. The error
// text is CP932 and is converted because the log line is built as UTF-8.
bool CYPVoiceClient::Fail(int32_t code, const char* what, bool withText) {
    m_lastResult = code;
    if (withText) {
        DebugPrint("%s(%s)", what, platform::Cp932ToUtf8(DXPVOICE_ErrorText(code)).c_str());
    } else {
        DebugPrint("%s", what);
    }
    return false;
}

bool CYPVoiceClient::Init(Uplink uplink, const platform::voice::VoiceDeviceFactory& devices) {
    Release();
    // After Release m_devices is empty, so an empty factory ends in the same kVoiceNoDevices
    // failure as one that makes only half of the pair.
    if (devices) m_devices = devices();
    if (!m_devices.capture || !m_devices.playback) {
        m_devices = {};
        return Fail(kVoiceNoDevices, "CYPVoiceClient::Init CoCreateInstance エラー", false);
    }
    if (!uplink) {
        m_devices = {};
        return Fail(kVoiceNoTransport, "CYPVoiceClient::Init Initialize エラー", false);
    }
    m_uplink = std::move(uplink);
    m_initialised = true;
    m_lastResult = kVoiceOk;
    return true;
}

bool CYPVoiceClient::JoinSession() {
    const char* what = "DXPVOICECLIENT_JoinSession Connect エラー";
    if (!m_initialised) return Fail(kVoiceNotInitialised, what);
    m_encoder = std::make_unique<platform::voice::VoiceEncoder>();
    if (!m_encoder->IsValid()) return Fail(kVoiceNoCodec, what);
    if (!m_devices.capture->Start()) return Fail(kVoiceRecordFailed, what);
    if (!m_devices.playback->Start()) {
        // ReaveSession acts only while m_connected is set, so the microphone started just above
        // has to be stopped here, or it would go on recording without a session.
        m_devices.capture->Stop();
        return Fail(kVoicePlaybackFailed, what);
    }
    m_connected = true;
    m_activity.Reset();
    // Samples left from an earlier session must not become the start of the first frame of this
    // one.
    m_recorded.clear();
    m_targets.assign(1, 0);  // every player
    m_lastResult = kVoiceOk;
    return true;
}

bool CYPVoiceClient::ChangeTarget(int32_t count, const uint32_t* ids) {
    if (!m_initialised) return false;
    const char* what = "DXPVOICECLIENT_ChangeTarget SetTransmitTargets エラー";
    if (!m_connected) return Fail(kVoiceNotConnected, what);
    // A count of 0 passes even with null ids. The list is then empty, and Capture sends nothing
    // until other targets are set.
    if (count < 0 || static_cast<size_t>(count) > kVoiceTargetLimit || (count > 0 && ids == nullptr)) {
        return Fail(kVoiceBadTarget, what);
    }
    m_targets.assign(ids, ids + count);
    return true;
}

// The devices, the uplink and m_initialised stay, so JoinSession can follow without another Init.
bool CYPVoiceClient::ReaveSession() {
    if (!m_connected) {
        m_lastResult = kVoiceNotConnected;
        DebugPrint("CYPVoiceClient::ReaveSession Disconnect エラー");
        return false;
    }
    m_devices.capture->Stop();
    for (const auto& [id, talker] : m_talkers) m_devices.playback->Remove(id);
    m_devices.playback->Stop();
    m_talkers.clear();
    m_connected = false;
    m_talking = false;
    return true;
}

void CYPVoiceClient::Release() {
    if (m_connected) ReaveSession();
    m_devices = {};
    m_encoder.reset();
    m_uplink = nullptr;
    m_targets.clear();
    m_initialised = false;
}

bool CYPVoiceClient::IsHearing() const {
    return std::any_of(m_talkers.begin(), m_talkers.end(), [](const auto& entry) { return entry.second.stream->IsActive(); });
}

void CYPVoiceClient::Receive(const uint8_t* data, size_t size) {
    // Half duplex: nothing is heard while this machine speaks.
    if (!m_connected || m_talking) return;
    const std::optional<VoicePacket> packet = DecodeVoicePacket(data, size);
    if (!packet || packet->kind != VoicePacketKind::Forwarded) return;
    auto found = m_talkers.find(packet->talker);
    if (found == m_talkers.end()) {
        // With 16 talkers known, a packet from a seventeenth is dropped unless one of the 16 has
        // gone silent and can give up its place.
        if (m_talkers.size() >= kTalkerLimit) {
            // Room for a new talker only in place of a silent one.
            const auto silent = std::find_if(m_talkers.begin(), m_talkers.end(),
                                             [](const auto& entry) { return !entry.second.stream->IsActive(); });
            if (silent == m_talkers.end()) return;
            m_devices.playback->Remove(silent->first);
            m_talkers.erase(silent);
        }
        found = m_talkers.try_emplace(packet->talker).first;
    }
    found->second.stream->Put(packet->sequence, (packet->flags & kVoiceLastFrame) != 0, packet->coded.data(), packet->coded.size());
}

void CYPVoiceClient::Update() {
    if (!m_connected) return;
    // Play takes frames out of the streams first, so Capture's IsHearing test sees their state
    // after this update's playback.
    Play();
    Capture();
}

void CYPVoiceClient::Play() {
    std::array<int16_t, kFrameSamples> frame{};
    platform::voice::VoicePlayback& playback = *m_devices.playback;
    for (auto& [id, talker] : m_talkers) {
        if (!talker.stream->IsActive()) {
            // Without the reset, the pause between two utterances would count as samples pulled in
            // one update and spoil the pace.
            talker.heldAfter = 0;
            continue;
        }
        size_t wanted = playback.FramesWanted(id);
        size_t held = playback.SamplesQueued(id);
        // What the loudspeaker plays until the next update: the most it played between two of
        // the last few (when it did not run dry meanwhile). A sound card pulls whole periods of
        // its own, so that the pulls between two updates differ by a period.
        if (held > 0 && talker.heldAfter > held) {
            // A ring of the last eight pulls. With 1600 samples held after the last update and 960
            // now, 640 is stored, and the pace becomes the largest value in the ring.
            talker.pulls[talker.pullCount++ % talker.pulls.size()] = talker.heldAfter - held;
            talker.pace = *std::max_element(talker.pulls.begin(), talker.pulls.end());
        }
        for (; wanted > 0 && talker.stream->Next(frame.data(), held, talker.pace); --wanted) {
            playback.Play(id, frame.data());
            // Next is asked again with the grown queue, so each frame is judged by what the
            // loudspeaker will hold by then.
            held += kFrameSamples;
        }
        talker.heldAfter = held;
    }
}

void CYPVoiceClient::Capture() {
    const size_t kept = m_recorded.size();
    m_recorded.resize(kept + kReadLimit);
    const size_t read = m_devices.capture->Read(m_recorded.data() + kept, kReadLimit);
    // Trims the buffer to what was really read. If a frame were 480 samples, 100 kept and 1000
    // read would give two frames and leave 140 for the next update.
    m_recorded.resize(kept + std::min(read, kReadLimit));
    size_t at = 0;
    for (; at + kFrameSamples <= m_recorded.size(); at += kFrameSamples) {
        int16_t* frame = m_recorded.data() + at;
        // The detector gets every frame, including those dropped below, so that it follows the
        // microphone without gaps.
        const bool speech = m_activity.Process(frame, kFrameSamples);
        // Half duplex: someone else's voice playing here holds the line.
        if (!speech || m_targets.empty() || (!m_talking && IsHearing())) {
            m_talking = false;
            continue;
        }
        const bool last = m_activity.IsLastFrame();
        SendFrame(frame, last);
        // The closing frame is still sent, with its flag, and only then is the line free for
        // Receive again.
        m_talking = !last;
    }
    m_recorded.erase(m_recorded.begin(), m_recorded.begin() + static_cast<ptrdiff_t>(at));
}

void CYPVoiceClient::SendFrame(const int16_t* frame, bool last) {
    VoicePacket packet;
    packet.flags = last ? kVoiceLastFrame : 0;
    // The number is used up even when coding fails, which leaves a gap in the sequence. After
    // 65535 it continues at 0.
    packet.sequence = m_sequence++;
    // The targets travel in each packet, so a ChangeTarget takes effect with the next frame.
    packet.targets = m_targets;
    packet.coded.resize(platform::voice::kCodedLimit);
    const size_t size = m_encoder->Encode(frame, packet.coded.data(), packet.coded.size());
    if (size == 0) return;
    packet.coded.resize(size);
    const std::vector<uint8_t> bytes = EncodeVoicePacket(packet);
    if (!bytes.empty()) m_uplink(bytes.data(), bytes.size());
}
