#pragma once
// Tells speech from silence, frame by frame, with no threshold to set: a frame is speech when
// its level stands well above the background noise, which the detector follows on its own
// (down at once, up slowly while the level holds steady, so that a steady hum becomes
// background while speech, which swings between syllables, never does). Speech goes on for a
// hangover after the last loud frame, so that words are not cut between syllables.
// The record volume sets itself: a microphone whose speech peaks below kTargetDb is lifted
// towards it, by at most kMaxGainDb; one at or above it is left as it is.
#include <array>
#include <cstddef>
#include <cstdint>

class CVoiceActivity {
public:
    static constexpr int kHangoverFrames = 10;  // 200 ms
    static constexpr double kMarginDb = 12.0;   // above the noise
    static constexpr double kQuietDb = -55.0;   // never speech below this level (dB of full scale), once lifted
    static constexpr double kFloorRiseDb = 0.1;    // per frame
    static constexpr double kFloorStartDb = -70.0;
    static constexpr size_t kSteadyFrames = 25;  // 500 ms
    static constexpr double kSteadyDb = 6.0;     // the most a steady level swings over them
    static constexpr double kTargetDb = -30.0;   // speech peaks the record volume lifts to
    static constexpr double kMaxGainDb = 30.0;
    static constexpr double kPeakFallDb = 0.1;   // per frame of speech, towards a quieter talker

    // Lifts the frame by the record volume; whether it is to be sent.
    bool Process(int16_t* frame, size_t count);
    // True while the frame just processed was the last one of a stretch of speech.
    bool IsLastFrame() const { return m_active && m_remaining == 0; }
    bool IsActive() const { return m_active; }
    // The record volume's lift now, in dB.
    double GainDb() const;
    void Reset();

    // A frame's level in dB of full scale (-100 for silence).
    static double Level(const int16_t* frame, size_t count);

private:
    // Notes the level among the recent ones; whether they have held steady.
    bool Steady(double level);
    static void Lift(int16_t* frame, size_t count, double gainDb);

    double m_floorDb = kFloorStartDb;
    double m_peakDb = 0.0;  // of the speech heard, once m_heard
    bool m_heard = false;
    std::array<double, kSteadyFrames> m_recent{};
    size_t m_recentCount = 0;
    int m_remaining = 0;
    bool m_active = false;
};
