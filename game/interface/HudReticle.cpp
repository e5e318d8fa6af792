/*
 * Supplies the gun reticle's picture and leaves all behaviour to CHudAimSprite.
 */
#include "game/interface/HudReticle.h"

namespace {

const CHudAimSprite::Picture kReticle{"Hud_ARifle.tga", {1, 1, 26, 26}, 12, 12};

}  // namespace

CHudReticle::CHudReticle(HudSystem* hud, CWeapon* weapon) : CHudAimSprite(hud, weapon, kReticle) {}
