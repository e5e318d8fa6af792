/*
 * Keeps a pool's projectiles in flight and finds what their last steps hit. LaunchEntry puts a
 * free entry at the muzzle, StepEntry moves it and stores the step's two ends in m_previous and
 * m_current, and the hit tests read that segment, so entries must be stepped before they are
 * tested. The tests change no entry themselves: they report to OnUnitHit, OnGroundHit and
 * OnObjectHit, which the pool classes override. Configure sizes the three arrays together, and one
 * index means the same projectile in each.
 */
#include "game/weapons/Bullet.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Frustum.h"
#include "engine/render/BoxMath.h"
#include "engine/render/Frame.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/data/BulletData.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/d3dx/Math.h"

namespace {

d3dx::Vector3 ToD3dx(const CVector3& v) { return {v.x, v.y, v.z}; }

CVector3 PointAlong(const CVector3* segment, float along) {
    const CVector3 d = segment[1] - segment[0];
    return CVector3(segment[0].x + d.x * along, segment[0].y + d.y * along, segment[0].z + d.z * along);
}

// Whether the segment's bounding box, widened by the radius, takes in the centre: the cheap test
// before the box's, never failing a segment that passes within the radius.
bool PassesWithin(const CVector3* segment, const CVector3& centre, float radius) {
    const CVector3& a = segment[0];
    const CVector3& b = segment[1];
    // With a step from x = 0 to x = 10 and a radius of 3, centres from x = -3 to x = 13 pass on
    // that axis. A centre near a corner can pass while farther off than the radius, which is why
    // the callers still test the box.
    return std::min(a.x, b.x) - radius <= centre.x && centre.x <= std::max(a.x, b.x) + radius &&
           std::min(a.y, b.y) - radius <= centre.y && centre.y <= std::max(a.y, b.y) + radius &&
           std::min(a.z, b.z) - radius <= centre.z && centre.z <= std::max(a.z, b.z) + radius;
}

}  // namespace

bool RayHitsObject(const CBuildingObject& object, const CVector3& origin, const CVector3& direction) {
    // An object lacking a model, collision frame, mesh or collision data cannot be hit, whatever
    // the ray.
    const CModel* model = object.GetModel();
    CFrame* frame = model ? model->GetCollisionFrame() : nullptr;
    const CMesh* mesh = frame ? frame->GetMesh() : nullptr;
    if (!mesh || !frame->HasCollision()) {
        return false;
    }
    const CVector3* vertices = frame->GetCollisionVertices();
    const uint16_t* faces = mesh->GetCollisionFaces();
    const uint32_t vertexCount = mesh->GetCollisionVertexCount();
    const uint32_t faceCount = mesh->GetCollisionFaceCount();
    const d3dx::Vector3 o = ToD3dx(origin);
    const d3dx::Vector3 d = ToD3dx(direction);
    for (uint32_t f = 0; f < faceCount; ++f) {
        // Each face is three vertex indices in a row. The index is widened before multiplying so
        // that a large face number cannot wrap in 32 bits.
        const uint16_t* index = faces + size_t(f) * 3;
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount) {
            continue;
        }
        // The null outputs drop the distance and the position on the face: the first face met
        // settles the answer, and it need not be the nearest.
        if (d3dx::IntersectTri(ToD3dx(vertices[index[0]]), ToD3dx(vertices[index[1]]), ToD3dx(vertices[index[2]]),
                               o, d, nullptr, nullptr, nullptr)) {
            return true;
        }
    }
    return false;
}

bool HasLandingSound(const CBattleMap& map, float x, float z) {
    MapCell cell;
    if (!map.GetCell(x, z, &cell)) {
        return false;
    }
    // The ground kind is the low four bits of the flags, so 0x27 is kind 7 and sounds, while 0x15
    // is kind 5 and is silent.
    const uint32_t kind = cell.Flags & 0xF;
    return kind <= 4 || kind == 7;
}

void CBullet::Configure(const BulletSetup& setup, const BulletRecord* record) {
    m_type = setup.Type;
    m_number = setup.Number;
    // A negative count becomes an empty pool here; converted directly it would turn into a huge
    // unsigned size.
    m_entryCount = setup.EntryCount > 0 ? uint32_t(setup.EntryCount) : 0;
    m_damage = setup.Damage;
    m_speed = setup.Speed;
    m_range = setup.Range;
    m_weapon = setup.Weapon;
    m_activeCount = 0;
    if (record) {
        std::memcpy(m_name, record->Name, sizeof m_name);
        // The copy takes the full width of m_name, so the last byte is forced to zero in case the
        // record's name fills it.
        m_name[sizeof m_name - 1] = '\0';
        m_trajectory = record->Trajectory;
        m_guidance = record->Guidance;
    }
    // Assigning replaces old contents as well as the size, so configuring again drops flights in
    // progress; the active count was zeroed above to match.
    m_previous.assign(m_entryCount, CVector3());
    m_current.assign(m_entryCount, CVector3());
    ProjectileEntry blank;
    blank.Matrix.Identity();
    m_entries.assign(m_entryCount, blank);
}

