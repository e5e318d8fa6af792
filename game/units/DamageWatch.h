#pragma once
// What a tool checking a battle learns of every hit: the unit hit, the weapon that hit it (null
// when unknown), the durability it lost and whether the hit destroyed it. One watcher at a
// time; the battle itself never reads what the watcher keeps.
#include <cstdint>

class CUnit;
class CWeapon;

struct DamageEvent {
    const CUnit* target = nullptr;
    const CWeapon* weapon = nullptr;
    int64_t taken = 0;
    bool destroyed = false;
};

class IDamageWatcher {
public:
    virtual ~IDamageWatcher() = default;
    virtual void OnDamage(const DamageEvent& event) = 0;
};

// Null stops watching.
void SetDamageWatcher(IDamageWatcher* watcher);
void ReportDamage(const DamageEvent& event);
