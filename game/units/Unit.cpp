/*
 * Holds the behaviour the unit classes share: defaults, placing, damage, the frame-information
 * file and the chase camera. InitBase clears a unit during construction and UnitMgr then fills it
 * in. Front, Right and Up are copies of the model's axes, so they have to be taken again after the
 * model turns. A hit goes through ApplyDamage, which reports it, credits the kill, tells the squad
 * member and marks the attacker in the contact table.
 */
#include "game/units/Unit.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/SquadMember.h"
#include "game/data/ByteCodec.h"
#include "game/units/DamageWatch.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

namespace {

constexpr int32_t kFrameInfoVersion = 1;

}  // namespace

void CUnit::SetSquad(CSquad* squad, CSquadMember* member, int32_t side) {
    Squad = squad;
    Member = member;
    Side = side;
}

void CUnit::MoveTo(const CVector3& position, int32_t yaw, int32_t yaw2) {
    const CVector3 shift = position - Position;
    // Subtracts unsigned because the signed difference could overflow: 2000000000 less -2000000000
    // wraps to -294967296, which is the same turn modulo 2^32.
    const int32_t turn = int32_t(uint32_t(yaw) - uint32_t(Yaw));  // any heading a peer sends
    Position = position;
    Yaw = yaw;
    Yaw2 = yaw2;
    if (!Model) {
        return;
    }
    Model->RotateY(turn);
    Model->Move(shift.x, shift.y, shift.z);
    Model->UpdateMatrix(0);
    TakeModelAxes();
}

// Reads Model without a check, so a caller makes sure there is one and updates its matrix first.
void CUnit::TakeModelAxes() {
    Front = *Model->GetFront();
    Right = *Model->GetRight();
    Up = *Model->GetUp();
}

void CUnit::SetDurability(int32_t value) {
    Durability = value;
    UpdateLifeRatio();
}

void CUnit::ClearWarning(int32_t lamp) {
    if (lamp >= 0 && lamp < kWarningLamps) {
        Warnings[lamp] = 0;
    }
}

void CUnit::AdjustZoom(float delta) {
    if (Zoomed) {
        ZoomFactor = std::clamp(ZoomFactor + delta, 1.0f, 5.0f);
    }
}

void CUnit::DrawModel() {
    if (Model) {
        Model->Draw(true);
    }
}

UnitContact* CUnit::ContactOf(const CUnit* unit) {
    // as_const selects the const overload below; without it this function would call itself
    // without end.
    return const_cast<UnitContact*>(std::as_const(*this).ContactOf(unit));
}

const UnitContact* CUnit::ContactOf(const CUnit* unit) const {
    const auto named = [unit](const UnitContact& entry) { return entry.Unit == unit; };
    const UnitContact* entry = std::find_if(std::begin(Contacts), std::end(Contacts), named);
    return entry != std::end(Contacts) ? entry : nullptr;
}

bool CUnit::SquadKnows(const CUnit* unit) const {
    const UnitContact* entry = ContactOf(unit);
    return entry && entry->KnownToSquad;
}

CVector3 CUnit::GetCenter() const {
    CVector3 centre = Position;
    if (Model) {
        Model->GetCenter(&centre);
    }
    return centre;
}

// Does not write Country, Durability or LifeRatio; UnitMgr::FillIdentity sets those after
// construction, and replaces the side chosen here.
void CUnit::InitBase(int32_t type, int32_t state) {
    std::memset(TypeName, 0, sizeof TypeName);
    Type = type;
    Reg = 0;
    Side = type == kUnitGunBattery ? 1 : 0;
    Squad = nullptr;
    Member = nullptr;
    std::fill(std::begin(Contacts), std::end(Contacts), UnitContact{});
    std::fill(std::begin(IncomingMissiles), std::end(IncomingMissiles), IncomingMissile{});
    Spec = UnitSpec{};
    Target = nullptr;
    PrevTarget = nullptr;
    TargetLock = 0;
    PrevControl = ControlBlock{};
    Control = ControlBlock{};
    Model = nullptr;
    std::fill(std::begin(Weapons), std::end(Weapons), nullptr);
    std::fill(std::begin(WeaponFrames), std::end(WeaponFrames), nullptr);
    GripFrames[0] = GripFrames[1] = nullptr;
    GripFrameData[0] = GripFrameData[1] = nullptr;
    Map = nullptr;
    KillEffect = nullptr;
    Alive = 1;
    Position = Front = Right = Up = CVector3();
    Yaw = Yaw2 = YawDelta = 0;
    VerticalSpeed = Speed = 0.0f;
    RadarOn = 0;
    std::fill(std::begin(Warnings), std::end(Warnings), uint8_t{0});
    SelectedWeapon = -1;
    Zoomed = 0;
    ZoomFactor = 1.0f;
    State = state;
}

void CUnit::InitSpecDefaults() {
    Spec = UnitSpec{};
    // Pi / 3, an opening of 60 degrees.
    Spec.SensorAngle = 1.0471976f;
    Spec.Gravity = kUnitGravity;
    Spec.MaxDurability = 800;
    Spec.ForwardSpeed = 0.3f;
    Spec.ReverseSpeed = 0.1f;
    Spec.BodyTurnSpeed = 128;
}

void CUnit::UpdateLifeRatio() {
    // A unit without a maximum has no life to measure: 0, never a division by zero.
    LifeRatio = Spec.MaxDurability > 0 ? float(Durability) / float(Spec.MaxDurability) : 0.0f;
}

