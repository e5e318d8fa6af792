#include "game/interface/HudAimSprite.h"

#include "engine/core/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/interface/HudSystem.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

const CHudAimSprite::Picture kReticle{"Hud_ARifle.tga", {1, 1, 26, 26}, 12, 12};
const CHudAimSprite::Picture kZoomScope{"Zoom.tga", {0, 0, 353, 229}, 176, 114};

}  // namespace

CHudAimSprite::CHudAimSprite(HudSystem* hud, CWeapon* weapon, const Picture& picture)
    : CHudElement(hud), m_weapon(weapon), m_picture(picture) {}

CHudAimSprite::~CHudAimSprite() { CHudAimSprite::Release(); }

bool CHudAimSprite::Init(int32_t) {
    m_batch = m_hud->CreateBatch(1, m_picture.image);
    if (!m_batch) return false;
    m_sprite = m_batch->AddSprite(m_picture.rect, 0, 0, 0, false);
    return true;
}

void CHudAimSprite::Release() {
    if (!m_batch) return;
    m_batch->RemoveSprite(m_sprite);
    m_batch->Release();
    m_batch = nullptr;
    m_sprite = -1;
}

bool CHudAimSprite::Update() {
    CVector3 screen;
    if (!m_batch || !Project(*m_weapon->GetAimPoint(), screen)) {
        if (m_batch) m_batch->SetVisible(m_sprite, false);
        m_visible = false;
        return true;
    }
    m_batch->SetVisible(m_sprite, true);
    // The picture's centre on the pixel nearest to the aim point.
    const int32_t sx = int32_t(screen.x + 0.5f), sy = int32_t(screen.y + 0.5f);
    const float bias = m_visual->GetTextureMgr() ? m_visual->GetTextureMgr()->GetPixelBias() : 0.0f;
    m_batch->SetPosition(m_sprite, int32_t(float(sx - m_picture.halfWidth) + bias),
                         int32_t(float(sy - m_picture.halfHeight) + bias));
    m_visible = true;
    return true;
}

bool CHudAimSprite::Draw() {
    if (m_batch && m_visible && Shown()) m_batch->Draw(0, 1);
    return true;
}

CHudReticle::CHudReticle(HudSystem* hud, CWeapon* weapon) : CHudAimSprite(hud, weapon, kReticle) {}

CHudZoom::CHudZoom(HudSystem* hud, CWeapon* weapon) : CHudAimSprite(hud, weapon, kZoomScope) {}

bool CHudZoom::Shown() const { return m_weapon->GetOwner() && m_weapon->GetOwner()->IsZoomed(); }
