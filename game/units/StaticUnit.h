#pragma once
// Units that stand where the mission placed them, never move and never fire, but can be
// damaged and destroyed (a kill for the attacker): the submarine and the map-object unit.
// They differ only in their unit type.
#include "game/units/Unit.h"

class CSoundEffect;

class CStaticUnit : public CUnit {
public:
    static constexpr int32_t kDestroyedState = 2;

    ~CStaticUnit() override;

    bool Init() override;
    bool LoadFrameInfo(const char* path) override { return true; }
    // Alive until the durability is gone; then Alive is cleared, the destruction sound and
    // effect start once, and the wreck stays drawn.
    bool Update() override;
    bool SetControl(const ControlBlock* control) override { return true; }
    void SetVisible(bool visible) override { ShowModel(visible); }
    // No armour; Alive stays set until the next update.
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override;
    bool CollideMapObjects() override { return false; }
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    bool SetWeapon(int32_t slot, CWeapon* weapon) override { return true; }
    int32_t NextWeapon() override { return -1; }
    CMatrix* GetAimMatrix() override;
    bool SetTarget(CUnit* unit) override;

    CSoundEffect* GetDestroyedSound() const { return DestroyedSound; }
    // Takes over the creator's reference.
    void SetDestroyedSound(CSoundEffect* sound);

protected:
    explicit CStaticUnit(int32_t type) : m_type(type) {}

    CSoundEffect* DestroyedSound = nullptr;

private:
    int32_t m_type;
};

class CSubmarine : public CStaticUnit {
public:
    CSubmarine() : CStaticUnit(kUnitSubmarine) { Init(); }
};

class CMapObjectUnit : public CStaticUnit {
public:
    CMapObjectUnit() : CStaticUnit(kUnitMapObject) { Init(); }
};
