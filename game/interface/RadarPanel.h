#pragma once
// The console's radar panel: the display's range mode and the radar lamp.
#include <cstdint>

class CRadarPanel {
public:
    // 0 full range, 1 half, 2 quarter.
    int32_t GetRangeMode() const { return m_rangeMode; }
    void SetRangeMode(int32_t mode) {
        if (mode >= 0 && mode <= 2) {
            m_rangeMode = mode;
        }
    }
    void SetRadarLamp(bool on) { m_lamp = on; }
    bool GetRadarLamp() const { return m_lamp; }

private:
    int32_t m_rangeMode = 0;
    bool m_lamp = false;
};
