/*
 * Supplies the scope picture and shows it only while the weapon has an owner and that owner is
 * zoomed.
 */
#include "game/interface/HudZoom.h"

#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

const CHudAimSprite::Picture kZoomScope{"Zoom.tga", {0, 0, 353, 229}, 176, 114};

}  // namespace

CHudZoom::CHudZoom(HudSystem* hud, CWeapon* weapon) : CHudAimSprite(hud, weapon, kZoomScope) {}

bool CHudZoom::Shown() const { return m_weapon->GetOwner() && m_weapon->GetOwner()->IsZoomed(); }
