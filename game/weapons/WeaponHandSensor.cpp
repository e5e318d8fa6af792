/*
 * Boosts the owner's detection and drives the sensor's two sounds from the ready state. SetReady
 * acts on changes: entering kWeaponRaised plays the start sound and adds the boost, and leaving it
 * takes the boost back. FireStep, run by each Update, follows the start sound with the loop;
 * m_startChannel at 0 or above means that the change to the loop is still to come.
 */
#include "game/weapons/WeaponHandSensor.h"

#include "engine/render/Model.h"
#include "game/shell/SoundEffect.h"
#include "game/units/Unit.h"

void ChangeDetection(CUnit* owner, const WeaponParam& param, bool add) {
    if (!owner) {
        return;
    }
    UnitSpec* spec = owner->GetParam();
    if (spec->RadarRange > 0.0f) {
        const float radar = float(param.RadarCorrection);
        spec->RadarRange = add ? spec->RadarRange + radar : spec->RadarRange - radar;
    } else {
        const float sensor = float(param.SensorCorrection);
        spec->SensorAngle = add ? spec->SensorAngle + sensor : spec->SensorAngle - sensor;
    }
}

CWeaponHandSensor::~CWeaponHandSensor() {
    Drop(m_startSound);
    Drop(m_loopSound);
}

void CWeaponHandSensor::SetSounds(CSoundEffect* start, CSoundEffect* loop) {
    Replace(m_startSound, start);
    Replace(m_loopSound, loop);
}

bool CWeaponHandSensor::Update() {
    FireStep();
    PlaceModel();
    return true;
}

void CWeaponHandSensor::SetReady(int32_t ready) {
    // The old state is compared with the new one so that repeated calls with kWeaponRaised add the
    // correction once: a radar range of 100 with a correction of 20 becomes 120, and 100 again on
    // leaving.
    const int32_t before = m_ready;
    if (ready == kWeaponRaised && before != kWeaponRaised) {
        if (m_startSound && m_model) {
            m_startChannel = m_startSound->Play3D(-1, *m_model->GetPosition());
        }
        ChangeDetection(m_owner, m_param, true);
    }
    if (before == kWeaponRaised && ready != kWeaponRaised) {
        ChangeDetection(m_owner, m_param, false);
    }
    if (ready == kWeaponStowed && m_loopSound) {
        m_loopSound->Stop(m_loopChannel);
        m_loopChannel = -1;
    }
    m_ready = ready;
}

void CWeaponHandSensor::FireStep() {
    if (m_ready != kWeaponRaised || !m_model) {
        return;
    }
    const CVector3& at = *m_model->GetPosition();
    if (m_startChannel >= 0) {
        if (m_startSound && m_startSound->IsPlaying(m_startChannel)) {
            return;
        }
        m_startChannel = -1;
        if (m_loopSound) {
            m_loopChannel = m_loopSound->Play3D(-1, at);
        }
    }
    if (m_startChannel < 0 && m_loopSound) {
        m_loopSound->SetPosition(m_loopChannel, at);
    }
}
