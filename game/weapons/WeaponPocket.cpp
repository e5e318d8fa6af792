/*
 * Runs the probe launcher and the multi-sensor frame by frame. Update calls FireStep, which acts
 * when the trigger is held, the shot counter equals the fire interval and ammunition is left, and
 * which ends by passing the counter to CountShotFrame. A launcher shot goes into the bullet pool,
 * while a sensor use switches the owner's detection up until Update's timer switches it back.
 */
#include "game/weapons/WeaponPocket.h"

#include "engine/render/Model.h"
#include "game/shell/SoundEffect.h"
#include "game/units/Unit.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/WeaponHandSensor.h"

// ---- Probe launcher

CWeaponPocketProve::~CWeaponPocketProve() {
    Drop(m_fireSound);
    Drop(m_dryFireSound);
}

void CWeaponPocketProve::SetSounds(CSoundEffect* fire, CSoundEffect* dryFire) {
    Replace(m_fireSound, fire);
    Replace(m_dryFireSound, dryFire);
}

void CWeaponPocketProve::Reload() {
    CWeapon::Reload();
    m_aimMode = kAimTarget;
}

bool CWeaponPocketProve::Update() {
    FireStep();
    if (m_bulletPool) {
        m_bulletPool->Update();
    }
    return true;
}

bool CWeaponPocketProve::Draw() {
    if (m_bulletPool) {
        m_bulletPool->Draw();
    }
    return true;
}

const CModel* CWeaponPocketProve::SoundModel() const { return m_owner ? m_owner->GetModel() : nullptr; }

void CWeaponPocketProve::FireStep() {
    const bool due = m_firing == 1 && m_shotCounter == m_param.FireInterval && GetAmmo() > 0 && m_bulletPool;
    // The probe drops from the owner's body; without one there is nothing to drop from.
    CModel* body = m_owner ? m_owner->GetModel() : nullptr;
    CFrame* from = body ? body->GetFirstFrame() : nullptr;
    // Only a shot the pool accepts costs ammunition, plays the sound and restarts the interval.
    if (due && from && m_bulletPool->Fire(from, m_owner->GetTarget())) {
        PlayAtModel(m_fireSound);
        m_shotCounter = 0;
        SetAmmo(GetAmmo() - 1);
    }
    CountShotFrame(m_shotCounter);
}

// ---- Multi-sensor

void CWeaponPocketMultiSensor::Reload() {
    CWeapon::Reload();
    m_aimMode = kAimTarget;
}

bool CWeaponPocketMultiSensor::Update() {
    FireStep();
    // The Update that starts a boost already counts as its first frame, so with 1800 frames it
    // ends in the 1799th Update after that one.
    if (m_active && ++m_activeTimer >= kBoostFrames) {
        m_activeTimer = 0;
        m_active = 0;
        ChangeDetection(m_owner, m_param, false);
    }
    return true;
}

void CWeaponPocketMultiSensor::FireStep() {
    if (m_firing == 1 && m_shotCounter == m_param.FireInterval && GetAmmo() > 0 && !m_active) {
        // Read before ChangeDetection, so the decision rests on the range the owner had before the
        // boost. It also stands in for the null check on m_owner below.
        const bool radar = m_owner && m_owner->GetParam()->RadarRange > 0.0f;
        ChangeDetection(m_owner, m_param, true);
        if (radar) {
            m_owner->SetRadarState(1);
        }
        m_active = 1;
        m_activeTimer = 0;
        m_shotCounter = 0;
        SetAmmo(GetAmmo() - 1);
    }
    CountShotFrame(m_shotCounter);
}
