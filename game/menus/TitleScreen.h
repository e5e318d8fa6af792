#pragma once
// The title screen: one full-screen picture with three picture buttons, start (to the
// single-play top), exit (closes the program window) and network (to the multiplayer top).
#include "game/menus/MenuScreen.h"
#include "game/shell/SpriteButton.h"

class CSprite;

class CTitleScreen : public CMenuScreen {
public:
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kButtons = 3;
    // The screen each button leads to (exit closes the window as well).
    static constexpr int32_t kButtonScreens[kButtons] = {2, 1, 11};
    // The screen's picture in the sprite pack (CMenuFrontEnd::kSpritePack).
    static constexpr const char* kPicture = "Title02.tga";

    explicit CTitleScreen(CMenuFrontEnd* owner);
    ~CTitleScreen() override;

    // False when the screen's picture does not load (with a sprite manager to draw it).
    bool Load() override;
    void Release() override;
    bool Draw() override;
    int32_t GetHovered() const { return m_hovered; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void SetAlpha(float alpha);

    int32_t m_hovered = -1;
    int32_t m_background = -1;
    CSprite* m_sprites = nullptr;
    CSpriteButton m_buttons[kButtons];
    int32_t m_counter = 0;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_hoverSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
};
