#pragma once
// What a person checking a battle needs of it: per unit its side, kind, whether it is alive,
// its durability (and the one it started with), the rounds it fired by weapon kind and the hits
// they scored on the other side, the hits it took by weapon kind and those from its own side,
// and its kills; per battle the damage dealt by weapon kind (-1: by nothing known); who scored
// on whom of the other side; who fired each hit on a unit of the firer's own side; and how long
// each computer gunner held its fire for a squad mate near its line of fire.
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "HoldRun.h"
#include "game/ai/HoldWatch.h"
#include "game/units/DamageWatch.h"
#include "game/units/Unit.h"

class CBattleWorld;

class CBattleStats : public IDamageWatcher, public IHoldWatcher {
public:
    CBattleStats() {
        SetDamageWatcher(this);
        SetHoldWatcher(this);
    }
    ~CBattleStats() override {
        SetDamageWatcher(nullptr);
        SetHoldWatcher(nullptr);
    }
    CBattleStats(const CBattleStats&) = delete;
    CBattleStats& operator=(const CBattleStats&) = delete;

    // Counts the rounds every unit's weapons spent since the last step.
    void Step(const CBattleWorld& world);
    void OnDamage(const DamageEvent& event) override;
    void OnMateHold(const CUnit* gunner) override;
    // "unit I side S kind K NAME alive yes|no durability D/MAX kills N shots K:N,... scored N
    // hits K:N,... start D own N" in the world's unit order, then "damage K:N,...", then per firer
    // and unit of the other side it hit "scored by unit J on unit I hits N", then per hit unit,
    // firer and weapon "own-side hit unit I by unit J player|computer squad-mate|other-squad
    // weapon K ROUND hits N" (ROUND: rifle, cannon, grenade-blast, missile, rocket, probe), then
    // per gunner that held its fire for a mate "held for a mate by unit I frames N longest M from
    // frame A to B" (the longest hold, from its first held frame to its last before the gunner
    // fired or its target changed, by the world's frame counter).
    void Print(const CBattleWorld& world) const;

private:
    struct UnitStats {
        std::map<int32_t, uint64_t> shots, hits;  // by weapon kind
        uint32_t kills = 0;
        uint32_t scored = 0;   // hits its rounds made on units of the other side
        uint32_t ownHits = 0;  // hits taken from units of its own side
        int32_t start = -1;    // the durability it started with
        bool heldNow = false;  // held its fire for a mate in the step under way
        CHoldRun holds;
        uint32_t ammo[kWeaponSlots]{};
        bool seen[kWeaponSlots]{};
    };

    // Hits on the own side: (hit unit, firer, weapon kind, round kind) -> count.
    using OwnSideKey = std::tuple<const CUnit*, const CUnit*, int32_t, int32_t>;
    void PrintOwnSideHits(const CBattleWorld& world) const;
    void PrintScoredOn(const CBattleWorld& world) const;
    void PrintHolds(const CBattleWorld& world) const;

    // Units are looked up by address only; output follows the world's order.
    std::map<const CUnit*, UnitStats> m_units;
    std::map<int32_t, int64_t> m_damage;
    std::map<OwnSideKey, uint32_t> m_ownSide;
    // Hits on the other side: (firer, hit unit) -> count.
    std::map<std::pair<const CUnit*, const CUnit*>, uint32_t> m_scoredOn;
    const CUnit* m_player = nullptr;
};
