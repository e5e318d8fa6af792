#pragma once
// A hub screen of full-width menu bands (the single-play top and the multiplayer top): the
// band under the cursor shows its line of description, a click fades the other bands out
// while the chosen one stays a little longer, and a back button leads to the title. A band
// whose screen this program does not have takes no input.
#include <cstdint>
#include <vector>

#include "game/menus/MenuScreen.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;

struct BandLayout {
    int32_t screen;
    gfx::RECT normal, hover;
    int32_t descriptionX, descriptionY;
    const char* description;
};

struct BandMenuLayout {
    const char* sheet;
    uint32_t capacity;
    std::vector<BandLayout> bands;
    gfx::RECT backNormal, backHover;
    int32_t loadingScreen;  // the band's screen that shows the loading band at the end; -1 none
};

class CBandMenuScreen : public CMenuScreen {
public:
    static constexpr int32_t kFadeInFrames = 20;
    static constexpr int32_t kFadeOutFrames = 40;
    static constexpr int32_t kLoadingBandStep = 35;

    CBandMenuScreen(CMenuFrontEnd* owner, BandMenuLayout layout);
    ~CBandMenuScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    int32_t GetHovered() const { return m_hovered; }
    int32_t GetBandCount() const { return int32_t(m_layout.bands.size()); }
    bool IsBandEnabled(int32_t band) const;
    CSprite* GetSprites() const { return m_sprites; }
    CSpriteButton& GetBand(int32_t band) { return m_bands[size_t(band)]; }
    CTextLabel& GetDescription() { return m_description; }

protected:
    // The screen this program can open from a band.
    virtual bool CanOpen(int32_t screen) const;
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void Choose(int32_t screen, CSoundEffect* sound);

    BandMenuLayout m_layout;
    CSprite* m_sprites = nullptr;
    std::vector<CSpriteButton> m_bands;
    std::vector<bool> m_enabled;
    CTextLabel m_description;
    CSpriteButton m_back;
    int32_t m_hovered = -1;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_hoverSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
};
