/*
 * Checks the state tables a material keeps for its texture stages, its texture offset, and the
 * animations that compute texture coordinates. SetBlendType turns a type number into table
 * entries, where -1 marks an entry that was not written. Both the stage tables and the animation
 * parameters are integer words, so floats go in as their bit patterns. No device is involved: the
 * materials are created with a null context.
 */
#include <gtest/gtest.h>

#include <bit>

#include "engine/render/Material.h"
#include "engine/render/TextureAnim.h"
#include "platform/gfx/D3D9Constants.h"

using namespace gfx;

namespace {

// The stage-state entries a blend type writes on stages 1 to 3 (COLOROP, ARG1, ARG2, ALPHAOP).
struct BlendRow {
    uint32_t type;
    int32_t colorOp, arg1, arg2, alphaOp;
};

// The rows hold for a new material only. Type 12 writes no entries, so its row shows the initial
// DISABLE of stage 1.
const BlendRow kBlendTable[] = {
    {0, D3DTOP_DISABLE, -1, -1, -1},
    {1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE},
    {2, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {3, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {4, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {5, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {6, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {7, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {8, D3DTOP_BUMPENVMAPLUMINANCE, D3DTA_TEXTURE, D3DTA_CURRENT, -1},
    {9, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, -1},
    {12, D3DTOP_DISABLE, -1, -1, -1},
};

TEST(Material, NewMaterialTables) {
    CMaterial* m = new CMaterial(nullptr);
    // In Direct3D 9 the current colour at stage 0 is the diffuse colour, so a new material shows
    // the vertex colour.
    const int32_t* stage0 = m->GetStageStates(0);
    for (uint32_t state = 0; state < 256; ++state) {
        int32_t expected = state == D3DTSS_COLOROP ? int32_t(D3DTOP_SELECTARG1)
                           : state == D3DTSS_COLORARG1 ? int32_t(D3DTA_CURRENT)
                                                       : -1;
        ASSERT_EQ(stage0[state], expected) << state;
        for (uint32_t stage = 1; stage < 4; ++stage)
            ASSERT_EQ(m->GetStageStates(stage)[state], state == D3DTSS_COLOROP ? int32_t(D3DTOP_DISABLE) : -1);
        ASSERT_EQ(m->GetSecondStageTable(3)[state], -1);
        ASSERT_EQ(m->GetValueTable()[state], 255u);
    }
    EXPECT_EQ(m->GetMaterialPointer()->Diffuse.a, 1.0f);
    EXPECT_EQ(m->GetMaterialPointer()->Specular.r, 0.0f);
    EXPECT_EQ(m->GetStoredValue(), 1u);
    EXPECT_EQ(m->GetTexture(2), nullptr);
    m->Release();
}

TEST(Material, BlendTypeTable) {
    for (const BlendRow& row : kBlendTable) {
        // Each row needs a new material, because entries from an earlier type would stay in the
        // table.
        CMaterial* m = new CMaterial(nullptr);
        m->SetBlendType(1, row.type);
        const int32_t* s = m->GetStageStates(1);
        EXPECT_EQ(m->GetBlendType(1), row.type);
        EXPECT_EQ(s[D3DTSS_COLOROP], row.colorOp) << row.type;
        EXPECT_EQ(s[D3DTSS_COLORARG1], row.arg1) << row.type;
        EXPECT_EQ(s[D3DTSS_COLORARG2], row.arg2) << row.type;
        EXPECT_EQ(s[D3DTSS_ALPHAOP], row.alphaOp) << row.type;
        m->Release();
    }
}

TEST(Material, BumpTypesStoreFloatBitPatterns) {
    CMaterial* m = new CMaterial(nullptr);
    m->SetBlendType(2, 7);
    // 1.0f is stored as 0x3F800000, not as the integer 1. Zero has the same pattern in both forms.
    EXPECT_EQ(m->GetStageStates(2)[D3DTSS_BUMPENVMAT00], std::bit_cast<int32_t>(1.0f));
    EXPECT_EQ(m->GetStageStates(2)[D3DTSS_BUMPENVMAT01], 0);
    m->SetBlendType(2, 8);
    EXPECT_EQ(m->GetStageStates(2)[D3DTSS_BUMPENVMAT11], std::bit_cast<int32_t>(0.5f));
    EXPECT_EQ(m->GetStageStates(2)[D3DTSS_BUMPENVLSCALE], std::bit_cast<int32_t>(4.0f));
    EXPECT_EQ(m->GetStageStates(2)[D3DTSS_BUMPENVLOFFSET], 0);
    m->Release();
}

TEST(Material, LaterBlendTypesKeepEntriesTheyDoNotWrite) {
    CMaterial* m = new CMaterial(nullptr);
    m->SetBlendType(1, 1);
    m->SetBlendType(1, 2);
    // Type 2 has no alpha operation of its own, so the one from type 1 remains.
    EXPECT_EQ(m->GetStageStates(1)[D3DTSS_ALPHAOP], int32_t(D3DTOP_MODULATE));
    EXPECT_EQ(m->GetStageStates(1)[D3DTSS_COLOROP], int32_t(D3DTOP_SELECTARG1));
    m->SetBlendType(1, 12);
    // The unknown number is remembered although the states are still those of type 2.
    EXPECT_EQ(m->GetBlendType(1), 12u);
    EXPECT_EQ(m->GetStageStates(1)[D3DTSS_COLOROP], int32_t(D3DTOP_SELECTARG1));
    m->Release();
}

TEST(Material, TextureOffsetFlagAndMatrix) {
    CMaterial* m = new CMaterial(nullptr);
    m->SetTextureOffset(0, 0.25f);
    EXPECT_TRUE(m->IsTextureOffsetSet());
    // Get counts from 1. The v offset is in row 3, column 2, and setting both offsets to zero
    // clears the flag again.
    EXPECT_EQ(m->GetTextureMatrix().Get(3, 2), 0.25f);
    EXPECT_EQ(m->GetTextureMatrix().Get(1, 1), 1.0f);
    m->SetTextureOffset(0, 0);
    EXPECT_FALSE(m->IsTextureOffsetSet());
    m->Release();
}

TEST(Material, TextureAnimationsByIndex) {
    CMaterial* m = new CMaterial(nullptr);
    // Type 0 gives no animation and does not take up an index, so the next one has index 0.
    EXPECT_EQ(m->AddTextureAnim(0), nullptr);
    CTextureAnim* scroll = m->AddTextureAnim(2);
    ASSERT_NE(scroll, nullptr);
    // Word 4 is the u speed per time unit: 0.01 x 50 = 0.5. The v speed is left at zero.
    scroll->GetParameters()[4] = std::bit_cast<uint32_t>(0.01f);
    EXPECT_EQ(m->GetTextureAnimCount(), 1u);
    EXPECT_EQ(m->GetFirstTextureAnim(), scroll);
    float uv[2] = {9, 9};
    m->EvaluateTextureAnim(1, 50, uv);  // past the end: nothing
    EXPECT_EQ(uv[0], 9.0f);
    m->EvaluateTextureAnim(0, 50, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_EQ(scroll->GetLastTime(), 50u);
    m->Release();
}

struct FlipCase {
    uint32_t time;
    float u, v;
};

TEST(TextureAnim, FlipBookWalksTheGrid) {
    CTextureAnim anim(1);
    ASSERT_EQ(anim.GetParameterSize(), 44u);
    uint32_t* p = anim.GetParameters();
    // Words 2 and 3 are the cell size, 4 and 5 the columns and rows, and 8 the time per frame.
    p[2] = std::bit_cast<uint32_t>(0.25f);
    p[3] = std::bit_cast<uint32_t>(0.5f);
    p[4] = 4;
    p[5] = 2;
    p[8] = 10;
    // Time 35 is frame 3, so u = 3 x 0.25. Time 45 is frame 4, the first cell of row 1, so v =
    // 0.5. Time 85 is frame 8, which wraps to 0 in a grid of 8 cells.
    for (const FlipCase& c : {FlipCase{0, 0, 0}, FlipCase{35, 0.75f, 0}, FlipCase{45, 0, 0.5f}, FlipCase{85, 0, 0}}) {
        float uv[2] = {7, 7};
        anim.Evaluate(c.time, uv);
        EXPECT_EQ(uv[0], c.u) << c.time;
        EXPECT_EQ(uv[1], c.v) << c.time;
    }
}

TEST(TextureAnim, EmptyGridAndOtherTypes) {
    // Columns, rows and frame time act as divisors. With any one of them zero the result is (0,
    // 0), written over the 7s.
    for (int zeroWord : {4, 5, 8}) {
        CTextureAnim anim(1);
        uint32_t* p = anim.GetParameters();
        p[2] = p[3] = std::bit_cast<uint32_t>(0.5f);
        p[4] = p[5] = p[8] = 3;
        p[zeroWord] = 0;
        float uv[2] = {7, 7};
        anim.Evaluate(100, uv);
        EXPECT_EQ(uv[0], 0.0f) << zeroWord;
        EXPECT_EQ(uv[1], 0.0f) << zeroWord;
    }
    CTextureAnim none(0), odd(5);
    EXPECT_EQ(none.GetParameterSize(), 0u);
    EXPECT_EQ(CTextureAnim(2).GetParameterSize(), 32u);
    float uv[2] = {7, 7};
    // Type 5 leaves the coordinates untouched, while type 0 sets them to zero.
    odd.Evaluate(3, uv);
    EXPECT_EQ(uv[0], 7.0f);
    none.Evaluate(3, uv);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);
}

}  // namespace
