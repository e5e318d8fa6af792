#pragma once
// The sniper rifle's zoom scope: its picture on the weapon's aim point, shown only while the
// rifle's owner unit is zoomed.
#include "game/interface/HudAimSprite.h"

class CHudZoom : public CHudAimSprite {
public:
    CHudZoom(HudSystem* hud, CWeapon* weapon);

protected:
    bool Shown() const override;
};
