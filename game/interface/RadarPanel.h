#pragma once
// The console's radar panel: the display's range mode and the radar lamp. Its scope is
// still to come.
#include <cstdint>

#include "game/interface/ConsolePanel.h"

class ConsoleSystem;

class CRadarPanel : public CConsolePanel {
public:
    explicit CRadarPanel(ConsoleSystem* console = nullptr) : m_console(console) {}

    bool Init(int32_t) override { return Reset(); }
    void Release() override {}
    bool Reset() override {
        SetRangeMode(0);
        return true;
    }
    bool Update() override { return true; }
    bool Draw() override { return true; }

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
    [[maybe_unused]] ConsoleSystem* m_console;
    int32_t m_rangeMode = 0;
    bool m_lamp = false;
};
