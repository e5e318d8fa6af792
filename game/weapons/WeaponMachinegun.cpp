/*
 * Holds the burst logic shared by two machine guns, and each gun's own fire step. PullTrigger
 * marks a burst; a due shot goes through ShootFrom, which starts the burst's effects once the pool
 * has taken a projectile. Both fire steps end in FinishFireStep, which counts frames, moves the
 * sound from start to loop and clears m_firing when the interval is over. ReleaseTrigger ends the
 * burst but leaves m_firing alone, so a shot already due can still leave.
 */
#include "game/weapons/WeaponMachinegun.h"

#include "engine/core/Matrix.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/shell/SoundEffect.h"
#include "game/units/Unit.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Effect.h"

namespace {

constexpr float kMachinegunAimFactor = 0.5f;
constexpr int32_t kBarrelFullSpeed = 5000;
constexpr int32_t kBarrelRunDown = 100;
constexpr int32_t kBarrelWrap = 65535;  // the angle wraps by this, one short of a turn

}  // namespace

// ---- Shared burst logic

CWeaponMachinegun::CWeaponMachinegun(CY3DVisualContext* visual) : CWeapon(visual) {}

CWeaponMachinegun::~CWeaponMachinegun() {
    for (CEffect*& flash : m_flashes) {
        Drop(flash);
    }
    Drop(m_startSound);
    Drop(m_loopSound);
    Drop(m_endSound);
    Drop(m_clickSound);
}

void CWeaponMachinegun::SetMuzzleFlash(int32_t frame, CEffect* flash) {
    if (frame >= 0 && frame < kWeaponFrames) {
        Replace(m_flashes[frame], flash);
    } else if (flash) {
        // The reference was handed over with the call, so a flash with no slot to go to has to be
        // released here or it would leak.
        flash->Release();
    }
}

CEffect* CWeaponMachinegun::GetMuzzleFlash(int32_t frame) const {
    return frame >= 0 && frame < kWeaponFrames ? m_flashes[frame] : nullptr;
}

void CWeaponMachinegun::SetSounds(CSoundEffect* start, CSoundEffect* loop, CSoundEffect* end, CSoundEffect* click) {
    Replace(m_startSound, start);
    Replace(m_loopSound, loop);
    Replace(m_endSound, end);
    Replace(m_clickSound, click);
}

bool CWeaponMachinegun::LoadFrameInfo(const char* path) { return ReadFrameInfo(path, false); }

bool CWeaponMachinegun::Update() {
    FireStep();
    PlaceModel();
    UpdatePools();
    for (CEffect* flash : m_flashes) {
        if (flash) {
            flash->Update();
        }
    }
    UpdateAimPoint(kMachinegunAimFactor);
    return true;
}

bool CWeaponMachinegun::PullTrigger() {
    // Tested before StandardPull, so that m_triggerHeld still shows the state before this pull; a
    // trigger already held does not begin another burst.
    if (!m_triggerHeld && GetAmmo() > 0) {
        m_burst = 1;
    }
    return StandardPull(m_clickSound);
}

bool CWeaponMachinegun::ReleaseTrigger() {
    m_triggerHeld = 0;
    if (m_soundPhase == kBurstLooping && m_loopSound) {
        m_loopSound->Stop(m_loopChannel);
    }
    // In the silent phase the end sound is skipped, so releasing twice, or before any shot has
    // left, plays nothing.
    if (m_soundPhase != kBurstSilent) {
        if (m_endSound) {
            m_endChannel = PlayAtModel(m_endSound);
        }
        m_soundPhase = kBurstSilent;
    }
    for (CEffect* flash : m_flashes) {
        if (flash) {
            flash->Stop(false);
        }
    }
    m_burst = 0;
    return true;
}

bool CWeaponMachinegun::ShotDue() const { return m_firing == 1 && m_shotCounter == m_param.FireInterval; }

bool CWeaponMachinegun::ShootFrom(CFrame* muzzle) {
    // Without the muzzle frame there is nowhere to shoot from.
    if (!m_bulletPool || !muzzle || !m_bulletPool->Fire(muzzle, m_owner ? m_owner->GetTarget() : nullptr)) {
        return false;
    }
    // m_burst is checked as well as the phase, so a shot that leaves after the release does not
    // set off the burst's effects again.
    if (m_burst && m_soundPhase == kBurstSilent) {
        StartBurst();
    }
    m_shotCounter = 0;
    SetAmmo(GetAmmo() - 1);
    return true;
}

void CWeaponMachinegun::StartBurst() {
    EjectCase(kRightShoulderSlot);
    for (int i = 0; i < kWeaponFrames; ++i) {
        if (m_flashes[i] && m_frames[i]) {
            m_flashes[i]->StartAttached(m_frames[i]);
        }
    }
    m_startChannel = PlayAtModel(m_startSound);
    m_soundPhase = kBurstStarting;
}

