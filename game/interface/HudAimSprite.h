#pragma once
// A HUD element that puts one picture on the screen point of the weapon's aim point: the base
// of the guns' reticle (CHudReticle) and the sniper rifle's zoom scope (CHudZoom).
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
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
    CSprite* GetBatch() const { return m_batch.Get(); }
    int32_t GetSpriteIndex() const { return m_sprite; }

    // The image of the pack, its source rectangle and the half size that centres it.
    struct Picture {
        const char* image;
        SpriteRect rect;
        int32_t halfWidth, halfHeight;
    };

protected:
    CHudAimSprite(HudSystem* hud, CWeapon* weapon, const Picture& picture);
    // Drawn in this frame once placed.
    virtual bool Shown() const { return true; }

    CWeapon* m_weapon;

private:
    const Picture& m_picture;
    ConsoleBatch m_batch;
    int32_t m_sprite = -1;
    bool m_visible = false;
};
