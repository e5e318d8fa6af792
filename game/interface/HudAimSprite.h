#pragma once
// The HUD elements that put one picture on the screen point of the weapon's aim point: the
// reticle of the guns and launchers, and the zoom scope of the sniper rifle, which shows only
// while its owner unit is zoomed.
#include <cstdint>

#include "game/interface/HudElement.h"

class CSprite;
class CWeapon;

class CHudAimSprite : public CHudElement {
public:
    ~CHudAimSprite() override;

    bool Init(int32_t layout) override;
    void Release() override;
    bool Update() override;
    bool Draw() override;

    // Placed on the aim point in the last update.
    bool IsPlaced() const { return m_visible; }
    CSprite* GetBatch() const { return m_batch; }
    int32_t GetSpriteIndex() const { return m_sprite; }

    // The image of the pack, its source rectangle and the half size that centres it.
    struct Picture {
        const char* image;
        int32_t rect[4];
        int32_t halfWidth, halfHeight;
    };

protected:
    CHudAimSprite(HudSystem* hud, CWeapon* weapon, const Picture& picture);
    // Drawn in this frame once placed.
    virtual bool Shown() const { return true; }

    CWeapon* m_weapon;

private:
    const Picture& m_picture;
    CSprite* m_batch = nullptr;
    int32_t m_sprite = -1;
    bool m_visible = false;
};

class CHudReticle : public CHudAimSprite {
public:
    CHudReticle(HudSystem* hud, CWeapon* weapon);
};

class CHudZoom : public CHudAimSprite {
public:
    CHudZoom(HudSystem* hud, CWeapon* weapon);

protected:
    bool Shown() const override;
};
