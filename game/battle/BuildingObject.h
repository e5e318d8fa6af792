#pragma once
// A placed building, tree, bridge or free object. It owns its intact model, the broken model
// shown after destruction, the explosion and the sound of its destruction (the last three only
// when it is destructible), and the list of terrain patches it covers. A destructible object
// is destroyed once, when a hit brings its durability to 0; nothing repairs it.
#include "engine/core/Vector3.h"
#include "game/battle/MapObject.h"

#include <cstdint>
#include <vector>

class CEffect;
class CModel;
class CSoundEffect;
struct MapObjectPlacement;

class CBuildingObject : public CMapObject {
public:
    static constexpr float kFullDurability = 50.0f;

    // Takes the placement's values and the intact model (owned from now on).
    CBuildingObject(const MapObjectPlacement& placement, CModel* model);
    ~CBuildingObject() override;

    bool Check(uint32_t value) override { return true; }
    bool Update() override;
    bool Damage(int32_t amount) override;

    // The destructible parts, each owned from now on (any of them may be null).
    void SetDestructionParts(CModel* broken, CEffect* effect, CSoundEffect* sound);
    void SetAnimated(bool animated) { m_animated = animated ? 1 : 0; }

    const char* GetName() const { return m_name; }
    CModel* GetModel() const { return m_model; }
    CModel* GetBrokenModel() const { return m_brokenModel; }
    CEffect* GetEffect() const { return m_effect; }
    CSoundEffect* GetSound() const { return m_sound; }
    int32_t GetType() const { return m_type; }
    int32_t GetReg() const { return m_reg; }
    uint8_t GetAttribute() const { return m_attribute; }
    bool IsDestructible() const { return m_destructible != 0; }
    // 0 or less: destroyed (for a destructible object).
    int32_t GetDurability() const { return m_durability; }
    bool IsDestroyed() const { return IsDestructible() && m_durability <= 0; }
    const CVector3& GetPosition() const { return m_position; }
    int32_t GetYaw() const { return m_yaw; }
    int32_t GetExtra1() const { return m_extra1; }
    int32_t GetExtra2() const { return m_extra2; }
    bool IsAnimated() const { return m_animated != 0; }

    // The terrain patches the object covers (set by the map); replaces the previous list.
    void SetPatches(std::vector<int32_t> patches) { m_patches = std::move(patches); }
    int32_t GetPatchCount() const { return static_cast<int32_t>(m_patches.size()); }
    const int32_t* GetPatches() const { return m_patches.data(); }

private:
    char m_name[64] = {};
    CModel* m_model = nullptr;
    CModel* m_brokenModel = nullptr;
    int32_t m_type = 2;
    int32_t m_reg = 0;
    uint8_t m_attribute = 0;
    uint8_t m_destructible = 0;
    int32_t m_durability = 0;
    CVector3 m_position;
    int32_t m_yaw = 0;
    int32_t m_extra1 = 0;
    int32_t m_extra2 = 0;
    CEffect* m_effect = nullptr;
    CSoundEffect* m_sound = nullptr;
    uint8_t m_animated = 0;
    std::vector<int32_t> m_patches;
};
