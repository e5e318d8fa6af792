#include "game/menus/SingleTopScreen.h"

#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr gfx::RECT kBandNormal[CSingleTopScreen::kBands] = {
    {1, 72, 801, 142}, {1, 214, 801, 284}, {1, 356, 801, 426}, {1, 498, 801, 568}, {1, 640, 801, 710}};
constexpr gfx::RECT kBandHover[CSingleTopScreen::kBands] = {
    {1, 1, 801, 71}, {1, 143, 801, 213}, {1, 285, 801, 355}, {1, 427, 801, 497}, {1, 569, 801, 639}};
constexpr int32_t kDescriptionX[CSingleTopScreen::kBands] = {631, 533, 635, 549, 598};
constexpr int32_t kDescriptionY[CSingleTopScreen::kBands] = {50, 120, 190, 260, 330};
constexpr gfx::RECT kTopBackNormal{153, 711, 302, 780}, kTopBackHover{1, 711, 152, 780};
constexpr gfx::RECT kDescriptionArea{1, 781, 401, 881};

const char* DescriptionLine(int32_t band) {
    switch (band) {
    case 0: return SJIS("作戦内容を確認します");
    case 1: return SJIS("機体、装備、搭乗員の変更を行います");
    case 2: return SJIS("ミッションを開始します");
    case 3: return SJIS("データの保存、読み込みを行います");
    default: return SJIS("各種設定の変更を行います");
    }
}

}  // namespace

CSingleTopScreen::CSingleTopScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

CSingleTopScreen::~CSingleTopScreen() { Release(); }

bool CSingleTopScreen::Load() {
    m_sprites = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "Top_Single01.tga", 7);
    for (int32_t k = 0; k < kBands; ++k) {
        m_enabled[k] = kBandScreens[k] == CMenuFrontEnd::kSingleBattle || m_owner->HasScreen(kBandScreens[k]);
        if (m_sprites) m_bands[k].Create(menu::PushButton(m_sprites, 1, 0, 70 * k, kBandNormal[k], kBandHover[k], {}));
    }
    if (m_sprites) {
        TextLabelDesc desc = menu::Label(m_sprites, 0, 0, 0, kDescriptionArea, 15);
        desc.displayMode = 1;
        m_description.Create(desc);
        for (int32_t k = 0; k < kBands; ++k) {
            if (k == 0)
                m_description.SetText(0, 0, DescriptionLine(k));
            else
                m_description.DrawText(0, 16 * k, DescriptionLine(k));
        }
        m_description.UpdateTexture();
        m_back.Create(menu::PushButton(m_sprites, 1, 649, 531, kTopBackNormal, kTopBackHover, {}));
    }
    m_hovered = -1;
    m_openSound = m_owner->GetOpenSound();
    m_decideSound = m_owner->GetDecideSound();
    m_hoverSound = m_owner->GetHoverSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_nextScreen = CMenuFrontEnd::kSingleTop;
    m_nextParam = 0;
    m_phase = kFadeIn;
    FadeIn();
    return true;
}

void CSingleTopScreen::Release() {
    for (CSpriteButton& band : m_bands) band.Release();
    m_description.Release();
    m_back.Release();
    menu::ReleaseGroup(m_sprites);
}

bool CSingleTopScreen::Draw() {
    if (m_sprites) m_sprites->Draw(0, 1);
    return true;
}

bool CSingleTopScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeInFrames, kActive, m_openSound);
    if (n == 0) return true;
    const float scale = 0.1f + 0.045f * float(n), alpha = 0.05f * float(n);
    for (CSpriteButton* button : {&m_bands[0], &m_bands[1], &m_bands[2], &m_bands[3], &m_bands[4], &m_back}) {
        button->SetScale(1.0f, scale);
        button->SetAlpha(alpha);
    }
    return true;
}

void CSingleTopScreen::Choose(int32_t screen, CSoundEffect* sound) {
    Leave(screen);
    PlaySound(sound);
}

bool CSingleTopScreen::Active(const MouseBlock* mouse) {
    bool reported = false;
    for (int32_t k = 0; k < kBands; ++k) {
        if (!m_enabled[k]) continue;
        const int32_t result = m_bands[k].Input(mouse);
        if (result == CSpriteButton::kNothing) continue;
        reported = true;
        if (m_hovered != k) {
            m_hovered = k;
            m_description.SetSourceRect(gfx::RECT{1, 781 + 16 * k, 401, 797 + 16 * k});
            m_description.SetPosition(kDescriptionX[k], kDescriptionY[k]);
            PlaySound(m_hoverSound);
        }
        if (result == CSpriteButton::kClicked) Choose(kBandScreens[k], m_decideSound);
    }
    if (!reported) m_hovered = -1;
    m_description.Show(reported);
    if (m_back.Input(mouse) == CSpriteButton::kClicked) Choose(CMenuFrontEnd::kTitle, m_cancelSound);
    return true;
}

bool CSingleTopScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeOutFrames, kFinished);
    if (n == 0) return true;
    if (n == kLoadingBandStep && m_nextScreen == CMenuFrontEnd::kSingleBattle) m_owner->ShowLoadingBand(true);
    const float scale = 1.0f - 0.045f * float(n), alpha = 1.0f - 0.05f * float(n);
    for (int32_t k = 0; k < kBands; ++k) {
        if (kBandScreens[k] == m_nextScreen) {
            if (n < 20) continue;
            const float late = 1.0f - 0.05f * float(n - 20);
            m_bands[k].SetAlpha(late);
            m_description.SetAlpha(late);
        } else if (n <= 20) {
            m_bands[k].SetScale(1.0f, scale);
            m_bands[k].SetAlpha(alpha);
        }
    }
    if (n <= 20) {
        m_back.SetScale(1.0f, scale);
        m_back.SetAlpha(alpha);
    }
    return true;
}