// A shot sets the counter to 0 and this step makes it 1 at once. With an interval of 5, the fifth
// step, counting the shot's own, brings it to 5 and clears m_firing. A due shot that the pool
// refused goes from 5 to 6, is capped back to 5 and loses m_firing too, so it is not retried until
// m_firing is set again.
void CWeaponMachinegun::FinishFireStep() {
    ++m_shotCounter;
    // A missing start sound counts as finished.
    const bool started = !m_startSound || !m_startSound->IsPlaying(m_startChannel);
    if (m_burst && m_soundPhase == kBurstStarting && started) {
        m_loopChannel = PlayAtModel(m_loopSound);
        m_soundPhase = kBurstLooping;
    }
    const CModel* model = SoundModel();
    if (m_soundPhase == kBurstLooping && m_loopSound && model) {
        m_loopSound->SetPosition(m_loopChannel, *model->GetPosition());
    }
    if (m_shotCounter >= m_param.FireInterval) {
        m_firing = 0;
        m_shotCounter = m_param.FireInterval;
    }
}

// ---- Body machine gun

void CWeaponBodyMachinegun::FireStep() {
    if (ShotDue() && GetAmmo() > 0 && m_bulletPool) {
        int32_t& index = m_classState[kMuzzleIndex];
        const int32_t muzzles = m_muzzleCount < kWeaponFrames ? m_muzzleCount : kWeaponFrames;
        if (index < 0 || index >= kWeaponFrames) {
            index = 0;
        }
        // A muzzle frame missing among the counted ones is passed over rather than waited on.
        const bool missing = m_frames[index] == nullptr;
        // With three muzzles the index runs 0, 1, 2, 0. When the pool refuses the shot the index
        // stays, so the same muzzle is next.
        if (ShootFrom(m_frames[index]) || missing) {
            ++index;
            if (index >= muzzles) {
                index = 0;
            }
        }
    }
    FinishFireStep();
}

// ---- Shoulder machine gun

void CWeaponShoulderMachinegun::FireStep() {
    if (ShotDue()) {
        if (GetAmmo() == 0) {
            ReleaseTrigger();
        } else {
            ShootFrom(m_frames[0]);
        }
    }
    // Runs before FinishFireStep, which may clear m_firing. The other way round, with an interval
    // of 1 the barrel would miss every shot.
    SpinBarrel();
    FinishFireStep();
}

void CWeaponShoulderMachinegun::SetReady(int32_t ready) {
    CWeapon::SetReady(ready);
    if (ready == 0 || ready == 1) {
        ReleaseTrigger();
    }
}

void CWeaponShoulderMachinegun::FindBarrelFrame() {
    m_barrelFrame = nullptr;
    for (CFrame* f = m_model ? m_model->GetFirstFrame() : nullptr; f; f = static_cast<CFrame*>(f->GetNext())) {
        if (f->GetId() == kBarrelFrameId) {
            m_barrelFrame = f;
            return;
        }
    }
}

void CWeaponShoulderMachinegun::SpinBarrel() {
    const bool left = m_mountSlot == kLeftShoulderSlot;
    if (m_firing == 1) {
        m_barrelSpeed = left ? -kBarrelFullSpeed : kBarrelFullSpeed;
    } else if (left) {
        m_barrelSpeed = m_barrelSpeed < -kBarrelRunDown ? m_barrelSpeed + kBarrelRunDown : 0;
    } else {
        // From 5000 the speed falls by 100 a step and reaches 0 on the fiftieth.
        m_barrelSpeed = m_barrelSpeed > kBarrelRunDown ? m_barrelSpeed - kBarrelRunDown : 0;
    }
    m_barrelAngle += m_barrelSpeed;
    // 65000 plus 5000 gives 70000, which wraps to 4465; on the left, 3000 less 5000 gives -2000,
    // which wraps to 63535.
    if (m_barrelAngle > kBarrelWrap) {
        m_barrelAngle -= kBarrelWrap;
    } else if (m_barrelAngle < 0) {
        m_barrelAngle += kBarrelWrap;
    }
    if (!m_barrelFrame) {
        return;
    }
    // The barrel turns about its own axis and stays where it sits.
    CMatrix turn;
    turn.RotationY(m_barrelAngle);
    const CMatrix& before = m_barrelFrame->GetLocalMatrix();
    // Built from the initial matrix and the whole angle, so rounding does not add up over the
    // frames. Row 4, the position, is then copied from the current matrix.
    CMatrix local = m_barrelFrame->GetInitialMatrix() * turn;
    for (int column = 1; column <= 3; ++column) {
        local.Set(4, column, before.Get(4, column));
    }
    m_barrelFrame->SetLocalMatrix(local);
    if (m_model) {
        m_model->UpdateAnimation();
    }
}
