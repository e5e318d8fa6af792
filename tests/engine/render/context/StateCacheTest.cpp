// The render context's state caches: a value equal to the cached one is not sent.
#include <gtest/gtest.h>

#include "ContextFixture.h"
#include "engine/render/Material.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

// Pins down when the render context forwards a state to the device and when it holds the call back
// because its cache already has the value. The fixture's context is initialised and its recorded
// calls are cleared before a test body runs, so an empty list means that nothing has reached the
// device since. Some tests compare that list with the exact calls expected. Others read the state
// back from the device, which works whichever calls the cache left out.
class StateCacheTest : public ::testing::Test {
protected:
    // Initialize itself sends the default states, so the record is cleared afterwards; otherwise
    // the tests that expect an empty list would fail.
    void SetUp() override {
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
        f.ForgetCalls();
    }
    uint32_t DeviceRenderState(uint32_t state) {
        uint32_t value = 0;
        f.context->GetDevice()->GetRenderState(state, &value);
        return value;
    }
    ContextFixture f;
};

// Uses a context of its own, because SetUp has already cleared the calls that the fixture's
// context made while initialising.
TEST_F(StateCacheTest, DefaultSettingSendsEveryStateButTheInvalidValue) {
    ContextFixture g;
    ASSERT_TRUE(g.Initialize(ContextFixture::GameDesc()));
    EXPECT_TRUE(g.Called("SetRenderState(22,0x1)"));  // cull none
    EXPECT_TRUE(g.Called("SetRenderState(27,0x1)"));  // alpha blending on
    EXPECT_TRUE(g.Called("SetSamplerState(3,6,0x2)"));
    EXPECT_TRUE(g.Called("SetTextureStageState(1,1,0x1)"));
    // TEXTUREFACTOR 0xFFFFFFFF equals the invalid cache value: never sent.
    EXPECT_FALSE(g.Called("SetRenderState(60,0xFFFFFFFF)"));
}

// The first three values match what initialisation left in the caches, so nothing is sent. Of the
// four calls after that, the repeated lighting call is dropped and three remain, in order.
TEST_F(StateCacheTest, EqualValuesAreNotSent) {
    f.context->SetRenderState(D3DRS_LIGHTING, 0);  // DefaultSetting's value
    f.context->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    f.context->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_TRUE(f.record.calls.empty());
    f.context->SetRenderState(D3DRS_LIGHTING, 1);
    f.context->SetRenderState(D3DRS_LIGHTING, 1);
    f.context->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    f.context->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    const std::vector<std::string> expected = {"SetRenderState(137,0x1)", "SetSamplerState(0,6,0x1)",
                                               "SetTextureStageState(2,1,0x7)"};
    EXPECT_EQ(f.record.calls, expected);
}

// An untouched state's cache still holds 0xFFFFFFFF, so asking for that very value compares equal
// and is dropped.
TEST_F(StateCacheTest, InvalidValueIsNeverSentForAnUntouchedState) {
    f.context->SetRenderState(D3DRS_STENCILREF, 0xFFFFFFFF);
    f.context->SetSamplerState(1, D3DSAMP_MAXANISOTROPY, 0xFFFFFFFF);
    f.context->SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 0xFFFFFFFF);
    EXPECT_TRUE(f.record.calls.empty());
}

// Sampler 3 is accepted during initialisation, so sampler 4 is the first one past the range. Such
// calls are dropped quietly instead of reaching the device.
TEST_F(StateCacheTest, OutOfRangeStagesAndStatesAreIgnored) {
    f.context->SetRenderState(256, 1);
    f.context->SetSamplerState(4, D3DSAMP_MINFILTER, 1);
    f.context->SetTextureStageState(0, 300, 1);
    f.context->SetTexture(7, nullptr);
    EXPECT_TRUE(f.record.calls.empty());
}

TEST_F(StateCacheTest, StreamIsSentWhenBufferOrStrideChanges) {
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(f.context->GetDevice()->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    f.ForgetCalls();
    // The second call repeats both buffer and stride and is dropped; the third changes the stride
    // alone, which is enough to send it. Null indices add no call either.
    f.context->SetStreamSource(vb, 16);
    f.context->SetStreamSource(vb, 16);
    f.context->SetStreamSource(vb, 32);
    f.context->SetIndices(nullptr);
    const std::vector<std::string> expected = {"SetStreamSource(0,buffer,0,16)", "SetStreamSource(0,buffer,0,32)"};
    EXPECT_EQ(f.record.calls, expected);
    vb->Release();
}

// Factors are read back from the device, because a call list would depend on the order of the
// cases: going from type 5 to type 6 leaves the destination factor at ONE, so just the source
// changes.
TEST_F(StateCacheTest, BlendModesSetTheirFactors) {
    struct BlendCase {
        uint32_t type, src, dst;
    } cases[] = {{2, D3DBLEND_SRCALPHA, D3DBLEND_ONE},   {4, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                 {5, D3DBLEND_ONE, D3DBLEND_ONE},        {6, D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
                 {7, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA}, {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}};
    for (const BlendCase& c : cases) {
        f.context->SetBlendMode(c.type);
        EXPECT_EQ(f.context->GetBlendType(), c.type);
        EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), c.src) << c.type;
        EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), c.dst) << c.type;
    }
    // Type 3 and unknown types are recorded but change no factor.
    f.ForgetCalls();
    f.context->SetBlendMode(3);
    EXPECT_EQ(f.context->GetBlendType(), 3u);
    // The reported type is the last one asked for, even when it set no factors. Here the device
    // still has the factors of type 1, the last row of the table.
    f.context->SetBlendMode(42);
    EXPECT_EQ(f.context->GetBlendType(), 42u);
    EXPECT_TRUE(f.record.calls.empty());
}

