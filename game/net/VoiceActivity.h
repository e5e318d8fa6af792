#pragma once
// Tells speech from silence, frame by frame, with no threshold to set: a frame is speech when
// its level stands well above the background noise, which the detector follows on its own
// (down at once, up slowly, so that a steady hum becomes background). Speech goes on for a
// hangover after the last loud frame, so that words are not cut between syllables.
#include <cstddef>
#include <cstdint>

class CVoiceActivity {
public:
    static constexpr int kHangoverFrames = 10;  // 200 ms
    static constexpr double kMarginDb = 12.0;   // above the noise
    static constexpr double kQuietDb = -55.0;   // never speech below this level (dB of full scale)
    static constexpr double kFloorRiseDb = 0.1;    // per frame
    static constexpr double kFloorStartDb = -70.0;

    // Whether the frame is to be sent.
    bool Process(const int16_t* frame, size_t count);
    // True while the frame just processed was the last one of a stretch of speech.
    bool IsLastFrame() const { return m_active && m_remaining == 0; }
    bool IsActive() const { return m_active; }
    void Reset();

    // A frame's level in dB of full scale (-100 for silence).
    static double Level(const int16_t* frame, size_t count);

private:
    double m_floorDb = kFloorStartDb;
    int m_remaining = 0;
    bool m_active = false;
};
