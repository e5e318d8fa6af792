/*
 * Holds the state and the helper steps that firing weapons build on. ReadFrameInfo looks its
 * frames up in the current model, so the model must be set first and the file read again after a
 * change of model. The trigger raises m_firing and CountShotFrame lowers it once the fire interval
 * has passed. Aiming, the line-of-fire check and case ejection read the world matrices of those
 * frames, so PlaceModel should run before them in a frame. Models and pools are owned, while the
 * owner and the mount frame are plain pointers that must outlive their use here.
 */
#include "game/weapons/Weapon.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/Frustum.h"
#include "engine/render/BoxMath.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/data/ByteCodec.h"
#include "game/shell/SoundEffect.h"
#include "game/units/Unit.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Cartridge.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

namespace {

constexpr int32_t kFrameInfoVersion = 1;
// The version and ten positions of 4 bytes each: 44 bytes.
constexpr size_t kFrameInfoBytes = 4 + 4 * (kWeaponFrames + kEjectionFrames);
constexpr int kEjectLeft = 0;
constexpr int kEjectRight = 1;


// p + d x s, one float operation per component.
CVector3 Along(const CVector3& p, const CVector3& d, float s) {
    return CVector3(p.x + d.x * s, p.y + d.y * s, p.z + d.z * s);
}

}  // namespace

CWeapon::CWeapon(CY3DVisualContext* visual) : m_visual(visual) {}

CWeapon::CWeapon(int32_t type, int32_t reg) : m_type(type), m_reg(reg) {}

// Releases only what was handed over with a reference; the frames, the owner and the visual
// context are left alone.
CWeapon::~CWeapon() {
    Drop(m_model);
    Drop(m_mountModel);
    Drop(m_bulletPool);
    Drop(m_cartridgePool);
}

void CWeapon::SetKey(int32_t country, int32_t type, int32_t reg) {
    m_country = country;
    m_type = type;
    m_reg = reg;
}

void CWeapon::SetModel(CModel* model) { Replace(m_model, model); }

void CWeapon::SetMountModel(CModel* model) { Replace(m_mountModel, model); }

void CWeapon::SetBulletPool(CBullet* pool) { Replace(m_bulletPool, pool); }

void CWeapon::SetCartridgePool(CCartridge* pool) { Replace(m_cartridgePool, pool); }

bool CWeapon::LoadFrameInfo(const char* path) { return ReadFrameInfo(path, true); }

// The early false returns do not touch the frames, which are null on a new weapon. After a good
// version all ten are set again, so nothing from an earlier read remains.
bool CWeapon::ReadFrameInfo(const char* path, bool ejectionPorts) {
    auto resolved = platform::ResolveGamePath(path ? path : "", platform::PathUse::Read);
    std::string bytes;
    // Whatever follows the fields is not read.
    if (!resolved || !platform::ReadFileStart(*resolved, kFrameInfoBytes, bytes)) {
        return false;
    }
    CByteReader in(bytes);
    int32_t version = 0;
    int32_t positions[kWeaponFrames + kEjectionFrames];
    // Positions that are not read stay -1 and become null frames: a 12-byte file sets frames 0 and
    // 1 only, and without ejectionPorts both ports end up null.
    std::fill(std::begin(positions), std::end(positions), -1);
    if (!in.I32(version) || version != kFrameInfoVersion) {
        return false;
    }
    // A file that ends early sets the frames it holds; the others are none.
    const int count = kWeaponFrames + (ejectionPorts ? kEjectionFrames : 0);
    for (int i = 0; i < count; ++i) {
        if (!in.I32(positions[i])) {
            break;
        }
    }
    // Without a model every frame comes out null although the read still returns true.
    auto frameAt = [this](int32_t position) { return m_model && position >= 0 ? m_model->GetFrame(position) : nullptr; };
    for (int i = 0; i < kWeaponFrames; ++i) {
        m_frames[i] = frameAt(positions[i]);
    }
    for (int i = 0; i < kEjectionFrames; ++i) {
        m_ejectionFrames[i] = frameAt(positions[kWeaponFrames + i]);
    }
    return true;
}

void CWeapon::SetAttackPower(int32_t power) {
    m_param.AttackPower = power;
    // Reaches only the pool held now; one attached later has to be given its damage separately.
    if (m_bulletPool) {
        m_bulletPool->SetDamage(power);
    }
}

void CWeapon::Feed(uint32_t rounds) {
    // Added in 64 bits and capped, so a nearly full count cannot wrap to a small one: 4294967290
    // plus 10 gives 4294967295.
    SetAmmo(uint32_t(std::min<uint64_t>(uint64_t(GetAmmo()) + rounds, UINT32_MAX)));
}

// m_triggerHeld is left as it is, so a trigger held through the reload does not count as a new
// pull.
void CWeapon::Reload() {
    SetAmmo(uint32_t(m_param.Magazine));
    m_aimMode = kAimMuzzle;
    m_firing = 0;
    m_ready = kWeaponStowed;
    for (int32_t& word : m_classState) {
        word = 0;
    }
}

