#pragma once
// One talker's incoming voice: packets wait here, in sequence order, until a few frames have
// gathered; then the stream plays one frame each time the loudspeaker asks. A frame that has
// not come is waited for as long as the loudspeaker has enough left to play; then it is rebuilt
// from the redundancy of the packet after it, or filled in from what came before. With nothing
// behind it, a frame is filled in only once the loudspeaker has run dry: until then it is
// probably just late. After a few frames filled in with nothing behind them, or after a
// talker's last frame, the stream stops and gathers again. Late and repeated packets are
// dropped.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/voice/VoiceCodec.h"

class CVoiceJitterBuffer {
public:
    static constexpr size_t kDepth = 3;          // frames gathered before a stream plays (60 ms)
    static constexpr int64_t kCapacity = 16;     // frames held at most
    static constexpr int kConcealLimit = 3;      // frames filled in when nothing more comes
    static constexpr int64_t kLateWindow = 64;   // older sequences than this start a new stream

    void Put(uint16_t sequence, bool last, const uint8_t* coded, size_t size);
    // The next frame to play into frame (kFrameSamples samples); false when there is none now.
    // The loudspeaker still holds `held` samples of this stream and plays `pace` samples
    // before it asks again.
    bool Next(int16_t* frame, size_t held, size_t pace);
    // Playing, or holding packets that will play.
    bool IsActive() const { return m_playing || !m_packets.empty(); }

private:
    struct Packet {
        std::vector<uint8_t> coded;
        bool last = false;
    };

    int64_t Unwrap(uint16_t sequence) const;
    void Restart();
    void Start();

    platform::voice::VoiceDecoder m_decoder;
    std::map<int64_t, Packet> m_packets;
    int64_t m_next = 0;  // the sequence to play next, once anything has played
    bool m_playedAny = false;
    bool m_playing = false;
    int m_missing = 0;  // frames filled in since the last one that came
    size_t m_waited = 0;  // asks for a frame answered with none while packets wait
};
