/*
 * Keeps an effect's state, anchor and model: a start call sets the anchor, Place turns it into the
 * model's transform, and Animate advances the model.
 */
#include "game/weapons/Effect.h"

#include "engine/render/Frame.h"
#include "engine/render/Model.h"

CEffect::~CEffect() { SetModel(nullptr); }

void CEffect::SetModel(CModel* model) {
    if (m_model != nullptr) {
        m_model->Release();
    }
    m_model = model;
}

void CEffect::StartAt(const CVector3& position) {
    m_state = kEffectRunning;
    m_counter = 0;
    // A frame kept from an earlier start would win over the position in Place.
    m_frame = nullptr;
    m_position = position;
}

void CEffect::StartAttached(CFrame* frame) {
    m_state = kEffectRunning;
    m_counter = 0;
    m_frame = frame;
}

void CEffect::Place() {
    if (m_model == nullptr) {
        return;
    }
    if (m_frame != nullptr) {
        m_model->SetFromMatrix(&m_frame->GetWorldMatrix());
    } else {
        m_model->SetPosition(&m_position);
    }
}

void CEffect::Animate() {
    if (m_model != nullptr) {
        m_model->UpdateAnimation();
    }
}

size_t CEffect::GetInstanceBytes() const { return sizeof(CEffect) + (m_model ? m_model->GetInstanceBytes() : 0); }