bool CWeapon::Draw() {
    if (m_model) {
        m_model->Draw(true);
    }
    if (m_bulletPool) {
        m_bulletPool->Draw();
    }
    if (m_cartridgePool) {
        m_cartridgePool->Draw();
    }
    return true;
}

bool CWeapon::ReleaseTrigger() {
    m_triggerHeld = 0;
    return true;
}

// Tests a single line from frame 0, whatever the number of muzzles. With no squad or no muzzle
// nothing can be in the way and the answer is true.
bool CWeapon::CheckLineOfFire() {
    CSquad* squad = m_owner ? m_owner->GetSquad() : nullptr;
    const CFrame* muzzle = m_frames[0];
    if (!squad || !muzzle) {
        return true;
    }
    const CMatrix& m = muzzle->GetWorldMatrix();
    CVector3 segment[2];
    segment[0] = boxmath::Row(m, 4);
    // Row 3 is the forward axis: a muzzle at z 100 facing +z with a range of 500 gives a segment
    // ending at z 600.
    segment[1] = Along(segment[0], boxmath::Row(m, 3), m_param.Range);
    for (int slot = 0; slot < kSquadSlots; ++slot) {
        const CSquadMember* member = squad->GetMember(slot);
        const CUnit* mate = member ? member->GetUnit() : nullptr;
        // The owner must be left out, since its own box can enclose the muzzle and would block
        // every shot.
        if (!mate || mate == m_owner || !mate->GetModel()) {
            continue;
        }
        BoxVolume box;
        mate->GetModel()->GetBoxCornersAndPlanes(box.corners, box.planes);
        if (SegmentMeetsVolume(segment, box)) {
            return false;
        }
    }
    return true;
}

CFrame* CWeapon::GetFrame(int32_t index) const {
    return index >= 0 && index < kWeaponFrames ? m_frames[index] : nullptr;
}

CFrame* CWeapon::GetEjectionFrame(int32_t index) const {
    return index >= 0 && index < kEjectionFrames ? m_ejectionFrames[index] : nullptr;
}

CMesh* CWeapon::GetShoulderMountMesh() const { return m_mountModel ? m_mountModel->GetFirstMesh() : nullptr; }

bool CWeapon::StandardPull(CSoundEffect* click) {
    bool result = true;
    // While the trigger is held this branch is taken even with no rounds, so the click sounds once
    // per pull. For the same reason m_firing does not prove there is ammunition, and the shot
    // logic has to check for itself.
    if (GetAmmo() > 0 || m_triggerHeld) {
        m_firing = 1;
    } else {
        PlayAtModel(click);
        result = false;
    }
    // Set after the test; set earlier, it would make every pull look held and an empty weapon
    // would never click.
    m_triggerHeld = 1;
    return result;
}

void CWeapon::PlaceModel() {
    if (m_model && m_mountFrame) {
        m_model->SetFromMatrix(&m_mountFrame->GetWorldMatrix());
        m_model->UpdateAnimation();
    }
}

void CWeapon::UpdatePools() {
    if (m_bulletPool) {
        m_bulletPool->Update();
    }
    if (m_cartridgePool) {
        m_cartridgePool->Update();
    }
}

void CWeapon::UpdateAimPoint(float rangeFactor) {
    // Without a muzzle the last aim point stays.
    if (!m_frames[0]) {
        return;
    }
    const CMatrix& m = m_frames[0]->GetWorldMatrix();
    m_aimPoint = Along(boxmath::Row(m, 4), boxmath::Row(m, 3), m_param.Range * rangeFactor);
}

void CWeapon::CountShotFrame(int32_t& shotCounter) {
    ++shotCounter;
    // With an interval of 5, a counter starting at 0 reaches 5 on the fifth call and firing ends.
    // It then stays at 5 and each further call clears m_firing again, until the caller resets the
    // counter for a new shot.
    if (shotCounter >= m_param.FireInterval) {
        m_firing = 0;
        shotCounter = m_param.FireInterval;
    }
}

void CWeapon::EjectCase(int32_t rightPortSlot) {
    if (!m_cartridgePool) {
        return;
    }
    // A missing right port falls back to the left one. If that is missing too, the pool is handed
    // null, which CRifleCartridge::Emit refuses.
    CFrame* port = m_mountSlot == rightPortSlot && m_ejectionFrames[kEjectRight] ? m_ejectionFrames[kEjectRight]
                                                                                    : m_ejectionFrames[kEjectLeft];
    m_cartridgePool->Emit(port);
}

int32_t CWeapon::PlayAtModel(CSoundEffect* sound) const {
    // Asked through the virtual SoundModel, so a derived class can move all these sounds by
    // overriding it.
    const CModel* model = SoundModel();
    return sound && model ? sound->Play3D(-1, *model->GetPosition()) : -1;
}
