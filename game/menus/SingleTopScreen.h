#pragma once
// The single-play top screen (screen 2): five menu bands (briefing, squad formation, mission
// start, save and load, options) with a line describing the band under the cursor, and a
// back button to the title. A band whose screen this program does not have takes no input.
#include <cstdint>

#include "game/menus/MenuScreen.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class CSprite;

class CSingleTopScreen : public CMenuScreen {
public:
    static constexpr int32_t kBands = 5;
    static constexpr int32_t kFadeInFrames = 20;
    static constexpr int32_t kFadeOutFrames = 40;
    static constexpr int32_t kLoadingBandStep = 35;
    // The screen each band leads to, top to bottom.
    static constexpr int32_t kBandScreens[kBands] = {3, 4, 7, 5, 6};

    explicit CSingleTopScreen(CMenuFrontEnd* owner);
    ~CSingleTopScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    int32_t GetHovered() const { return m_hovered; }
    bool IsBandEnabled(int32_t band) const { return band >= 0 && band < kBands && m_enabled[band]; }
    CSprite* GetSprites() const { return m_sprites; }
    CSpriteButton& GetBand(int32_t band) { return m_bands[band]; }
    CTextLabel& GetDescription() { return m_description; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void Choose(int32_t screen, CSoundEffect* sound);

    CSprite* m_sprites = nullptr;
    CSpriteButton m_bands[kBands];
    bool m_enabled[kBands] = {};
    CTextLabel m_description;
    CSpriteButton m_back;
    int32_t m_hovered = -1;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_hoverSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
};
