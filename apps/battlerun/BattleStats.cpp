/*
 * Gathers the figures of a battle unit by unit and prints them as lines of text. Step compares
 * each weapon's ammunition with the previous call's, so the runner calls it once before the first
 * update, as a baseline, and again after each update. OnDamage and OnMateHold add to the same
 * records, which are keyed by unit pointer; the units must therefore still exist when Print turns
 * those pointers into indices and names.
 */
#include "BattleStats.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/battle/BattleWorld.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"

namespace {

// Joins the counts in ascending kind order, so {1: 30, 4: 2} becomes "1:30,4:2". An empty map
// gives "-", which keeps a column in the line.
template <class Count>
std::string ByKind(const std::map<int32_t, Count>& counts) {
    std::string out;
    for (const auto& [kind, count] : counts) {
        if (!out.empty()) out += ',';
        out += std::to_string(kind) + ':' + std::to_string(count);
    }
    return out.empty() ? "-" : out;
}

// A kind of round by the bullet list's section; a grenade harms only by its blast.
const char* RoundName(int32_t round) {
    // kBulletTypeCount sizes the table: a new type without a name here would leave a null pointer
    // for printf.
    static const char* const kNames[kBulletTypeCount] = {"rifle", "cannon", "grenade-blast", "missile", "rocket", "probe"};
    return round >= 0 && round < kBulletTypeCount ? kNames[round] : "other";
}

}  // namespace

void CBattleStats::Step(const CBattleWorld& world) {
    // Kept for PrintOwnSideHits, which tells the player's hits from the computer's by this
    // pointer.
    m_player = world.GetPlayerUnit();
    for (int32_t i = 0; i < world.GetUnitCount(); ++i) {
        const CUnit* unit = world.GetUnitAt(i);
        if (!unit) continue;
        UnitStats& stats = m_units[unit];
        // A start of zero or more is kept, so later damage does not change it.
        if (stats.start < 0) stats.start = unit->GetDurability();
        bool fired = false;
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
            const CWeapon* weapon = unit->GetWeapon(slot);
            const uint32_t ammo = weapon ? weapon->GetAmmo() : 0;
            // Only a drop since the last step counts as shots: 30 to 27 adds 3, while a refill
            // from 0 to 30 adds none. A slot that was empty at the last step only sets its
            // baseline.
            if (weapon && stats.seen[slot] && ammo < stats.ammo[slot]) {
                stats.shots[weapon->GetType()] += stats.ammo[slot] - ammo;
                fired = true;
            }
            stats.ammo[slot] = ammo;
            stats.seen[slot] = weapon != nullptr;
        }
        stats.holds.Frame(world.GetFrame(), stats.heldNow, fired, unit->GetTarget());
        // Cleared only after the hold run has taken it, so each OnMateHold counts for one step.
        stats.heldNow = false;
    }
}

void CBattleStats::OnDamage(const DamageEvent& event) {
    // Damage without a weapon is filed under kind -1 and has no attacker, so it credits nobody.
    const int32_t kind = event.weapon ? event.weapon->GetType() : -1;
    ++m_units[event.target].hits[kind];
    m_damage[kind] += event.taken;
    const CUnit* attacker = event.weapon ? event.weapon->GetOwner() : nullptr;
    // A hit on the attacker's own side is kept out of its scored count.
    if (attacker && event.target && attacker->GetSide() == event.target->GetSide()) {
        ++m_units[event.target].ownHits;
        ++m_ownSide[{event.target, attacker, kind, event.weapon->GetData().BulletType}];
    } else if (attacker) {
        ++m_units[attacker].scored;
        ++m_scoredOn[{attacker, event.target}];
    }
    // Destroying a unit of the own side counts as a kill too.
    if (event.destroyed && attacker) ++m_units[attacker].kills;
}

void CBattleStats::OnMateHold(const CUnit* gunner) { m_units[gunner].heldNow = true; }

void CBattleStats::Print(const CBattleWorld& world) const {
    static const UnitStats kNone;
    for (int32_t i = 0; i < world.GetUnitCount(); ++i) {
        const CUnit* unit = world.GetUnitAt(i);
        if (!unit) continue;
        const auto found = m_units.find(unit);
        // A unit without a record prints zero counts; find, unlike operator[], adds none.
        const UnitStats& stats = found == m_units.end() ? kNone : found->second;
        const std::string name = platform::Cp932ToUtf8(unit->GetTypeName());
        std::printf("unit %d side %d kind %d %s alive %s durability %d/%d kills %u shots %s scored %u hits %s start %d own %u\n", i,
                    unit->GetSide(), unit->GetType(), name.empty() ? "-" : name.c_str(), unit->IsAlive() ? "yes" : "no",
                    unit->GetDurability(), unit->GetParam()->MaxDurability, stats.kills, ByKind(stats.shots).c_str(),
                    stats.scored, ByKind(stats.hits).c_str(), stats.start, stats.ownHits);
    }
    std::printf("damage %s\n", ByKind(m_damage).c_str());
    PrintScoredOn(world);
    PrintOwnSideHits(world);
    PrintHolds(world);
}

void CBattleStats::PrintHolds(const CBattleWorld& world) const {
    for (int32_t i = 0; i < world.GetUnitCount(); ++i) {
        const auto found = m_units.find(world.GetUnitAt(i));
        if (found == m_units.end() || found->second.holds.Held() == 0) continue;
        const CHoldRun& holds = found->second.holds;
        std::printf("held for a mate by unit %d frames %u longest %u from frame %u to %u\n", i, holds.Held(), holds.Longest(),
                    holds.LongestFrom(), holds.LongestTo());
    }
}

void CBattleStats::PrintScoredOn(const CBattleWorld& world) const {
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> lines;
    for (const auto& [key, hits] : m_scoredOn) {
        lines.emplace_back(world.GetUnitIndex(key.first), world.GetUnitIndex(key.second), hits);
    }
    // Pointer keys have no meaningful order, so the lines are sorted by unit index to keep reports
    // comparable.
    std::sort(lines.begin(), lines.end());
    for (const auto& [firer, target, hits] : lines) {
        std::printf("scored by unit %d on unit %d hits %u\n", firer, target, hits);
    }
}

void CBattleStats::PrintOwnSideHits(const CBattleWorld& world) const {
    struct Line {
        int32_t target, attacker, kind, round;
        bool player, mate;
        uint32_t hits;
    };
    std::vector<Line> lines;
    for (const auto& [key, hits] : m_ownSide) {
        const auto& [target, attacker, kind, round] = key;
        lines.push_back({world.GetUnitIndex(target), world.GetUnitIndex(attacker), kind, round, attacker == m_player,
                         attacker->GetSquad() == target->GetSquad(), hits});
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        // The player and mate flags follow from attacker and target, so they need no place in the
        // order.
        return std::tie(a.target, a.attacker, a.kind, a.round) < std::tie(b.target, b.attacker, b.kind, b.round);
    });
    for (const Line& line : lines) {
        std::printf("own-side hit unit %d by unit %d %s %s weapon %d %s hits %u\n", line.target, line.attacker,
                    line.player ? "player" : "computer", line.mate ? "squad-mate" : "other-squad", line.kind,
                    RoundName(line.round), line.hits);
    }
}
