/*
 * Carries one picture through its fade in, the wait for a click and the fade out; the two screens
 * at the end only supply an image name, a source rectangle and the screen that follows. Load
 * creates the sprite and takes the first fade step itself, so FadeIn continues from there. Each
 * use of the sprite group is guarded, so without one the screen shows nothing but still fades,
 * answers a click and moves on.
 */
#include "game/menus/PictureScreens.h"

#include <algorithm>

#include "engine/core/InputBlocks.h"
#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/shell/PlayerData.h"
#include "game/shell/WidgetParts.h"

namespace {

constexpr int32_t kChapterRect[4] = {1, 1, 801, 601};
constexpr int32_t kStillRect[4] = {0, 0, 800, 600};

// Without an owner or player data the progress counts as 10, which picks card 0 and makes the
// still picture the next screen.
int32_t Progress(CMenuFrontEnd* owner) {
    CPlayerData* player = owner ? owner->GetPlayerData(0) : nullptr;
    return player ? player->GetProgress()->progress : 10;
}

}  // namespace

CPictureScreen::CPictureScreen(CMenuFrontEnd* owner, std::string image, const int32_t (&rect)[4], int32_t next)
    : CMenuScreen(owner), m_image(std::move(image)), m_next(next) {
    std::copy(rect, rect + 4, m_rect);
}

CPictureScreen::~CPictureScreen() { Release(); }

bool CPictureScreen::Load() {
    m_sprites = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), m_image.c_str(), 1);
    if (m_sprites) m_picture = m_sprites->AddSprite(m_rect, 0, 0, 1, true);
    m_decideSound = m_owner->GetDecideSound();
    m_nextScreen = m_next;
    m_fadeCounter = 0;
    m_phase = kFadeIn;
    FadeIn();
    return true;
}

void CPictureScreen::Release() {
    if (m_sprites) m_sprites->RemoveSprite(m_picture);
    m_picture = -1;
    menu::ReleaseGroup(m_sprites);
}

bool CPictureScreen::Draw() {
    if (m_sprites) m_sprites->Draw(0, 1);
    return true;
}

bool CPictureScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive);
    // Step 10 of 20 gives alpha 0.5 and step 20 gives 1.0; a step of 0 leaves the alpha as it is.
    if (n != 0 && m_sprites) m_sprites->SetAlpha(m_picture, 0.05f * float(n));
    return true;
}

bool CPictureScreen::Active(const MouseBlock* mouse) {
    if (!mouse || !widget::Released(*mouse)) return true;
    Leave(m_next);
    PlaySound(m_decideSound);
    return true;
}

bool CPictureScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n != 0 && m_sprites) m_sprites->SetAlpha(m_picture, 1.0f - 0.05f * float(n));
    return true;
}

std::string CChapterCardScreen::ImageFor(int32_t progress) {
    // The card stays between 0 and 9, which the single digit built below relies on: progress 4
    // gives card 3.
    const int32_t card = progress == 0 ? 9 : progress >= 1 && progress <= 9 ? progress - 1 : 0;
    return std::string("mc0") + char('0' + card) + ".bmp";
}

CChapterCardScreen::CChapterCardScreen(CMenuFrontEnd* owner)
    : CPictureScreen(owner, ImageFor(Progress(owner)), kChapterRect,
                     Progress(owner) == 10 ? CMenuFrontEnd::kStill : CMenuFrontEnd::kSingleTop) {}

CStillScreen::CStillScreen(CMenuFrontEnd* owner)
    : CPictureScreen(owner, "Instore.bmp", kStillRect, CMenuFrontEnd::kSingleTop) {}
