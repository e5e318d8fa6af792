// The device state machine on the recording backend (no OpenGL).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexLayout.h"

using namespace gfx;

namespace {

// Runs a Device on a RecordingBackend that reports into the fixture's record. Tests read calls and
// counters from it, and set its result fields to make the backend report a lost device. Each test
// calls Create itself, because the depth buffer is a choice made at creation.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAdapterOverride(StandardAdapterConfig(1024, 768));
        // The factory captures this fixture and hands out a pointer to its record, so TearDown
        // must remove the override before the fixture goes away.
        SetBackendOverride([this] { return std::unique_ptr<Backend>(new RecordingBackend(&record)); });
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override {
        // The device is null when creation failed or when a test has released it itself; such a
        // test must also clear the pointer, or it is released twice.
        if (device) device->Release();
        d3d->Release();
        SetAdapterOverride(std::nullopt);
        SetBackendOverride(nullptr);
    }
    // The parameters stay in pp because the Reset test passes them again. A failed assertion in
    // here leaves only this helper, not the calling test.
    void Create(bool depth) {
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 4;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = depth;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
    }
    uint32_t RenderState(uint32_t state) {
        uint32_t value = 0;
        EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
        return value;
    }
    uint32_t StageState(uint32_t stage, uint32_t type) {
        uint32_t value = 0;
        EXPECT_EQ(device->GetTextureStageState(stage, type, &value), D3D_OK);
        return value;
    }
    // Matches the whole text of a call, so number formats and argument order count.
    bool Traced(const std::string& call) const {
        return std::find(record.calls.begin(), record.calls.end(), call) != record.calls.end();
    }

    RecordingBackend::Record record;
    D3DPRESENT_PARAMETERS pp;
    Direct3D* d3d = nullptr;
    Device* device = nullptr;
};

struct StateDefault {
    uint32_t state, value;
};

TEST_F(RecordingDeviceTest, StartsFromTheDocumentedDefaults) {
    Create(true);
    // Float states are passed as their bits: a fog end of 1.0 reads back as 0x3F800000. ZENABLE
    // starts as D3DZB_TRUE because Create(true) asked for a depth buffer.
    const StateDefault renderDefaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_ZWRITEENABLE, 1},          {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_LIGHTING, 1},              {D3DRS_COLORVERTEX, 1},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},   {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_FOGEND, FloatBits(1.0f)},
        {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_ALPHABLENDENABLE, 0},       {D3DRS_STENCILENABLE, 0},
    };
    for (const StateDefault& d : renderDefaults) EXPECT_EQ(RenderState(d.state), d.value) << "state " << d.state;
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
    // Only stage 0 starts out active; a disabled colour operation ends the chain of stages at
    // stage 1.
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    // Each stage's default coordinate set is its own number, so stage 2 is asked for rather than
    // stage 0, where a plain zero would pass unnoticed.
    EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), 2u);
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
    uint32_t minFilter = 0;
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &minFilter);
    EXPECT_EQ(minFilter, D3DTEXF_POINT);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 8u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST_F(RecordingDeviceTest, WithoutDepthBufferZStartsOffAndDepthClearsAreRefused) {
    Create(false);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), D3DZB_FALSE);
    // Without a depth buffer the clear is an error, not a call that quietly does nothing.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, CallsAreRecordedAndClearsFillTheBackBufferInTheViewport) {
    Create(true);
    // Left 2, top 1, 4 wide and 2 high: the viewport covers columns 2 to 5 and rows 1 to 2 of the
    // 8 x 4 back buffer.
    D3DVIEWPORT9 vp{2, 1, 4, 2, 0, 1};
    device->SetViewport(&vp);
    // With no rectangles given, the clear covers the viewport and not the whole target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // The state is traced in decimal, 137 being D3DRS_LIGHTING, and its value in hexadecimal.
    EXPECT_TRUE(Traced("SetRenderState(137,0x0)"));
    EXPECT_TRUE(Traced("Clear(0,0x1,0xFF112233,1,0)"));
    Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are Pitch bytes apart, which need not equal the width times 4, so the row offset must
    // come from Pitch.
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return v;
    };
    // The first and last pixels of the viewport, (2, 1) and (2 + 4 - 1, 1 + 2 - 1) = (5, 2), are
    // filled; the ones just left of it and just below it keep zero.
    EXPECT_EQ(pixel(2, 1), 0xFF112233u);
    EXPECT_EQ(pixel(5, 2), 0xFF112233u);
    EXPECT_EQ(pixel(1, 1), 0u);
    EXPECT_EQ(pixel(2, 3), 0u);
    back->UnlockRect();
    // GetBackBuffer handed out a reference that the caller has to give back.
    back->Release();
}

TEST_F(RecordingDeviceTest, LostDeviceNeedsResetWhichRestoresDefaults) {
    Create(true);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    record.presentResult = D3DERR_DEVICELOST;
    record.cooperativeResult = D3DERR_DEVICELOST;
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // While the device is still reported as lost, Reset fails too; it succeeds only once the state
    // has moved on to D3DERR_DEVICENOTRESET.
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    record.cooperativeResult = D3DERR_DEVICENOTRESET;
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    // The refused attempt is not counted, only the one that went through.
    EXPECT_EQ(record.resets, 1u);
    // The test never sets presentResult back, so presenting works again as a result of the reset.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);
}

