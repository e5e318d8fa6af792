#pragma once
// One element of the HUD: the reticle, zoom scope or missile sight of a weapon slot, or the
// unit markers common to every slot. HudSystem owns its elements and calls Init right after
// construction; Update and Draw run in every frame that draws the battle view while the
// element is active.
#include <cstdint>

class CBattleWorld;
class CUnit;
class CY3DVisualContext;
class CVector3;
class HudSystem;

class CHudElement {
public:
    explicit CHudElement(HudSystem* hud);
    virtual ~CHudElement() = default;
    CHudElement(const CHudElement&) = delete;
    CHudElement& operator=(const CHudElement&) = delete;

    // Loads the images and makes the sprites and sounds; false when the element has nothing
    // to draw with (no render context, or its image is missing from the pack).
    virtual bool Init(int32_t layout) = 0;
    // Gives back what Init made; safe to call twice.
    virtual void Release() = 0;
    virtual bool Reset() { return true; }
    virtual bool Update() = 0;
    virtual bool Draw() = 0;
    // The element stops being the active one.
    virtual bool Deactivate() { return true; }

protected:
    // The world point on the screen (x, y in pixels, z the depth); false for a point behind the
    // camera or without a camera.
    bool Project(const CVector3& world, CVector3& screen) const;
    // The player's unit; null without one.
    CUnit* PlayerUnit() const;

    HudSystem* m_hud;
    CY3DVisualContext* m_visual;
    CBattleWorld* m_world;
};
