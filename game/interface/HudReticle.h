#pragma once
// The reticle of the guns and launchers: a small cross on the weapon's aim point.
#include "game/interface/HudAimSprite.h"

class CHudReticle : public CHudAimSprite {
public:
    CHudReticle(HudSystem* hud, CWeapon* weapon);
};