CUnit* CBullet::GetShooter() const { return m_weapon ? m_weapon->GetOwner() : nullptr; }

const ProjectileEntry* CBullet::GetEntry(int32_t index) const {
    return index >= 0 && uint32_t(index) < m_entryCount ? &m_entries[size_t(index)] : nullptr;
}

FlightBounds CBullet::GetFlightBounds() const {
    FlightBounds bounds;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].State == kProjectileFlying) {
            // Both ends go in, so the bounds cover the whole step and not just where the entry now
            // is.
            bounds.Add(m_previous[i]);
            bounds.Add(m_current[i]);
        }
    }
    return bounds;
}

int32_t CBullet::LaunchEntry(CFrame* muzzle, CUnit* target) {
    // A full pool is turned away by its count, without scanning the entries.
    if (!muzzle || m_activeCount >= int32_t(m_entryCount)) {
        return -1;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        ProjectileEntry& entry = m_entries[i];
        if (entry.State != kProjectileFree) {
            continue;
        }
        entry.Matrix = muzzle->GetWorldMatrix();
        entry.State = kProjectileFlying;
        // The slot may have served an earlier shot, so the flight's running values start afresh
        // along with its matrix.
        entry.Distance = 0.0f;
        entry.ListenerDistance = -1.0f;
        entry.WhizDone = 0;
        entry.Target = target;
        entry.FallSpeed = 0.0f;
        m_current[i] = boxmath::Row(entry.Matrix, 4);
        m_previous[i] = m_current[i];  // no step yet: none from where an earlier flight ended
        ++m_activeCount;
        return int32_t(i);
    }
    return -1;
}

// The index is not checked here. An entry at the origin facing (0, 0, 1) with speed 5 gets the
// step (0, 0, 0) to (0, 0, 5), and its distance grows by 5. That distance is the true path length
// only while the forward row has length one.
void CBullet::StepEntry(int32_t index) {
    ProjectileEntry& entry = m_entries[size_t(index)];
    // The step starts from the matrix, not from m_current, so a position that a pool class writes
    // into the matrix is where the next step begins.
    const CVector3 p = boxmath::Row(entry.Matrix, 4);
    const CVector3 f = boxmath::Row(entry.Matrix, 3);
    m_previous[size_t(index)] = p;
    const CVector3 next(p.x + f.x * m_speed, p.y + f.y * m_speed, p.z + f.z * m_speed);
    entry.Matrix.Set(4, 1, next.x);
    entry.Matrix.Set(4, 2, next.y);
    entry.Matrix.Set(4, 3, next.z);
    m_current[size_t(index)] = next;
    entry.Distance += m_speed;
}

bool TakeUnitTarget(CUnit* unit, UnitTarget* target) {
    const CModel* model = unit ? unit->GetModel() : nullptr;
    if (!model) {
        return false;
    }
    // These values are a snapshot of the model and go stale once the unit moves, so they are taken
    // anew for each round of tests.
    target->Unit = unit;
    model->GetBoxCornersAndPlanes(target->Box.corners, target->Box.planes);
    model->GetCenter(&target->Centre);
    target->Radius = model->GetRadius();
    return true;
}

bool CBullet::TestUnitEntries(CUnit* unit, uint8_t damage) {
    UnitTarget target;
    if (!TakeUnitTarget(unit, &target)) {
        return false;
    }
    bool hit = false;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].State != kProjectileFlying) {
            continue;
        }
        const CVector3 step[2] = {m_previous[i], m_current[i]};
        // The cheap test comes first to spare most entries the box test. The unit's life is not
        // asked about, so several entries can hit it in one call, even after one of them has
        // wrecked it.
        if (PassesWithin(step, target.Centre, target.Radius) && IsInFrustum(step, target.Box)) {
            hit = true;
            OnUnitHit(int32_t(i), unit, damage, nullptr);
        }
    }
    return hit;
}