TEST_F(RecordingDeviceTest, DrawsRefuseIndicesOutsideTheirRange) {
    Create(true);
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // Three vertices of three floats, 12 bytes each, and below it room for three 16-bit indices.
    ASSERT_EQ(device->CreateVertexBuffer(3 * 12, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    uint16_t* indices;
    ib->Lock(0, 0, reinterpret_cast<void**>(&indices), 0);
    indices[0] = 0;
    indices[1] = 1;
    // The draw declares three vertices from 0, so 0 to 2 are allowed and 7 lies outside.
    indices[2] = 7;
    ib->Unlock();
    device->SetFVF(D3DFVF_XYZ);
    device->SetStreamSource(0, vb, 0, 12);
    device->SetIndices(ib);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    // One triangle from vertex 1 needs vertices 1 to 3, but the buffer ends with vertex 2.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Neither refused draw reached the backend.
    EXPECT_EQ(record.draws, 1u);
    vb->Release();
    ib->Release();
}

struct UpdateRectCase {
    RECT source;
    POINT dest;
    HRESULT result;
};

// A rectangle is copied when it lies inside the 4 x 4 source and, from the point, inside the
// 4 x 4 destination; any other is refused, however far its sides reach.
TEST_F(RecordingDeviceTest, UpdateSurfaceCopiesOnlyRectanglesInsideBothSurfaces) {
    Create(false);
    Surface* from = nullptr;
    Surface* to = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &from), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &to), D3D_OK);
    // Extreme sides catch checks done in 32-bit arithmetic: kMin - kMax wraps to 1, so a reversed
    // rectangle would look one pixel wide, and kMax + 1 wraps to a negative far edge.
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    const UpdateRectCase cases[] = {
        {{0, 0, 4, 4}, {0, 0}, D3D_OK},
        {{1, 1, 4, 4}, {1, 1}, D3D_OK},          // to both surfaces' far edges
        {{1, 1, 4, 4}, {2, 1}, D3DERR_INVALIDCALL},  // one past the destination's edge
        {{0, 0, 5, 4}, {0, 0}, D3DERR_INVALIDCALL},  // one past the source's edge
        {{2, 2, 2, 3}, {0, 0}, D3DERR_INVALIDCALL},  // empty
        {{kMin, 0, kMax, 1}, {0, 0}, D3DERR_INVALIDCALL},
        {{0, kMin, 1, kMax}, {0, 0}, D3DERR_INVALIDCALL},
        {{kMax, 0, kMin, 1}, {0, 0}, D3DERR_INVALIDCALL},
        {{0, 0, 1, 1}, {kMax, 0}, D3DERR_INVALIDCALL},
        {{0, 0, 1, 1}, {0, kMax}, D3DERR_INVALIDCALL},
    };
    for (const UpdateRectCase& c : cases)
        EXPECT_EQ(device->UpdateSurface(from, &c.source, to, &c.dest), c.result)
            << c.source.left << "," << c.source.top << "," << c.source.right << "," << c.source.bottom << " at "
            << c.dest.x << "," << c.dest.y;
    from->Release();
    to->Release();
}

TEST_F(RecordingDeviceTest, ObjectsMayOutliveTheDevice) {
    Create(true);
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Zero levels asks for the full chain: 4 x 4, 2 x 2 and 1 x 1.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    device->SetTexture(0, texture);
    // The texture is still bound to stage 0 here, so the device lets go of its own hold while the
    // test's reference keeps the object alive. Clearing the pointer stops TearDown from releasing
    // the device again.
    device->Release();
    device = nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    // Level 1 is 2 pixels wide at 4 bytes each.
    EXPECT_EQ(locked.Pitch, 8);
    texture->UnlockRect(1);
    // A count of zero shows that the released device left no reference behind.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST(VertexLayout, DecodesFvfCodesAndChecksDeclarations) {
    VertexLayout sprite = LayoutFromFvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    EXPECT_TRUE(sprite.pretransformed);
    // Four position floats take 16 bytes, the diffuse colour 4 and one pair of texture coordinates
    // 8, which gives 28 and the offsets 16 and 20.
    EXPECT_EQ(sprite.stride, 28u);
    EXPECT_EQ(sprite.diffuseOffset, 16);
    EXPECT_EQ(sprite.texOffset[0], 20);
    // 12 + 12 + 4 + 2 * 8 = 44; the next code lacks the normal and gives 32.
    EXPECT_EQ(FvfVertexSize(0x252), 44u);   // XYZ, normal, diffuse, two texture sets
    EXPECT_EQ(FvfVertexSize(0x242), 32u);
    // The blend values take 12 bytes, two floats and four packed index bytes: 12 + 12 + 12 + 4 +
    // 16 = 56.
    EXPECT_EQ(FvfVertexSize(0x125A), 56u);  // three blend values, the last as four indices
    EXPECT_EQ(LayoutFromFvf(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)).texSize[0], 3);
    const std::vector<D3DVERTEXELEMENT9> elements = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}};
    // The last element ends at 12 + 8 = 20, so a stride of 20 just holds it and 16 would cut it
    // off.
    EXPECT_TRUE(LayoutFromDeclaration(elements, 20).valid);
    EXPECT_FALSE(LayoutFromDeclaration(elements, 16).valid);
}

}  // namespace
