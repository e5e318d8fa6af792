/*
 * Keeps one sprite centred on the weapon's projected aim point, hiding it whenever the point
 * cannot be projected.
 */
#include "game/interface/HudAimSprite.h"

#include "engine/core/Vector3.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/interface/HudSystem.h"
#include "game/weapons/Weapon.h"

// The picture is kept by reference, so it must outlive the element.
CHudAimSprite::CHudAimSprite(HudSystem* hud, CWeapon* weapon, const Picture& picture)
    : CHudElement(hud), m_weapon(weapon), m_picture(picture) {}

CHudAimSprite::~CHudAimSprite() { CHudAimSprite::Release(); }

bool CHudAimSprite::Init(int32_t) {
    if (!m_batch.Create(m_visual, m_hud->GetPack(), 1, m_picture.image)) return false;
    // Added hidden at (0, 0), so nothing shows there before the first Update places it.
    m_sprite = m_batch.Add(m_picture.rect, 0, 0, false);
    return true;
}

void CHudAimSprite::Release() {
    m_batch.Release();
    m_sprite = -1;
}

bool CHudAimSprite::Update() {
    CVector3 screen;
    // The batch is tested first, so nothing is projected without an image.
    if (!m_batch.Get() || !Project(*m_weapon->GetAimPoint(), screen)) {
        m_batch.Show(m_sprite, false);
        m_visible = false;
        return true;
    }
    m_batch.Show(m_sprite, true);
    // The picture's centre on the pixel nearest to the aim point.
    const int32_t sx = int32_t(screen.x + 0.5f), sy = int32_t(screen.y + 0.5f);
    const float bias = m_visual->GetTextureMgr() ? m_visual->GetTextureMgr()->GetPixelBias() : 0.0f;
    // With screen.x = 100.6 and a half width of 16, sx is 101 and the left edge 85, before the
    // bias.
    m_batch.Move(m_sprite, int32_t(float(sx - m_picture.halfWidth) + bias),
                 int32_t(float(sy - m_picture.halfHeight) + bias));
    m_visible = true;
    return true;
}

bool CHudAimSprite::Draw() {
    if (m_visible && Shown()) m_batch.Draw();
    return true;
}
