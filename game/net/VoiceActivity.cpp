#include "game/net/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSilenceDb = -100.0;
}

double CVoiceActivity::Level(const int16_t* frame, size_t count) {
    if (frame == nullptr || count == 0) return kSilenceDb;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<double>(frame[i]) * frame[i];
    const double rms = std::sqrt(sum / static_cast<double>(count)) / 32768.0;
    return rms <= 0.0 ? kSilenceDb : std::max(kSilenceDb, 20.0 * std::log10(rms));
}

bool CVoiceActivity::Process(const int16_t* frame, size_t count) {
    const double level = Level(frame, count);
    const bool loud = level > kQuietDb && level > m_floorDb + kMarginDb;
    // The background follows quiet frames at once and loud ones only slowly.
    m_floorDb = level < m_floorDb ? level : std::min(level, m_floorDb + kFloorRiseDb);
    if (loud) {
        m_active = true;
        m_remaining = kHangoverFrames;
        return true;
    }
    if (!m_active) return false;
    if (m_remaining == 0) {
        m_active = false;
        return false;
    }
    --m_remaining;
    return true;
}

void CVoiceActivity::Reset() {
    m_floorDb = kFloorStartDb;
    m_remaining = 0;
    m_active = false;
}
