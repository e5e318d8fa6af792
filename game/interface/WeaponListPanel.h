#pragma once
// The console's weapon list (bottom right): the player unit's weapon slots 0-5 (hands,
// shoulders, pockets) in two columns of three lines, each a frame, the slot group and the
// weapon's name in the console font, and the rounds left as four digits. The frame shows
// whether the slot held a weapon at the start, the glyph rows whether the weapon is the
// raised one and whether the current target is within its range. A player without a unit
// shows empty lines.
#include <array>
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class ConsoleSystem;

class CWeaponListPanel : public CConsolePanel {
public:
    static constexpr int kLines = 6;
    static constexpr int kGlyphs = 11;
    static constexpr int kDigits = 4;

    struct Line {
        std::array<int32_t, kGlyphs> glyphs{};
        std::array<int32_t, kDigits> digits{};
        int32_t frame = -1;
        int32_t present = 0;
        int32_t ammo = 0;
        char text[kGlyphs] = {};
        int32_t equippedAtStart = 0;
        int32_t raised = 0;
        int32_t inRange = 0;
    };

    explicit CWeaponListPanel(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CWeaponListPanel() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;

    const Line& GetLine(int32_t k) const { return m_lines[size_t(k)]; }
    const ConsoleBatch& GetBatch() const { return m_batch; }

private:
    ConsoleBatch m_batch;
    std::array<Line, kLines> m_lines{};
};
