#pragma once
// The console's five warning lamps (lower right), lit from the player unit's warning flags,
// each with its looping sound. A lamp lights as soon as its flag is seen and stays lit while
// the flag stays set and for 31 more updates after it was last seen; its sound starts once
// per lit period and stops when the lamp goes out. The damage flag is consumed: the panel
// clears it in the unit when it lights its lamp.
#include <array>
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class CSoundEffect;
class ConsoleSystem;

class CWarningLamps : public CConsolePanel {
public:
    static constexpr int kLamps = 5;
    static constexpr int32_t kHoldFrames = 30;

    explicit CWarningLamps(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CWarningLamps() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;

    bool IsLit(int32_t lamp) const { return lamp >= 0 && lamp < kLamps && m_lamps[size_t(lamp)].hold >= 0; }
    int32_t GetSprite(int32_t lamp) const { return m_lamps[size_t(lamp)].sprite; }
    const ConsoleBatch& GetBatch() const { return m_batch; }

private:
    struct Lamp {
        int32_t hold = -1;  // -1 out, 0-31 lit
        int32_t sprite = -1;
        CSoundEffect* sound = nullptr;
        int32_t channel = -1;
        bool playing = false;
    };
    void Light(Lamp& lamp);
    void Age(Lamp& lamp);

    ConsoleBatch m_batch;
    std::array<Lamp, kLamps> m_lamps{};
};
