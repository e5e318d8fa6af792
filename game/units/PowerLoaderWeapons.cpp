// The power loader's weapon slots and sensors: fitting, selecting and firing weapons, the
// radar switch, the lamps that depend on missiles, enemy sensors and the target, the scan of
// the target, and the view and zoom cameras.
#include <algorithm>

#include "engine/render/BoxMath.h"
#include "engine/render/Camera.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/units/PowerLoader.h"
#include "game/units/UnitNumbers.h"
#include "game/units/VectorOps.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr int kSelectableSlots = 6;  // hands, shoulders and pockets
constexpr int kLastSelectable = kSelectableSlots - 1;
constexpr int kNextWeaponTries = 7;
constexpr int kMissileLamp = 2;
constexpr int kWatchedLamp = 3;
constexpr int32_t kScanComplete = 1000;
constexpr float kScanDistance = 35.0f;
constexpr float kMagazineShare = 0.25f;
constexpr float kViewHeight = 8.0f;
constexpr float kViewFov = 60.0f;
constexpr float kZoomFov = 40.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 500.0f;
constexpr float kCameraClearance = 1.0f;

// A machine (side, type, reg) and the shoulder weapons (type, reg) whose mounting its own
// model shows on the grip frames.
struct GripFit {
    int32_t side, type, reg;
    int32_t weapons[5][2];
    int count;
};

constexpr GripFit kGripFits[] = {
    {0, 0, 0, {{6, 1}, {7, 1}, {7, 3}, {8, 0}, {9, 0}}, 5},
    {1, 0, 0, {{6, 0}, {7, 0}, {9, 0}, {10, 0}}, 4},
    {1, 0, 3, {{6, 0}, {7, 0}, {9, 0}, {10, 0}}, 4},
};

bool ShowsGrip(int32_t side, int32_t type, int32_t reg, const CWeapon* weapon) {
    for (const GripFit& fit : kGripFits) {
        if (fit.side != side || fit.type != type || fit.reg != reg) continue;
        for (int i = 0; i < fit.count; ++i) {
            if (fit.weapons[i][0] == weapon->GetType() && fit.weapons[i][1] == weapon->GetReg()) return true;
        }
    }
    return false;
}


}  // namespace

int32_t CPowerLoader::WeaponTypeAt(int32_t slot) const {
    const CWeapon* weapon = GetWeapon(slot);
    return weapon ? weapon->GetType() : -1;
}

// ---- Fitting

bool CPowerLoader::SetWeapon(int32_t slot, CWeapon* weapon) {
    if (!ValidSlot(slot)) {
        return true;
    }
    Weapons[slot] = weapon;
    if (!weapon) {
        return true;
    }
    weapon->SetMountFrame(WeaponFrames[slot]);
    weapon->SetOwner(this);
    if (weapon->GetType() == kWeaponSpareMagazine) {
        FeedMagazine(slot, weapon);
    }
    if (weapon->GetType() == kWeaponPassiveSensor) {
        HasPassiveSensor = 1;
    }
    if (slot == 2 || slot == 3) {
        ShowGrip(slot, weapon);
    }
    return true;
}

// A spare magazine in a pocket adds a quarter of another weapon's magazine to its ammunition.
void CPowerLoader::FeedMagazine(int32_t slot, CWeapon* magazine) {
    if (slot != 4 && slot != 5) {
        return;
    }
    CWeapon* fed = nullptr;
    if (magazine->GetReg() != 0) {
        fed = Weapons[slot == 4 ? 2 : 3];
    } else if (slot == 5) {
        fed = Weapons[1];
    } else if (Weapons[0]) {
        fed = Weapons[0];
    } else if (WeaponTypeAt(1) == kWeaponSniperRifle || WeaponTypeAt(1) == kWeaponHandCannon) {
        fed = Weapons[1];
    }
    if (!fed) {
        return;
    }
    const int64_t added = TruncateToInt(double(float(fed->GetData().Magazine) * kMagazineShare));
    fed->Feed(uint32_t(std::clamp<int64_t>(added, 0, UINT32_MAX)));
}

// The machine's own grip frame shows the shoulder weapon's mounting for the fitting pairs.
void CPowerLoader::ShowGrip(int32_t slot, CWeapon* weapon) {
    CFrame* grip = GripFrames[slot - 2];
    CMesh* mesh = weapon->GetShoulderMountMesh();
    if (grip && mesh && ShowsGrip(Side, Type, Reg, weapon)) {
        grip->SetMesh(mesh);
    }
}

int32_t CPowerLoader::NextWeapon() {
    int32_t index = SelectedWeapon;
    for (int tries = 0; tries < kNextWeaponTries; ++tries) {
        ++index;
        if (index > kLastSelectable) {
            return -1;
        }
        const int32_t type = WeaponTypeAt(index);
        if (type >= 0 && type != kWeaponPassiveSensor && type != kWeaponSpareMagazine) {
            return index;
        }
    }
    return -1;
}

// ---- The control step

void CPowerLoader::ToggleRadar() {
    if (Control.RadarToggle) {
        RadarOn = Spec.RadarRange > 0.0f && !RadarOn ? 1 : 0;
    }
}

