#pragma once
// The console's mission clock panel: the battle time and the pause sign.
class CMissionClock {
public:
    void ShowIndicator(bool shown) { m_indicator = shown; }
    bool IsIndicatorShown() const { return m_indicator; }

private:
    bool m_indicator = false;
};