bool CBullet::TestPassingEntries(const UnitTarget* targets, size_t count, uint8_t damage) {
    bool hit = false;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].State != kProjectileFlying) {
            continue;
        }
        const CVector3 step[2] = {m_previous[i], m_current[i]};
        const UnitTarget* first = nullptr;
        // Starts beyond 1, the end of the step, so that the first box met replaces it.
        float firstAlong = 2.0f;
        for (size_t k = 0; k < count; ++k) {
            const UnitTarget& target = targets[k];
            // A wreck stops no round passing through, nor does a box the step ends (or starts)
            // in: the unit's own test decides those.
            if (!target.Unit->IsAlive() || !PassesWithin(step, target.Centre, target.Radius) ||
                IsInFrustum(step, target.Box)) {
                continue;
            }
            const float along = SegmentEntry(step, target.Box);
            // A negative result is passed over. With boxes met at 0.6 and then 0.3, the second
            // replaces the first; on a tie the earlier target in the array stays.
            if (along >= 0.0f && along < firstAlong) {
                first = &target;
                firstAlong = along;
            }
        }
        if (first) {
            hit = true;
            const CVector3 point = PointAlong(step, firstAlong);
            OnUnitHit(int32_t(i), first->Unit, damage, &point);
        }
    }
    return hit;
}

bool CBullet::TestMapEntries(CBattleMap* map) {
    if (!map) {
        return false;
    }
    bool hit = false;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].State != kProjectileFlying) {
            continue;
        }
        const CVector3 at = m_current[i];
        const float ground = map->GetGroundHeight(at.x, at.z);
        // Only a point strictly below the ground strikes it, and the hit is reported at ground
        // height, not at the buried position. The ground goes first, so an entry that strikes it
        // is not tried against objects.
        if (at.y < ground) {
            hit = true;
            OnGroundHit(int32_t(i), map, CVector3(at.x, ground, at.z));
            continue;
        }
        if (hit) {
            continue;  // one map-object hit per call: later entries test the ground only
        }
        const CVector3 forward = boxmath::Row(m_entries[i].Matrix, 3);
        // Only objects listed for the sector under the current position are tried, and the first
        // one met in list order takes the hit. Objects with no durability left let the entry
        // through.
        for (const SectorObjectNode* node = map->GetSectorObjects(at.x, at.z); node; node = node->Next) {
            CBuildingObject* object = node->Object;
            if (object && object->GetDurability() > 0 && RayHitsObject(*object, m_previous[i], forward)) {
                hit = true;
                OnObjectHit(int32_t(i), object);
                break;
            }
        }
    }
    return hit;
}

void CBullet::MarkIncoming(CUnit* unit) const {
    CModel* model = unit ? unit->GetModel() : nullptr;
    if (!model) {
        return;
    }
    CVector3 centre;
    model->GetCenter(&centre);
    const CMatrix& w = *model->GetWorldMatrix();
    const UnitSpec& spec = *unit->GetParam();
    IncomingMissile* records = unit->GetIncomingMissiles();
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        const ProjectileEntry& entry = m_entries[i];
        if (entry.State != kProjectileFlying) {
            continue;
        }
        // A null Pool marks a free record. Several pools share the unit's records, so each call
        // continues after those already filled, and the caller must clear them before the first
        // pool.
        IncomingMissile* record = std::find_if(records, records + kIncomingMissiles,
                                               [](const IncomingMissile& r) { return r.Pool == nullptr; });
        if (record == records + kIncomingMissiles) {
            return;
        }
        CVector3 v = GetEntryCentre(int32_t(i)) - centre;
        const float d = v.Length();
        CVector3 local;
        if (d > 0.0f) {  // at the centre itself there is no direction to give
            const float inverse = 1.0f / d;
            v = CVector3(v.x * inverse, v.y * inverse, v.z * inverse);
            // Dot products with the unit's axes turn the world direction into its own: for a unit
            // facing +x, a missile 50 units away along +x gives a forward part of 1 and a distance
            // of 50.
            local = CVector3(boxmath::Row(w, 1).Dot(v), boxmath::Row(w, 2).Dot(v), boxmath::Row(w, 3).Dot(v));
        }
        record->Pool = const_cast<CBullet*>(this);
        record->LocalDir = local;
        record->Distance = d;
        // Either range is enough: at distance 800, a radar range of 500 and a sensor range of 1000
        // give 1.
        record->InRange = d <= spec.RadarRange || d <= spec.SensorRange ? 1 : 0;
        record->AimedAtMe = entry.Target == unit ? 1 : 0;
    }
}