// The control block holds the selection as a state: no byte set lowers every weapon.
void CPowerLoader::SelectWeapon() {
    int32_t chosen = -1;
    for (int32_t slot = 0; slot < kSelectableSlots; ++slot) {
        if (Control.WeaponSelect[slot]) {
            chosen = slot;
            break;
        }
    }
    if (chosen == SelectedWeapon) {
        return;
    }
    SelectedWeapon = chosen;
    for (CWeapon* weapon : Weapons) {
        if (weapon) weapon->SetReady(kWeaponStowed);
    }
    if (chosen < 0) {
        PlaySound(kSoundWeaponsLowered);
    } else if (chosen == 4 || chosen == 5) {
        if (Weapons[chosen]) Weapons[chosen]->SetReady(kWeaponRaised);
        PlaySound(kSoundWeaponRaised);
    }
    Zoomed = 0;
    CannonReady = 0;
}

void CPowerLoader::Fire() {
    CWeapon* weapon = GetWeapon(SelectedWeapon);
    if (!weapon) {
        return;
    }
    if (!Control.Fire) {
        weapon->ReleaseTrigger();
        return;
    }
    if (SelectedWeapon == 1) {
        // The two-handed weapons fire only once raised: the rifle zoomed, the cannon ready.
        if (weapon->GetType() == kWeaponSniperRifle && !Zoomed) return;
        if (weapon->GetType() == kWeaponHandCannon && !CannonReady) return;
    }
    weapon->PullTrigger();
}

// ---- Tail checks

void CPowerLoader::CheckTarget() {
    if (!Target) {
        return;
    }
    const UnitContact* entry = ContactOf(Target);
    if (entry && !entry->KnownToSquad) {
        Target = nullptr;
    }
}

void CPowerLoader::UpdateMissileLamp() {
    const bool aimed = std::any_of(std::begin(IncomingMissiles), std::end(IncomingMissiles),
                                   [](const IncomingMissile& m) { return m.Pool && m.AimedAtMe; });
    Warnings[kMissileLamp] = aimed ? 1 : 0;
}

void CPowerLoader::UpdateWatchedLamp() {
    if (!HasPassiveSensor) {
        return;
    }
    const bool watched = std::any_of(std::begin(Contacts), std::end(Contacts), [this](const UnitContact& entry) {
        return entry.SeenBy && entry.Unit && entry.Unit->GetSide() != Side;
    });
    Warnings[kWatchedLamp] = watched ? 1 : 0;
}

// Standing still near the target scans it, one point a frame.
void CPowerLoader::AdvanceScan() {
    if (Durability <= 0 || !Target || Speed != 0.0f) {
        return;
    }
    UnitContact* entry = ContactOf(Target);
    if (entry && entry->ScanProgress < kScanComplete && entry->Distance >= 0.0f && entry->Distance < kScanDistance) {
        ++entry->ScanProgress;
    }
}

// ---- Aim and cameras

CMatrix* CPowerLoader::GetAimMatrix() {
    if (UpperBodyFrame) {
        return const_cast<CMatrix*>(&UpperBodyFrame->GetWorldMatrix());
    }
    return Model ? Model->GetWorldMatrix() : nullptr;
}

// Behind and above the upper body, never below the ground under the eye.
int32_t CPowerLoader::SetupViewCamera(CCamera* camera) {
    const CMatrix* turn = GetAimMatrix();
    if (!camera || !Model || !turn) {
        return 0;
    }
    const CVector3 target = Plus(*Model->GetPosition(), CVector3(0.0f, kViewHeight, 0.0f));
    const CVector3 offset(0.0f, 3.0f, -10.0f);
    CVector3 eye = Plus(target, Plus(Plus(Times(boxmath::Row(*turn, 1), offset.x), Times(boxmath::Row(*turn, 2), offset.y)),
                                     Times(boxmath::Row(*turn, 3), offset.z)));
    if (Map) {
        eye.y = std::max(eye.y, Map->GetGroundHeight(eye.x, eye.z) + kCameraClearance);
    }
    const CVector3 up(0.0f, 1.0f, 0.0f);
    camera->SetPerspective(kViewFov, kNear, kFar, 0.0f);
    camera->ResetOrientation();
    camera->LookAt(&eye, &target, &up);
    camera->Update();
    return 1;
}

// Through the right-hand weapon's muzzle, narrowed by the zoom factor.
int32_t CPowerLoader::SetupZoomCamera(CCamera* camera) {
    const CWeapon* weapon = Weapons[1];
    const CFrame* muzzle = weapon ? weapon->GetFrame(0) : nullptr;
    if (!Zoomed || !camera || !muzzle) {
        return 0;
    }
    const CMatrix& m = muzzle->GetWorldMatrix();
    const CVector3 eye = boxmath::Row(m, 4);
    const CVector3 target = Plus(eye, boxmath::Row(m, 3));
    const CVector3 up(0.0f, 1.0f, 0.0f);
    camera->SetPerspective(kZoomFov / ZoomFactor, kNear, kFar, 0.0f);
    camera->ResetOrientation();
    camera->LookAt(&eye, &target, &up);
    camera->Update();
    return 1;
}
