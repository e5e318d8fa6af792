/*
 * Measures each voice frame, compares it with a background level it tracks itself, lifts it in
 * place and decides whether it is sent. Process must see the frames once each and in order,
 * because the floor, the peak, the recent levels and the hangover carry over between calls.
 */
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
    // Relative to full scale: a constant 16384 gives 0.5, about -6 dB.
    const double rms = std::sqrt(sum / static_cast<double>(count)) / 32768.0;
    return rms <= 0.0 ? kSilenceDb : std::max(kSilenceDb, 20.0 * std::log10(rms));
}

double CVoiceActivity::GainDb() const {
    return m_heard ? std::clamp(kTargetDb - m_peakDb, 0.0, kMaxGainDb) : 0.0;
}

bool CVoiceActivity::Steady(double level) {
    m_recent[m_recentCount % kSteadyFrames] = level;
    ++m_recentCount;
    // Until the ring has filled, only the slots written so far count. The first frame after a
    // reset is therefore steady, with a swing of 0.
    const auto recent = m_recent.begin() + static_cast<ptrdiff_t>(std::min(m_recentCount, kSteadyFrames));
    const auto [low, high] = std::minmax_element(m_recent.begin(), recent);
    return *high - *low <= kSteadyDb;
}

void CVoiceActivity::Lift(int16_t* frame, size_t count, double gainDb) {
    const double scale = std::pow(10.0, gainDb / 20.0);
    for (size_t i = 0; i < count; ++i) {
        // A 30 dB lift multiplies by about 31.6, so single peaks can pass the 16-bit range and
        // would wrap without the clamp.
        frame[i] = static_cast<int16_t>(std::clamp(std::lround(frame[i] * scale), -32768L, 32767L));
    }
}

bool CVoiceActivity::Process(int16_t* frame, size_t count) {
    const double level = Level(frame, count);
    const bool steady = Steady(level);
    const bool standsOut = level > m_floorDb + kMarginDb;
    // The loudest speech of late sets the record volume: a louder frame at once, a quieter
    // talker slowly.
    if (standsOut && !steady) {
        m_peakDb = m_heard ? std::max(level, m_peakDb - kPeakFallDb) : level;
        m_heard = true;
    }
    const double gainDb = GainDb();
    if (gainDb > 0.0 && frame != nullptr) Lift(frame, count, gainDb);
    // The level was measured before the lift, so the gain is added: -70 dB lifted by 20 gives -50
    // and passes.
    const bool loud = standsOut && level + gainDb > kQuietDb;
    // The background follows quiet frames at once and a steady level only slowly.
    if (level < m_floorDb) {
        m_floorDb = level;
    } else if (steady) {
        m_floorDb = std::min(level, m_floorDb + kFloorRiseDb);
    }
    if (loud) {
        m_active = true;
        // Ten quiet frames after a loud one are still sent; the eleventh ends the stretch.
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
    m_peakDb = 0.0;
    m_heard = false;
    m_recentCount = 0;
    m_remaining = 0;
    m_active = false;
}
