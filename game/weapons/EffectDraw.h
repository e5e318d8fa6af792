#pragma once
// Helpers shared by the effect classes: walking a model's mesh frames and drawing a model
// with the effects' additive render states.
#include "engine/render/Frame.h"
#include "engine/render/Model.h"

class CY3DVisualContext;

enum AlphaTestSetting { kAlphaTestOff, kAlphaTestUnchanged };

// Calls f for every frame of the model that carries a mesh, in list order; nothing without
// a model.
template <class F>
void ForEachMeshFrame(CModel* model, F&& f) {
    if (model == nullptr) {
        return;
    }
    for (CFrame* frame = model->GetFirstFrame(); frame != nullptr; frame = static_cast<CFrame*>(frame->GetNext())) {
        if (frame->GetMesh() != nullptr) {
            f(frame);
        }
    }
}

// Alpha blending on, additive blend, then the model without depth writes. Nothing without a
// model; the states are left as set.
void DrawEffectModel(CY3DVisualContext* context, CModel* model, AlphaTestSetting alphaTest);
