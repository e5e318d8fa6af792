/*
 * Shows the title picture, fades it in, watches the buttons on it and fades it out again. Load
 * puts the background and the buttons on one shared sprite and takes the first fade step itself.
 * Each fade moves m_phase on when its count runs out and sets the shared m_counter back to 0, so
 * that the next fade starts from its beginning. A click hands the button's target screen to Leave.
 */
#include "game/menus/TitleScreen.h"

#include "engine/core/AppManager.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/menus/MenuFrontEnd.h"
#include "platform/window/NativeWindow.h"

namespace {

// The background takes 800 by 600 pixels of the picture from (1, 1). The button pictures lie below
// it, each 176 by 50, with the hover picture 177 pixels to the right of the normal one.
constexpr int32_t kBackground[4] = {1, 1, 801, 601};
constexpr gfx::RECT kStartNormal{1, 602, 177, 652}, kStartHover{178, 602, 354, 652};
constexpr gfx::RECT kExitNormal{1, 704, 177, 754}, kExitHover{178, 704, 354, 754};
constexpr gfx::RECT kNetworkNormal{1, 806, 177, 856}, kNetworkHover{178, 806, 354, 856};

}  // namespace

CTitleScreen::CTitleScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

CTitleScreen::~CTitleScreen() { Release(); }

bool CTitleScreen::Load() {
    bool pictured = true;
    if (m_visual && m_visual->GetSpriteMgr()) {
        m_sprites = m_visual->GetSpriteMgr()->CreateSprite(1 + kButtons, 1);
    }
    if (m_sprites) {
        CTexture* texture = m_visual->GetTextureMgr()->CreateTexture(m_owner->GetSpritePack(), kPicture, false, false);
        pictured = texture != nullptr;
        m_sprites->SetTexture(texture);
        // Load gives up its own reference once SetTexture has been given the texture.
        if (texture) texture->Release();
        m_background = m_sprites->AddSprite(kBackground, 0, 0, 1, true);
        const gfx::RECT normals[kButtons] = {kStartNormal, kExitNormal, kNetworkNormal};
        const gfx::RECT hovers[kButtons] = {kStartHover, kExitHover, kNetworkHover};
        // The order start, exit, network is shared by these arrays and kButtonScreens, and Active
        // relies on index 1 being exit.
        const int32_t xs[kButtons] = {21, 85, 149}, ys[kButtons] = {241, 305, 369};
        for (int i = 0; i < kButtons; ++i) {
            SpriteButtonDesc desc;
            desc.sprite = m_sprites;
            desc.layer = 1;
            desc.x = xs[i], desc.y = ys[i];
            desc.normal = normals[i];
            desc.hasHover = 1, desc.hover = hovers[i];
            m_buttons[i].Create(desc);
        }
    }
    m_openSound = m_owner->GetOpenSound();
    m_decideSound = m_owner->GetDecideSound();
    m_hoverSound = m_owner->GetHoverSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_hovered = -1;
    m_nextScreen = 2;
    m_fadeCounter = 0;
    m_phase = kFadeIn;
    // Comes after the sounds and sprites are set: with the counter at 0 this call plays the open
    // sound and sets alpha to 0.05, so the picture does not begin opaque.
    FadeIn();
    return pictured;
}

void CTitleScreen::Release() {
    // The buttons go before the sprite they were created on.
    for (CSpriteButton& button : m_buttons) button.Release();
    if (m_sprites) {
        m_sprites->RemoveSprite(m_background);
        m_sprites->Release();
        m_sprites = nullptr;
    }
    m_background = -1;
}

bool CTitleScreen::Draw() {
    if (m_sprites) m_sprites->Draw(0, 1);
    return true;
}

void CTitleScreen::SetAlpha(float alpha) {
    for (CSpriteButton& button : m_buttons) button.SetAlpha(alpha);
    if (m_sprites) m_sprites->SetAlpha(m_background, alpha);
}

bool CTitleScreen::FadeIn() {
    if (++m_counter == 1) PlaySound(m_openSound);
    // Calls 1 to 20 raise alpha from 0.05 to 1.0; call 21 leaves it alone and ends the fade.
    if (m_counter > kFadeFrames) {
        m_counter = 0;
        m_phase = kActive;
        return true;
    }
    SetAlpha(m_counter * 0.05f);
    return true;
}

bool CTitleScreen::Active(const MouseBlock* mouse) {
    bool any = false;
    for (int32_t i = 0; i < kButtons; ++i) {
        const int32_t result = m_buttons[i].Input(mouse);
        if (result == CSpriteButton::kNothing) continue;
        any = true;
        // m_hovered remembers the button under the pointer, so the hover sound plays once on entry
        // and not on each frame. It falls back to -1 when no button reports anything, which lets
        // the same button sound again later.
        if (result == CSpriteButton::kOver && m_hovered != i) {
            m_hovered = i;
            PlaySound(m_hoverSound);
        }
        if (result == CSpriteButton::kClicked) {
            Leave(kButtonScreens[i]);
            PlaySound(m_decideSound);
            if (i == 1) platform::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
            break;
        }
    }
    if (!any) m_hovered = -1;
    return true;
}

bool CTitleScreen::FadeOut() {
    if (++m_counter > kFadeFrames) {
        m_counter = 0;
        m_phase = kFinished;
        return true;
    }
    // The ramp runs down from 0.95 on the first call to 0 on the twentieth.
    SetAlpha(1.0f - m_counter * 0.05f);
    return true;
}
