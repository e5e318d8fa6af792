/*
 * Handles the life and end of a motionless unit. While durability is above zero, Update does
 * nothing; afterwards it clears Alive, starts the sound and effect once, and then keeps the effect
 * running. State is the latch that separates the first destroyed update from later ones. The unit
 * holds a reference to its model, effect and sound, and gives them back in the destructor.
 */
#include "game/units/StaticUnit.h"

#include "engine/render/Model.h"
#include "game/shell/SoundEffect.h"
#include "game/weapons/Effect.h"

namespace {

constexpr float kStaticEyeHeight = 6.0f;

}  // namespace

CStaticUnit::~CStaticUnit() {
    if (Model) {
        Model->Release();
    }
    if (KillEffect) {
        KillEffect->Release();
    }
    if (DestroyedSound) {
        DestroyedSound->Release();
    }
}

bool CStaticUnit::Init() {
    InitBase(m_type);
    InitSpecDefaults();
    Control.Forward = 1.0f;
    // Cleared without a release, so Init has to run before SetDestroyedSound, as it does from the
    // constructors.
    DestroyedSound = nullptr;
    return true;
}

void CStaticUnit::SetDestroyedSound(CSoundEffect* sound) {
    if (DestroyedSound) {
        DestroyedSound->Release();
    }
    DestroyedSound = sound;
}

bool CStaticUnit::Update() {
    if (Durability > 0) {
        return true;
    }
    Alive = 0;
    // Comes before the start below, so a newly started effect first advances on the next update.
    if (KillEffect && KillEffect->IsActive()) {
        KillEffect->Update();
    }
    if (State != kDestroyedState) {
        if (DestroyedSound && Model) {
            DestroyedSound->Play3D(-1, *Model->GetPosition());
        }
        if (KillEffect && Model) {
            KillEffect->StartAttached(Model->GetFirstFrame());
        }
    }
    State = kDestroyedState;
    return true;
}

bool CStaticUnit::Damage(int32_t amount, const CVector3*, CBullet* source) {
    return ApplyDamage(amount, source, true);
}

int32_t CStaticUnit::SetupViewCamera(CCamera* camera) { return SetupChaseCamera(camera, kStaticEyeHeight); }

int32_t CStaticUnit::SetupZoomCamera(CCamera* camera) { return SetupChaseCamera(camera, kStaticEyeHeight); }

CMatrix* CStaticUnit::GetAimMatrix() { return Model ? Model->GetWorldMatrix() : nullptr; }

bool CStaticUnit::SetTarget(CUnit* unit) {
    PrevTarget = Target;
    Target = unit;
    return true;
}
