#pragma once
// The pocket equipment a power loader carries in its two pocket slots. None has a model.
// The probe launcher drops sensor probes at its owner's body; the multi-sensor widens its
// owner's detection for 30 seconds a use; the passive sensor and the spare magazine act only
// through the unit that mounts them.
#include "game/weapons/Weapon.h"

class CSoundEffect;

class CWeaponPocketProve : public CWeapon {
public:
    explicit CWeaponPocketProve(CY3DVisualContext* visual = nullptr) : CWeapon(visual) {}
    ~CWeaponPocketProve() override;

    bool LoadFrameInfo(const char*) override { return true; }
    void Reload() override;
    // The fire step, then the pool.
    bool Update() override;
    bool Draw() override;
    bool PullTrigger() override { return StandardPull(m_dryFireSound); }
    bool CheckLineOfFire() override { return true; }
    void FireStep() override;

    // The launcher takes over the one reference of each sound.
    void SetSounds(CSoundEffect* fire, CSoundEffect* dryFire);
    CSoundEffect* GetFireSound() const { return m_fireSound; }
    CSoundEffect* GetDryFireSound() const { return m_dryFireSound; }

protected:
    // Its sounds play at the owner's body.
    const CModel* SoundModel() const override;

private:
    int32_t m_shotCounter = 0;
    CSoundEffect* m_fireSound = nullptr;
    CSoundEffect* m_dryFireSound = nullptr;
};

class CWeaponPocketMultiSensor : public CWeapon {
public:
    static constexpr int32_t kBoostFrames = 1800;

    explicit CWeaponPocketMultiSensor(CY3DVisualContext* visual = nullptr) : CWeapon(visual) {}

    bool LoadFrameInfo(const char*) override { return true; }
    void Reload() override;
    // The fire step, then the boost timer.
    bool Update() override;
    bool Draw() override { return true; }
    bool PullTrigger() override { return StandardPull(nullptr); }
    bool CheckLineOfFire() override { return true; }
    void FireStep() override;

    // A boost is in force.
    bool IsActive() const { return m_active != 0; }
    int32_t GetActiveTimer() const { return m_activeTimer; }

private:
    int32_t m_shotCounter = 0;
    uint8_t m_active = 0;
    int32_t m_activeTimer = 0;
};

// Equipment without behaviour of its own: everything succeeds and does nothing.
class CWeaponPocketInert : public CWeapon {
public:
    explicit CWeaponPocketInert(CY3DVisualContext* visual) : CWeapon(visual) {}

    bool LoadFrameInfo(const char*) override { return true; }
    void Reload() override {}
    bool Draw() override { return true; }
    bool ReleaseTrigger() override { return true; }
    bool CheckLineOfFire() override { return true; }
};

class CWeaponPocketPassiveSensor : public CWeaponPocketInert {
public:
    explicit CWeaponPocketPassiveSensor(CY3DVisualContext* visual = nullptr) : CWeaponPocketInert(visual) {}
};

class CWeaponPocketMagazine : public CWeaponPocketInert {
public:
    explicit CWeaponPocketMagazine(CY3DVisualContext* visual = nullptr) : CWeaponPocketInert(visual) {}
};
