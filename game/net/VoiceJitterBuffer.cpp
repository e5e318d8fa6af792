#include "game/net/VoiceJitterBuffer.h"

int64_t CVoiceJitterBuffer::Unwrap(uint16_t sequence) const {
    int64_t reference = sequence;
    if (m_playedAny) {
        reference = m_next;
    } else if (!m_packets.empty()) {
        reference = m_packets.begin()->first;
    }
    const auto step = static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(reference)));
    return reference + step;
}

void CVoiceJitterBuffer::Restart() {
    m_packets.clear();
    m_playedAny = false;
    m_playing = false;
    m_missing = 0;
    m_waited = 0;
}

void CVoiceJitterBuffer::Put(uint16_t sequence, bool last, const uint8_t* coded, size_t size) {
    if (coded == nullptr || size == 0) return;
    int64_t at = Unwrap(sequence);
    if (m_playedAny && at < m_next) {
        if (m_next - at <= kLateWindow) return;  // too late to play
        Restart();                                // the talker started over
        at = sequence;
    }
    Packet& packet = m_packets[at];
    if (!packet.coded.empty()) return;  // a repeat
    packet.coded.assign(coded, coded + size);
    packet.last = last;
    // Only the newest kCapacity frames are held: after a stall the stream skips ahead rather
    // than lagging ever after.
    const int64_t oldest = m_packets.rbegin()->first - kCapacity + 1;
    std::erase_if(m_packets, [oldest](const auto& entry) { return entry.first < oldest; });
    if (m_playedAny && m_next < oldest) m_next = m_packets.begin()->first;
}

void CVoiceJitterBuffer::Start() {
    m_playing = true;
    m_next = m_packets.begin()->first;
    m_playedAny = true;
    m_missing = 0;
    m_waited = 0;
}

bool CVoiceJitterBuffer::Next(int16_t* frame, size_t held, size_t pace) {
    if (!m_playing) {
        if (m_packets.empty()) return false;
        bool ends = false;
        for (const auto& [at, packet] : m_packets) ends = ends || packet.last;
        if (m_packets.size() < kDepth && m_waited < kDepth && !ends) {
            ++m_waited;
            return false;
        }
        Start();
    }
    const auto found = m_packets.find(m_next);
    if (found != m_packets.end()) {
        m_decoder.Decode(found->second.coded.data(), found->second.coded.size(), frame);
        const bool last = found->second.last;
        m_packets.erase(found);
        ++m_next;
        m_missing = 0;
        if (last) m_playing = false;
        return true;
    }
    // Filled in only when the loudspeaker would otherwise run dry before it asks again; with
    // nothing behind the gap, only once it has run dry, or to go on with a gap begun.
    const bool runsDry = held < pace;
    if (m_packets.empty() ? held > 0 && !(m_missing > 0 && runsDry) : !runsDry) return false;
    if (m_packets.empty() && m_missing >= kConcealLimit) {
        // The talker has fallen silent: the frames filled in were guesses, and its next
        // words may start at the first of them.
        m_next -= m_missing;
        m_playing = false;
        return false;
    }
    const auto after = m_packets.find(m_next + 1);
    if (after != m_packets.end()) {
        m_decoder.Recover(after->second.coded.data(), after->second.coded.size(), frame);
    } else {
        m_decoder.Conceal(frame);
    }
    ++m_next;
    ++m_missing;
    return true;
}
