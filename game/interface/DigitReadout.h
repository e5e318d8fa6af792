#pragma once
// The console's durability readout (bottom centre): the player unit's durability as a bar of
// up to 100 pixels in three colour rows and a percentage of up to three digits.
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class ConsoleSystem;

class CDigitReadout : public CConsolePanel {
public:
    enum Part : int32_t { kFrame, kLabel, kBar, kHundreds, kTens, kUnits, kPercent, kParts };

    explicit CDigitReadout(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CDigitReadout() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;

    // The image cell of digit d, and of the blank.
    static SpriteRect DigitCell(int32_t d);
    static constexpr SpriteRect kBlankCell = {175, 122, 187, 132};
    // The bar's rectangle for a durability of a percent (its colour row by the percentage).
    static SpriteRect BarRect(int32_t a);
    // trunc(ratio x 100), as the readout shows it.
    static int32_t Percent(float ratio);

    const ConsoleBatch& GetBatch() const { return m_batch; }
    int32_t GetSprite(Part part) const { return m_sprites[part]; }

private:
    ConsoleBatch m_batch;
    int32_t m_sprites[kParts] = {-1, -1, -1, -1, -1, -1, -1};
};