// The array is indexed by state number, and the value 100 + i shows which entry was sent: state 1
// gets 0x65, which is 101 or values[1], and state 23 gets 0x7B, which is 123 or values[23]. Entry
// 0 is not sent for these kinds, and 24 entries are needed to reach state 23.
TEST_F(StateCacheTest, StageStateGroupsFollowTheKind) {
    uint32_t values[24];
    for (uint32_t i = 0; i < 24; ++i) values[i] = 100 + i;
    f.context->SetTextureStageStates(1, 1, values);
    const std::vector<std::string> kind1 = {"SetTextureStageState(1,1,0x65)", "SetTextureStageState(1,2,0x66)",
                                            "SetTextureStageState(1,3,0x67)", "SetTextureStageState(1,4,0x68)",
                                            "SetTextureStageState(1,5,0x69)", "SetTextureStageState(1,6,0x6A)"};
    EXPECT_EQ(f.record.calls, kind1);
    f.ForgetCalls();
    f.context->SetTextureStageStates(2, 8, values);
    EXPECT_EQ(f.record.calls.size(), 9u);
    EXPECT_EQ(f.record.calls.back(), "SetTextureStageState(2,23,0x7B)");
    f.ForgetCalls();
    // A kind without a group, such as 10, sends nothing.
    f.context->SetTextureStageStates(2, 10, values);
    EXPECT_TRUE(f.record.calls.empty());
}

TEST_F(StateCacheTest, FillModesAndFog) {
    f.context->SetFillMode(1);
    EXPECT_EQ(DeviceRenderState(D3DRS_FILLMODE), D3DFILL_WIREFRAME);
    f.context->SetFillMode(2);
    EXPECT_EQ(DeviceRenderState(D3DRS_SHADEMODE), D3DSHADE_FLAT);
    f.ForgetCalls();
    f.context->SetFillMode(9);
    EXPECT_TRUE(f.record.calls.empty());
    // The top byte of the colour is dropped, so 0xAA123456 arrives as 0x123456. Linear fog passes
    // on start and end but not the density; the exponential mode below does pass it. Floats travel
    // as their bit patterns, since a render state is a 32-bit integer.
    f.context->SetFog(D3DFOG_LINEAR, 0xAA123456, 10.0f, 500.0f, 0.5f);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0x123456u);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGSTART), FloatBits(10.0f));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGEND), FloatBits(500.0f));
    EXPECT_NE(DeviceRenderState(D3DRS_FOGDENSITY), FloatBits(0.5f));
    f.context->SetFog(D3DFOG_EXP, 0x123456, 0, 0, 0.25f);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGDENSITY), FloatBits(0.25f));
}

// A pass that is switched off returns true, so callers can't tell it from one that drew. Once
// enabled, DrawShadow draws a strip of two triangles, which is one quad.
TEST_F(StateCacheTest, ShadowPassesDoNothingWhileTheSwitchIsOff) {
    f.context->SetShadowEnable(false);
    EXPECT_TRUE(f.context->DrawShadowVolumes());
    EXPECT_TRUE(f.context->DrawShadow());
    EXPECT_TRUE(f.record.calls.empty());
    f.context->SetShadowEnable(true);
    EXPECT_TRUE(f.context->DrawShadow());
    EXPECT_TRUE(f.Called("DrawPrimitive(5,0,2)"));
}

// The same material object is set twice with different colours, so comparing pointers alone would
// miss the change and leave the device with the red one.
TEST_F(StateCacheTest, MaterialIsSentAgainWhenItsColoursChanged) {
    auto* material = new CMaterial(f.context.get());
    D3DMATERIAL9 value = {};
    value.Diffuse = {1, 0, 0, 1};
    material->SetMaterial(value);
    f.context->SetMaterial(material);
    value.Diffuse = {0, 1, 0, 1};
    material->SetMaterial(value);
    f.context->SetMaterial(material);
    D3DMATERIAL9 sent = {};
    f.context->GetDevice()->GetMaterial(&sent);
    EXPECT_EQ(sent.Diffuse.g, 1.0f);
    EXPECT_EQ(sent.Diffuse.r, 0.0f);
    material->Release();
}

}  // namespace
