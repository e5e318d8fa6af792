/*
 * Applies hits to a placed object and advances what it shows. The constructor turns the
 * placement's damage fraction into durability, and Damage lowers that until it reaches 0, when it
 * starts the effect and the sound. From then on Update also steps the effect for as long as it
 * stays active.
 */
#include "game/battle/BuildingObject.h"

#include "engine/render/Model.h"
#include "game/battle/MapData.h"
#include "game/shell/SoundEffect.h"
#include "game/weapons/Effect.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

template <class T>
void ReleaseAndClear(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// trunc((1 - damage) * 50), kept inside the i32 range (a NaN from a damaged file gives 0).
int32_t DurabilityOf(float damage) {
    const double value = (1.0 - double(damage)) * CBuildingObject::kFullDurability;
    // Written as a negated test so that NaN, which fails every ordered comparison, lands here too.
    // An ordinary damage of 0.25 gives 37.5 and is returned as 37.
    if (!(value > double(INT32_MIN))) {
        return value != value ? 0 : INT32_MIN;
    }
    return value < double(INT32_MAX) ? static_cast<int32_t>(value) : INT32_MAX;
}

}  // namespace

CBuildingObject::CBuildingObject(const MapObjectPlacement& placement, CModel* model)
    : m_model(model),
      m_type(placement.Type),
      m_reg(placement.Reg),
      m_attribute(placement.Attribute),
      m_destructible(placement.Destructible),
      m_durability(DurabilityOf(placement.Damage)),
      m_position(placement.Position),
      m_yaw(placement.Yaw),
      m_extra1(placement.Extra1),
      m_extra2(placement.Extra2) {
    std::memcpy(m_name, placement.Name, sizeof m_name);
    // The copied name may fill all 64 bytes, so the last one is forced to end the string.
    m_name[sizeof m_name - 1] = '\0';
}

CBuildingObject::~CBuildingObject() {
    ReleaseAndClear(m_model);
    ReleaseAndClear(m_brokenModel);
    ReleaseAndClear(m_effect);
    ReleaseAndClear(m_sound);
}

void CBuildingObject::SetDestructionParts(CModel* broken, CEffect* effect, CSoundEffect* sound) {
    ReleaseAndClear(m_brokenModel);
    ReleaseAndClear(m_effect);
    ReleaseAndClear(m_sound);
    m_brokenModel = broken;
    m_effect = effect;
    m_sound = sound;
}

bool CBuildingObject::Update() {
    if (m_animated != 0 && m_model != nullptr) {
        m_model->UpdateAnimation();
    }
    if (m_durability <= 0 && m_effect != nullptr && m_effect->IsActive() != 0) {
        m_effect->Update();
    }
    return true;
}

bool CBuildingObject::Damage(int32_t amount) {
    // Leaving early at 0 also keeps later hits from starting the effect and sound again.
    if (m_durability <= 0 || m_destructible == 0) {
        return true;
    }
    // Wide arithmetic: an amount from anywhere cannot overflow the durability.
    const int64_t left = int64_t(m_durability) - amount;
    if (left > 0) {
        // A negative amount raises the durability, so the result is capped before it is narrowed.
        m_durability = static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX));
        return true;
    }
    m_durability = 0;
    if (m_sound != nullptr && m_model != nullptr) {
        m_sound->Play3D(-1, *m_model->GetPosition());
    }
    if (m_effect != nullptr && m_model != nullptr) {
        m_effect->StartAttached(m_model->GetFirstFrame());
    }
    return true;
}
