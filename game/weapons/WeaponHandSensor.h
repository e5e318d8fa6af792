#pragma once
// The hand sensor: held in one hand, it widens its owner's detection while it is raised and
// ready, and sounds a start sound followed by a loop that follows it until it is stowed.
#include "game/weapons/Weapon.h"

class CSoundEffect;

// Adds (or takes back) the item's correction to the owner's detection: its radar range when
// it has a radar (range above 0), else its sensor angle.
void ChangeDetection(CUnit* owner, const WeaponParam& param, bool add);

class CWeaponHandSensor : public CWeapon {
public:
    explicit CWeaponHandSensor(CY3DVisualContext* visual = nullptr) : CWeapon(visual) {}
    ~CWeaponHandSensor() override;

    // The sound step, then the model on its mount.
    bool Update() override;
    bool CheckLineOfFire() override { return false; }
    bool ReleaseTrigger() override { return true; }
    // Becoming ready plays the start sound and applies the boost; leaving ready removes it;
    // stowing stops the loop.
    void SetReady(int32_t ready) override;
    void FireStep() override;

    // The sensor takes over the one reference of each sound.
    void SetSounds(CSoundEffect* start, CSoundEffect* loop);
    CSoundEffect* GetStartSound() const { return m_startSound; }
    CSoundEffect* GetLoopSound() const { return m_loopSound; }
    int32_t GetStartChannel() const { return m_startChannel; }
    int32_t GetLoopChannel() const { return m_loopChannel; }

private:
    CSoundEffect* m_startSound = nullptr;
    CSoundEffect* m_loopSound = nullptr;
    int32_t m_startChannel = -1;
    int32_t m_loopChannel = -1;
};
