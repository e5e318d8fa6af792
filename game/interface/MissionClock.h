#pragma once
// The console's mission clock (top left): the battle time as hh mm ss from the world's frame
// counter, and the pause sign the world shows while the battle is paused. In map mode its
// frame is also the pause button.
#include <array>
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class ConsoleSystem;

class CMissionClock : public CConsolePanel {
public:
    explicit CMissionClock(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CMissionClock() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;

    void ShowIndicator(bool shown);
    bool IsIndicatorShown() const { return m_indicatorShown; }

    // The six digits for a time in seconds: tens of hours, hours, tens of minutes, minutes,
    // tens of seconds, seconds. The hours run on past 99 in their tens digit's cell of 9.
    static std::array<int32_t, 6> Digits(uint32_t seconds);
    // The image cell of digit d.
    static SpriteRect DigitCell(int32_t d);
    const ConsoleBatch& GetBatch() const { return m_batch; }
    int32_t GetDigitSprite(int32_t i) const { return m_digits[size_t(i)]; }
    int32_t GetIndicatorSprite() const { return m_indicator; }

private:
    ConsoleBatch m_batch;
    int32_t m_indicator = -1;
    int32_t m_frame = -1;
    std::array<int32_t, 6> m_digits{-1, -1, -1, -1, -1, -1};
    bool m_indicatorShown = false;
};
