#pragma once
// One machine's voice in a session's voice chat. It records the microphone at a record volume
// that sets itself, keeps the frames that hold speech, codes them and sends them towards the
// host's voice server addressed to its targets (every player after joining); what the host
// forwards from other talkers is gathered per talker and played, one stream each. Half duplex:
// while this machine is sending speech, arriving voice is dropped, and while it is playing
// someone's voice, the microphone's frames are dropped. Everything runs on the application
// thread, in Receive and Update.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/net/VoiceActivity.h"
#include "game/net/VoiceJitterBuffer.h"
#include "platform/voice/VoiceCodec.h"
#include "platform/voice/VoiceDevices.h"

// Failures of the voice layer, in the numbering of DXPVOICE_ErrorText.
enum VoiceResult : int32_t {
    kVoiceOk = 0,
    kVoiceNotInitialised = static_cast<int32_t>(0x80150169),
    kVoiceNotConnected = static_cast<int32_t>(0x8015016B),
    kVoiceBadTarget = static_cast<int32_t>(0x80150170),
    kVoiceNoCodec = static_cast<int32_t>(0x80150172),
    kVoiceRecordFailed = static_cast<int32_t>(0x8015017D),
    kVoicePlaybackFailed = static_cast<int32_t>(0x8015017E),
    kVoiceNoDevices = static_cast<int32_t>(0x80150183),
    kVoiceNoTransport = static_cast<int32_t>(0x80150189),
    kVoiceNotHosting = static_cast<int32_t>(0x8015017B),
};

class CYPVoiceClient {
public:
    // Carries one packet towards the voice server; false when it cannot.
    using Uplink = std::function<bool(const uint8_t* data, size_t size)>;
    static constexpr size_t kTalkerLimit = 16;

    CYPVoiceClient() = default;
    virtual ~CYPVoiceClient();
    CYPVoiceClient(const CYPVoiceClient&) = delete;
    CYPVoiceClient& operator=(const CYPVoiceClient&) = delete;

    // Takes the way to the server and makes the devices (not yet opened).
    bool Init(Uplink uplink, const platform::voice::VoiceDeviceFactory& devices);
    // Opens the microphone and the loudspeaker and sends to every player.
    bool JoinSession();
    // These players become the only receivers (0 among them: every player; no ids: nobody).
    bool ChangeTarget(int32_t count, const uint32_t* ids);
    bool ReaveSession();
    void Release();

    // A packet the host forwarded.
    void Receive(const uint8_t* data, size_t size);
    // Plays what has gathered, then sends what the microphone recorded. Once per frame.
    void Update();

    bool IsConnected() const { return m_connected; }
    // Sending speech now.
    bool IsTalking() const { return m_talking; }
    // Someone's voice is playing or about to.
    bool IsHearing() const;
    // The voice layer's code of the last failure (0 after success), for DXPVOICE_ErrorText.
    int32_t GetLastResult() const { return m_lastResult; }

private:
    // Keeps the code and logs what failed, with the code's text unless withText is false.
    bool Fail(int32_t code, const char* what, bool withText = true);
    void Play();
    void Capture();
    void SendFrame(const int16_t* frame, bool last);

    Uplink m_uplink;
    platform::voice::VoiceDevices m_devices;
    std::unique_ptr<platform::voice::VoiceEncoder> m_encoder;
    CVoiceActivity m_activity;
    struct Talker {
        std::unique_ptr<CVoiceJitterBuffer> stream = std::make_unique<CVoiceJitterBuffer>();
        size_t heldAfter = 0;  // samples the loudspeaker held after the last update
        size_t pace = platform::voice::kFrameSamples;  // samples it plays between two updates
        std::array<size_t, 8> pulls{};  // samples it played between two updates, of late
        size_t pullCount = 0;
    };

    std::map<uint32_t, Talker> m_talkers;
    std::vector<uint32_t> m_targets;
    std::vector<int16_t> m_recorded;  // samples short of a whole frame
    uint16_t m_sequence = 0;
    bool m_initialised = false;
    bool m_connected = false;
    bool m_talking = false;
    int32_t m_lastResult = 0;
};
