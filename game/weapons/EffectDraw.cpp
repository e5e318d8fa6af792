/*
 * Sets the context's blend and alpha-test states and then draws the model; without a context the
 * draw call is still made.
 */
#include "game/weapons/EffectDraw.h"

#include "engine/render/Y3DVisualContext.h"

namespace {
constexpr uint32_t kAlphaTestEnable = 15;
constexpr uint32_t kAlphaBlendEnable = 27;
constexpr uint32_t kBlendAdditive = 2;  // source alpha added to the destination
}  // namespace

void DrawEffectModel(CY3DVisualContext* context, CModel* model, AlphaTestSetting alphaTest) {
    if (model == nullptr) {
        return;
    }
    if (context != nullptr) {
        context->SetRenderState(kAlphaBlendEnable, 1);
        if (alphaTest == kAlphaTestOff) {
            // Skipped for kAlphaTestUnchanged, so the test stays as the previous draw left it.
            context->SetRenderState(kAlphaTestEnable, 0);
        }
        context->SetBlendMode(kBlendAdditive);
    }
    model->Draw(false);
}
