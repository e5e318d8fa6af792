#pragma once
// What a tool checking a battle learns of every frame a computer gunner holds its fire for a
// squad mate near its line of fire, though the weapon's own check would let it fire. One watcher
// at a time; the battle itself never reads what the watcher keeps.
class CUnit;

class IHoldWatcher {
public:
    virtual ~IHoldWatcher() = default;
    virtual void OnMateHold(const CUnit* gunner) = 0;
};

// Null stops watching.
void SetHoldWatcher(IHoldWatcher* watcher);
void ReportMateHold(const CUnit* gunner);
