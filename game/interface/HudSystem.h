#pragma once
// The HUD over the battle view: one element for each weapon slot of the player's unit, chosen
// by the weapon's type (reticle, zoom scope or missile sight; none for sensors and equipment),
// and the unit markers common to all. Each frame it updates and draws the markers and the
// element of the selected slot. Owned by the battle scene, which makes it once the world is
// built and calls Update and Draw in the frames that draw the battle view.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CBattleWorld;
class CHudElement;
class CPackFile;
class CUnit;
class CY3DVisualContext;

class HudSystem {
public:
    static constexpr int kWeaponSlots = 11;
    static constexpr int32_t kLayout = 1;

    HudSystem(CBattleWorld* world, const char* baseDirectory);
    ~HudSystem();
    HudSystem(const HudSystem&) = delete;
    HudSystem& operator=(const HudSystem&) = delete;

    // Opens the console's image pack and makes the elements; the argument is not used.
    // Elements are made once: a weapon that changes slot later keeps its slot's element.
    bool Init(int32_t unused);
    bool Update();
    bool Draw();
    bool Reset();

    CY3DVisualContext* GetVisualContext() const { return m_visual; }
    CBattleWorld* GetWorld() const { return m_world; }
    // The player's unit; null without a world or a local player.
    CUnit* GetPlayerUnit() const;
    CPackFile* GetPack() const { return m_pack.get(); }

    // -1 before the first update and while no slot is selected.
    int32_t GetCurrentSlot() const { return m_currentSlot; }
    // Null for a slot without an element.
    CHudElement* GetElement(int32_t slot) const;
    CHudElement* GetUnitMarkers() const { return m_markers.get(); }

private:
    // The element for a weapon type, or null (sensors, equipment and unknown types).
    std::unique_ptr<CHudElement> MakeWeaponElement(int32_t slot);

    std::string m_baseDirectory;
    CY3DVisualContext* m_visual;
    CBattleWorld* m_world;
    std::unique_ptr<CPackFile> m_pack;
    int32_t m_currentSlot = -1;
    std::array<std::unique_ptr<CHudElement>, kWeaponSlots> m_weapons;
    std::unique_ptr<CHudElement> m_markers;
};
