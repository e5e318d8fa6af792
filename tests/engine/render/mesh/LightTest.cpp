/*
 * Checks how the light manager creates, lists and deletes lights, and what a light stores. The
 * managers get a null context, so no device is needed. Types 1, 2 and 3 are point, spot and
 * directional lights, and only enabled lights of type 3 are handed out.
 */
#include <gtest/gtest.h>

#include "engine/core/Vector3.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"

namespace {

TEST(LightMgr, RefusesUnknownTypes) {
    LightMgr mgr(nullptr);
    // These are the neighbours of the valid range 1 to 3, and a negative value.
    for (int32_t type : {0, 4, -1}) EXPECT_EQ(mgr.CreateLight(type), nullptr) << type;
    EXPECT_EQ(mgr.GetFirstDirectionalLight(), nullptr);
}

TEST(LightMgr, HandsOutEnabledDirectionalLightsInOrder) {
    LightMgr mgr(nullptr);
    CLight* lights[3];
    for (CLight*& light : lights) {
        light = mgr.CreateLight(3);
        light->SetEnable(1);
    }
    lights[1]->SetEnable(0);
    mgr.CreateLight(1)->SetEnable(1);  // a point light is never handed out
    // The array starts full of the disabled light, so the null checks prove that unused slots are
    // cleared.
    CLight* out[4] = {lights[1], lights[1], lights[1], lights[1]};
    mgr.GetDirectionalLights(nullptr, out, 4);
    EXPECT_EQ(out[0], lights[0]);
    EXPECT_EQ(out[1], lights[2]);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(mgr.GetFirstDirectionalLight(), lights[0]);
}

TEST(LightMgr, ReleaseLightDeletesFromItsOwnList) {
    LightMgr mgr(nullptr);
    CLight* spot = mgr.CreateLight(2);
    CLight* directional = mgr.CreateLight(3);
    spot->AddRef();  // deleted whatever its count
    mgr.ReleaseLight(spot);
    // A null light is accepted and changes nothing.
    mgr.ReleaseLight(nullptr);
    EXPECT_EQ(mgr.GetFirstDirectionalLight(), directional);
}

TEST(Light, StartsAsDisabledPointLightWithZeroes) {
    LightMgr mgr(nullptr);
    CLight* light = mgr.CreateLight(1);
    gfx::D3DLIGHT9 d3d;
    light->GetD3DLight(&d3d);
    EXPECT_EQ(d3d.Type, 1u);
    EXPECT_EQ(d3d.Diffuse.r, 0.0f);
    EXPECT_EQ(d3d.Range, 0.0f);
    EXPECT_EQ(light->IsEnabled(), 0);
}

TEST(Light, SetDirectionNormalisesTheCallersVector) {
    LightMgr mgr(nullptr);
    CLight* light = mgr.CreateLight(3);
    CVector3 direction(0, -2, 0);
    light->SetDirection(&direction);
    // The vector passed in is normalised in place, so callers must not reuse it for its length.
    EXPECT_EQ(direction.y, -1.0f);
    CVector3 stored;
    light->GetDirection(&stored);
    EXPECT_EQ(stored.x, 0.0f);
    EXPECT_EQ(stored.y, -1.0f);
    EXPECT_EQ(stored.z, 0.0f);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    float out[4];
    light->SetDiffuse(colour);
    // The getter fills the given array and also returns the colour; index 2 is blue.
    EXPECT_EQ(light->GetDiffuse(out)[2], 0.75f);
}

}  // namespace
