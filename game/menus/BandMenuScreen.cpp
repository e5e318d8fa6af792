/*
 * Runs a menu whose bands come from a layout table. Load makes one button for each table entry and
 * writes the description lines into a single label texture, Active picks the line to show and
 * reacts to clicks, and FadeOut plays the way out. One index ties these together: m_layout.bands,
 * m_bands, m_enabled and the rows of the label are all addressed by the same k. A click passes its
 * target screen to Leave, and FadeOut compares m_nextScreen with each band's screen to find the
 * chosen one.
 */
#include "game/menus/BandMenuScreen.h"

#include <utility>

#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"

namespace {

// The area is 100 pixels high and a line takes 16, so six descriptions fit (the sixth ends at 781
// + 96 = 877); a seventh band needs a taller area.
constexpr gfx::RECT kDescriptionArea{1, 781, 401, 881};

}  // namespace

// m_layout is declared before m_bands and m_enabled, so it is filled by the time they take their
// sizes from it. The parameter has been moved from by then and must not be read.
CBandMenuScreen::CBandMenuScreen(CMenuFrontEnd* owner, BandMenuLayout layout)
    : CMenuScreen(owner), m_layout(std::move(layout)), m_bands(m_layout.bands.size()),
      m_enabled(m_layout.bands.size(), false) {}

CBandMenuScreen::~CBandMenuScreen() { Release(); }

bool CBandMenuScreen::IsBandEnabled(int32_t band) const {
    return band >= 0 && band < GetBandCount() && m_enabled[size_t(band)];
}

bool CBandMenuScreen::CanOpen(int32_t screen) const { return m_owner->HasScreen(screen); }

bool CBandMenuScreen::Load() {
    m_sprites = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), m_layout.sheet, m_layout.capacity);
    for (int32_t k = 0; k < GetBandCount(); ++k) {
        const BandLayout& band = m_layout.bands[size_t(k)];
        // Asked here and not in the constructor, where a derived class's CanOpen would not be
        // reached yet.
        m_enabled[size_t(k)] = CanOpen(band.screen);
        if (m_sprites) m_bands[size_t(k)].Create(menu::PushButton(m_sprites, 1, 0, 70 * k, band.normal, band.hover, {}));
    }
    if (m_sprites) {
        TextLabelDesc desc = menu::Label(m_sprites, 0, 0, 0, kDescriptionArea, 15);
        desc.displayMode = 1;
        m_description.Create(desc);
        for (int32_t k = 0; k < GetBandCount(); ++k) {
            const char* line = m_layout.bands[size_t(k)].description;
            if (k == 0)
                m_description.SetText(0, 0, line);
            else
                m_description.DrawText(0, 16 * k, line);
        }
        m_description.UpdateTexture();
        m_back.Create(menu::PushButton(m_sprites, 1, 649, 531, m_layout.backNormal, m_layout.backHover, {}));
    }
    m_hovered = -1;
    m_openSound = m_owner->GetOpenSound();
    m_decideSound = m_owner->GetDecideSound();
    m_hoverSound = m_owner->GetHoverSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_nextScreen = m_owner->GetScreenId();
    m_fadeCounter = 0;
    m_phase = kFadeIn;
    // FadeIn passes m_openSound to FadeStep, so the sounds, the counter and the phase must be set
    // first.
    FadeIn();
    return true;
}

void CBandMenuScreen::Release() {
    for (CSpriteButton& band : m_bands) band.Release();
    m_description.Release();
    m_back.Release();
    menu::ReleaseGroup(m_sprites);
}

bool CBandMenuScreen::Draw() {
    if (m_sprites) m_sprites->Draw(0, 1);
    return true;
}

bool CBandMenuScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeInFrames, kActive, m_openSound);
    if (n == 0) return true;
    // At n = 1 the scale is 0.145 and alpha 0.05; at n = 20 both reach 1.0.
    const float scale = 0.1f + 0.045f * float(n), alpha = 0.05f * float(n);
    for (CSpriteButton& band : m_bands) {
        band.SetScale(1.0f, scale);
        band.SetAlpha(alpha);
    }
    m_back.SetScale(1.0f, scale);
    m_back.SetAlpha(alpha);
    return true;
}

void CBandMenuScreen::Choose(int32_t screen, CSoundEffect* sound) {
    Leave(screen);
    PlaySound(sound);
}

bool CBandMenuScreen::Active(const MouseBlock* mouse) {
    bool reported = false;
    for (int32_t k = 0; k < GetBandCount(); ++k) {
        if (!m_enabled[size_t(k)]) continue;
        const int32_t result = m_bands[size_t(k)].Input(mouse);
        if (result == CSpriteButton::kNothing) continue;
        reported = true;
        const BandLayout& band = m_layout.bands[size_t(k)];
        if (m_hovered != k) {
            m_hovered = k;
            m_description.SetSourceRect(gfx::RECT{1, 781 + 16 * k, 401, 797 + 16 * k});
            m_description.SetPosition(band.descriptionX, band.descriptionY);
            PlaySound(m_hoverSound);
        }
        if (result == CSpriteButton::kClicked) Choose(band.screen, m_decideSound);
    }
    // Forgetting the band lets the hover sound play again when the cursor returns to the same one.
    if (!reported) m_hovered = -1;
    m_description.Show(reported);
    if (m_back.Input(mouse) == CSpriteButton::kClicked) Choose(CMenuFrontEnd::kTitle, m_cancelSound);
    return true;
}

bool CBandMenuScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeOutFrames, kFinished);
    if (n == 0) return true;
    if (n == kLoadingBandStep && m_nextScreen == m_layout.loadingScreen) m_owner->ShowLoadingBand(true);
    const float scale = 1.0f - 0.045f * float(n), alpha = 1.0f - 0.05f * float(n);
    for (int32_t k = 0; k < GetBandCount(); ++k) {
        CSpriteButton& band = m_bands[size_t(k)];
        if (m_layout.bands[size_t(k)].screen == m_nextScreen) {
            // The chosen band and its description stay whole up to n = 20, when the other bands
            // reach scale 0.1 and alpha 0. Then they fade without shrinking: alpha 0.5 at n = 30,
            // 0 at n = 40.
            if (n < 20) continue;
            const float late = 1.0f - 0.05f * float(n - 20);
            band.SetAlpha(late);
            m_description.SetAlpha(late);
        } else if (n <= 20) {
            band.SetScale(1.0f, scale);
            band.SetAlpha(alpha);
        }
    }
    if (n <= 20) {
        m_back.SetScale(1.0f, scale);
        m_back.SetAlpha(alpha);
    }
    return true;
}
