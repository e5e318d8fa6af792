/*
 * Folds the state of a battle into one 64-bit value, so that two runs can be compared by a single
 * number. Compute feeds one running hash in a fixed order: world counters, units with their
 * controls and contacts, squad members, then the random generator. Adding, dropping or moving a
 * field changes the results, so values compare only between builds that hash the same fields in
 * the same order. Addresses stay out of the hash, because they differ from run to run.
 */
#include "game/battle/BattleChecksum.h"

#include <cstring>

#include "engine/core/Random.h"
#include "game/ai/AiBase.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"

namespace {

// FNV-1a over the little-endian bytes of each value.
class Fnv1a64 {
public:
    void U8(uint8_t v) {
        // FNV-1a mixes the byte in before multiplying; the product wraps at 64 bits, which is well
        // defined for unsigned values.
        m_hash ^= v;
        m_hash *= 0x100000001b3ull;
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Shifting sends the low byte first on any machine: 0x01020304 goes in as 04, 03, 02,
            // 01.
            U8(uint8_t(v >> (8 * i)));
        }
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v) {
        uint32_t bits = 0;
        // Hashes the exact bits, so the smallest rounding difference shows, and 0.0 and -0.0 count
        // as different.
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Vec(const CVector3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// The logical fields of one entry; the Unit pointer counts only as present or not.
void HashContact(Fnv1a64& h, const UnitContact& c) {
    h.U8(c.Unit ? 1 : 0);
    h.Vec(c.LocalDir);
    h.Vec(c.WorldDir);
    h.F32(c.Distance);
    h.U8(c.InRadarRange);
    h.U8(c.InSensorAngle);
    h.U8(c.InSensorRange);
    for (uint8_t v : c.InWeaponRange) {
        h.U8(v);
    }
    h.U8(c.InAimCone);
    h.U8(c.SightBlocked);
    h.U8(c.Detected);
    h.U8(c.KnownToSquad);
    h.U8(c.TargetedBy);
    h.U8(c.AttackedBy);
    h.U8(c.SeenBy);
    h.I32(c.ScanProgress);
}

void HashControl(Fnv1a64& h, const ControlBlock& c) {
    h.F32(c.Forward);
    h.F32(c.Turn);
    h.F32(c.Pitch);
    h.F32(c.Strafe);
    h.U8(c.Dash);
    h.U8(c.Fire);
    h.U8(c.RadarToggle);
    h.U8(c.RangeCycle);
    for (uint8_t v : c.WeaponSelect) {
        h.U8(v);
    }
}

void HashUnit(Fnv1a64& h, const CBattleWorld& world, const CUnit& unit) {
    h.Vec(unit.GetPosition());
    h.Vec(unit.GetFront());
    h.Vec(unit.GetRight());
    h.Vec(unit.GetUp());
    h.I32(unit.GetYaw());
    h.I32(unit.GetYaw2());
    h.I32(unit.GetDurability());
    h.F32(unit.GetLifeRatio());
    h.U8(unit.IsAlive() ? 1 : 0);
    h.I32(unit.GetState());
    h.I32(unit.GetSelectedWeapon());
    // The target goes in as its list index, with -1 for none.
    h.I32(unit.GetTarget() ? world.GetUnitIndex(unit.GetTarget()) : -1);
    HashControl(h, unit.GetControl());
    // Covers the whole table, so values left in entries without a unit count too.
    for (int i = 0; i < kMaxUnits; ++i) {
        HashContact(h, unit.GetContacts()[i]);
    }
}

void HashMember(Fnv1a64& h, const CSquadMember& member) {
    h.I32(member.GetStatus());
    h.I32(member.GetKills());
    const CUnitController* controller = member.GetController();
    // The -1 marks a member without a controller, for whom no order fields follow.
    h.I32(controller ? controller->GetKind() : -1);
    if (controller) {
        const CMessage& order = controller->GetLastOrder();
        h.I32(order.Code);
        h.I32(order.Param);
        if (const auto* ai = dynamic_cast<const CAiBase*>(controller)) {
            h.I32(ai->GetOrderState());
        }
    }
}

}  // namespace

uint64_t BattleChecksum::Compute(const CBattleWorld& world) {
    Fnv1a64 h;
    h.U32(world.GetFrame());
    h.I32(world.GetEndState());
    h.I32(world.GetUnitCount());
    // List order matters: the same units linked in another order give another value.
    for (const CUnit* unit = world.GetFirstUnit(); unit; unit = static_cast<const CUnit*>(unit->GetNext())) {
        HashUnit(h, world, *unit);
    }
    h.I32(world.GetSquadCount());
    for (const CSquad* squad = world.GetFirstSquad(); squad; squad = static_cast<const CSquad*>(squad->GetNext())) {
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            const CSquadMember* member = squad->GetMember(slot);
            // The presence byte keeps slots apart, so one member in slot 0 differs from the same
            // member in slot 1.
            h.U8(member ? 1 : 0);
            if (member) {
                HashMember(h, *member);
            }
        }
    }
    // Battles that look alike but have drawn different random numbers already differ here.
    if (const CRandom* random = world.GetRandom()) {
        for (uint32_t word : random->state) {
            h.U32(word);
        }
        h.I32(random->index);
    }
    return h.Value();
}