namespace {

// One watcher for all units, not owned: setting another replaces it, null turns reports off, and
// it has to be unset before it is destroyed.
IDamageWatcher* g_damageWatcher = nullptr;

}  // namespace

void SetDamageWatcher(IDamageWatcher* watcher) { g_damageWatcher = watcher; }

void ReportDamage(const DamageEvent& event) {
    if (g_damageWatcher) g_damageWatcher->OnDamage(event);
}

bool CUnit::ApplyDamage(int32_t amount, CBullet* source, bool keepAlive) {
    // Hits on a unit already at zero end here, so its destruction is reported and credited once.
    if (Durability <= 0) {
        return true;
    }
    // Kept in the i32 range whatever the amount (it comes from weapon data).
    const int32_t before = Durability;
    // The subtraction is done in 64 bits: durability 5 with amount -2147483648 gives 2147483653,
    // which is clamped to 2147483647 instead of overflowing.
    Durability = int32_t(std::clamp<int64_t>(int64_t(Durability) - amount, INT32_MIN, INT32_MAX));
    CWeapon* weapon = source ? source->GetWeapon() : nullptr;
    CUnit* attacker = weapon ? weapon->GetOwner() : nullptr;
    // Reported before the durability is raised back to zero, and only for the points really lost:
    // 30 points hit by 50 leave -20, and the event says 30.
    ReportDamage({this, weapon, int64_t(before) - std::max(Durability, 0), Durability <= 0});
    if (Durability <= 0) {
        Durability = 0;
        // Set ahead of the callbacks below, which run before the ratio is worked out again.
        LifeRatio = 0.0f;
        if (!keepAlive) {
            Alive = 0;
        }
        if (attacker && attacker->GetMember()) {
            attacker->GetMember()->AddKill(this);
        }
        if (Member) {
            Member->OnDestroyed(attacker);
        }
    }
    UpdateLifeRatio();
    if (keepAlive || !attacker) {
        return true;
    }
    if (UnitContact* entry = ContactOf(attacker)) {
        entry->AttackedBy = 1;
        Warnings[kAttackedLamp] = 1;
    }
    return true;
}

// The model has to be set first, since the mount frames are looked up in it; without one they all
// become null.
bool CUnit::ReadFrameInfo(const char* path, std::span<int32_t> classValues) {
    auto resolved = platform::ResolveGamePath(path ? path : "", platform::PathUse::Read);
    std::string bytes;
    // Version, class values and mount frames at four bytes each: 6 class values and 11 mounts make
    // 4 * 18 = 72 bytes.
    const size_t recordBytes = 4 * (1 + classValues.size() + kWeaponSlots);
    // The record is the start of the file; whatever follows it is not read.
    if (!resolved || !platform::ReadFileStart(*resolved, recordBytes, bytes)) {
        return false;
    }
    CByteReader in(bytes);
    int32_t version = 0;
    if (!in.I32(version) || version != kFrameInfoVersion) {
        return false;
    }
    // A file that ends early sets what it holds: the class values it does not reach keep what
    // the caller put there, the mount frames it does not reach are none.
    for (int32_t& value : classValues) {
        if (!in.I32(value)) {
            break;
        }
    }
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        int32_t position = -1;
        in.I32(position);
        WeaponFrames[slot] = FrameAt(position);
    }
    return true;
}

void CUnit::PresetFrameInfo(std::span<int32_t> values, std::span<const int32_t> animStart,
                            std::span<const int32_t> animEnd) {
    // Starts go first and ends directly after them, so values must hold both spans. With 3 of
    // each, entries 0 to 5 are ranges and the rest stay -1.
    std::fill(values.begin(), values.end(), -1);
    std::copy(animStart.begin(), animStart.end(), values.begin());
    std::copy(animEnd.begin(), animEnd.end(), values.begin() + std::ptrdiff_t(animStart.size()));
}

CFrame* CUnit::FrameAt(int32_t position) const {
    return Model && position >= 0 ? Model->GetFrame(position) : nullptr;
}

int32_t CUnit::SetupChaseCamera(CCamera* camera, float eyeHeight, const CFrame* behind) const {
    if (!camera || !Model) {
        return 0;
    }
    const CFrame* first = behind ? behind : Model->GetFirstFrame();
    CVector3 direction(0.0f, 0.0f, 1.0f);
    if (first) {
        const CMatrix& m = first->GetWorldMatrix();
        direction = CVector3(m.Get(3, 1), 0.0f, m.Get(3, 3));
    }
    // A frame pointing straight up or down has no horizontal part to normalise; the eye then
    // stands directly over the model.
    if (direction.x != 0.0f || direction.z != 0.0f) {
        direction.Normalize();
    }
    const CVector3& at = *Model->GetPosition();
    CVector3 eye(at.x - direction.x * 10.0f, at.y + eyeHeight, at.z - direction.z * 10.0f);
    CVector3 target(at.x, at.y + 5.0f, at.z);
    if (Map) {
        // Measured under the eye, not under the unit, so that a slope behind the unit cannot cover
        // the camera: ground at 20 lifts the eye to at least 21.
        float ground = Map->GetGroundHeight(eye.x, eye.z) + 1.0f;
        eye.y = std::max(eye.y, ground);
    }
    const CVector3 up(0.0f, 1.0f, 0.0f);
    camera->SetPerspective(60.0f, 1.0f, 500.0f, 0.0f);
    camera->ResetOrientation();
    camera->LookAt(&eye, &target, &up);
    camera->Update();
    return 1;
}

void CUnit::ShowModel(bool visible) {
    if (Model) {
        Model->SetFrameDrawFlag(visible, -1);
    }
}
