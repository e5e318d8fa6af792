/*
 * Builds a small fogged 3D scene from generated data and draws it in one call. The constructor
 * makes three procedural textures, then a ground mesh and a cube mesh that use them, and last the
 * camera and the light; IsReady tells whether all textures and meshes were made. Draw needs a
 * ready scene, since it uses the meshes and the camera unchecked, and renderdemo calls it between
 * BeginRender and EndRender. The context is held by reference and used again in the destructor, so
 * it must outlive the scene.
 */
#include "MeshScene.h"

#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"

using namespace gfx;

namespace {

constexpr uint32_t kFogColour = 0x8094A8;
constexpr int32_t kSize = 64;

MeshVertex Vertex(const float p[3], const float n[3], float u, float v) {
    MeshVertex out{};
    for (int i = 0; i < 3; ++i) {
        out.position[i] = p[i];
        out.normal[i] = n[i];
    }
    out.diffuse = 0xFFFFFFFF;
    // Both texture stages share one set of coordinates, so a detail texture covers a face exactly
    // as the base texture does.
    out.tex0[0] = out.tex1[0] = u;
    out.tex0[1] = out.tex1[1] = v;
    return out;
}

// Four corners c - u + v, c + u + v, c + u - v, c - u - v: clockwise seen from the normal's side.
void AddQuad(std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices, const float c[3], const float u[3],
             const float v[3], const float n[3], float repeat) {
    // Indices are 16-bit, so one mesh can hold at most 65536 vertices; the ground uses 720.
    uint16_t base = uint16_t(vertices->size());
    const int signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (const auto& s : signs) {
        float p[3];
        for (int i = 0; i < 3; ++i) p[i] = c[i] + float(s[0]) * u[i] + float(s[1]) * v[i];
        // Maps the signs to texture space with v running down: corner (-1, 1) gets (0, 0) and
        // corner (1, -1) gets (repeat, repeat).
        vertices->push_back(Vertex(p, n, float(s[0] + 1) * 0.5f * repeat, float(1 - s[1]) * 0.5f * repeat));
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices->push_back(uint16_t(base + i));
}

CTexture* MakeTexture(CY3DVisualContext& context, const char* name, uint32_t (*texel)(int32_t, int32_t)) {
    CTexture* texture = new CTexture(&context);
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!texture->CreateBlankARGB(name, kSize, kSize, false) || !texture->Lock(&bits, &pitch)) {
        texture->Release();
        return nullptr;
    }
    // The pitch is in bytes and may exceed the 64 texels of a row, so rows are stepped by pitch /
    // 4 texels.
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = texel(x, y);
    texture->Unlock();
    texture->UpdateFromBackup();
    return texture;
}

CMaterial* TexturedMaterial(CY3DVisualContext& context, uint32_t first, uint32_t faces, CTexture* texture,
                            CTexture* detail) {
    CMaterial* material = new CMaterial(&context);
    // Here first and faces count quads, each of 6 indices and 2 triangles: first 4 with faces 2
    // starts at index 24 and covers 4 triangles.
    material->SetSubset(first * 6, faces * 2);
    material->SetTexture(0, texture, 1);
    if (detail) material->SetTexture(1, detail, 4);
    return material;
}

}  // namespace

MeshScene::MeshScene(CY3DVisualContext& context) : m_context(context) {
    InitMathTables();
    // Stops at the first failure and leaves the later members null, which the destructor allows
    // for.
    m_ready = MakeTextures() && (m_ground = MakeGround()) && (m_cube = MakeCube());
    if (m_ready) SetUpView();
}

MeshScene::~MeshScene() {
    for (CMesh* mesh : {m_ground, m_cube})
        if (mesh) mesh->Release();
    for (CTexture* texture : {m_checker, m_stripes, m_paint})
        if (texture) texture->Release();
    if (m_camera) m_camera->Release();
    if (m_light) m_context.GetLightMgr()->ReleaseLight(m_light);
}

bool MeshScene::MakeTextures() {
    m_checker = MakeTexture(m_context, "Checker", [](int32_t x, int32_t y) -> uint32_t {
        return ((x / 16 + y / 16) & 1) ? 0xFFD8D0B8 : 0xFF507838;
    });
    m_stripes = MakeTexture(m_context, "Stripes", [](int32_t, int32_t y) -> uint32_t {
        return (y / 4) & 1 ? 0xFF909090 : 0xFF707070;  // around half grey: modulate 2x keeps the brightness
    });
    m_paint = MakeTexture(m_context, "Paint", [](int32_t x, int32_t y) -> uint32_t {
        // The low five bits of the blue byte 0x20 are clear, so the pattern only adds to blue: x
        // 5, y 3 gives 6, hence 0x26.
        return 0xFFC03020 | uint32_t((x ^ y) & 0x1F);
    });
    return m_checker && m_stripes && m_paint;
}

CMesh* MeshScene::MakeGround() {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    const float up[3] = {0, 1, 0}, u[3] = {4, 0, 0}, v[3] = {0, 0, 4};
    // Tiles are 8 units wide and meet edge to edge: 12 columns span x -48 to 48, 15 rows span z
    // -24 to 96.
    for (int row = -3; row < 12; ++row)
        for (int column = -6; column < 6; ++column) {
            const float centre[3] = {float(column) * 8 + 4, 0, float(row) * 8 + 4};
            AddQuad(&vertices, &indices, centre, u, v, up, 1.0f);
        }
    CMesh* mesh = new CMesh(&m_context);
    // Counted before the move below, which gives the indices away.
    uint32_t quads = uint32_t(indices.size() / 6);
    mesh->SetVertices(std::move(vertices), std::move(indices));
    mesh->SetVertexKinds(CMesh::BASIC_VERTEX);
    mesh->AddMaterial(TexturedMaterial(m_context, 0, quads, m_checker, nullptr));
    mesh->GetShaderKey()->fog = 1;
    mesh->UpdateBuffer();
    return mesh;
}

// A cube of side 2: the side faces painted with a detail texture, top and bottom checkered.
CMesh* MeshScene::MakeCube() {
    // Each row is a face normal followed by its v axis. The four sides must come first, because
    // the materials below pick faces by position.
    const float faces[6][6] = {{0, 0, -1, 0, 1, 0}, {1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0},
                               {-1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1}, {0, -1, 0, 0, 0, 1}};
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (const auto& f : faces) {
        const float* n = f;
        const float* v = f + 3;
        // The cross product n x v gives the u axis that AddQuad's winding needs: normal (0, 0, -1)
        // with v (0, 1, 0) gives u (1, 0, 0).
        const float u[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
        // The unit normal doubles as the face centre, which puts each face 1 from the origin.
        AddQuad(&vertices, &indices, n, u, v, n, 1.0f);
    }
    CMesh* mesh = new CMesh(&m_context);
    mesh->SetVertices(std::move(vertices), std::move(indices));
    mesh->SetVertexKinds(CMesh::BASIC_VERTEX);
    mesh->AddMaterial(TexturedMaterial(m_context, 0, 4, m_paint, m_stripes));
    mesh->AddMaterial(TexturedMaterial(m_context, 4, 2, m_checker, nullptr));
    mesh->GetShaderKey()->fog = 1;
    mesh->UpdateBuffer();
    return mesh;
}

void MeshScene::SetUpView() {
    m_camera = m_context.GetCameraMgr()->CreateCamera();
    m_camera->SetPerspective(60, 1.0f, 200.0f, 0);
    CVector3 eye(0, 9, -14), target(0, 0, 12);
    m_camera->LookAt(&eye, &target, nullptr);
    m_camera->Update();
    LightMgr* lights = m_context.GetLightMgr();
    m_light = lights->CreateLight(3);
    CVector3 direction(-0.5f, -1.0f, 0.7f);
    m_light->SetDirection(&direction);
    const float sun[4] = {1.0f, 0.95f, 0.85f, 1.0f};
    m_light->SetDiffuse(sun);
    m_light->SetEnable(1);
    lights->SetAmbient(0xFF505860);
    lights->SetShadeFloor(0.5f);
}

void MeshScene::Draw() {
    // The background takes the fog colour, so fully fogged ground merges into it without a visible
    // edge.
    m_context.SetClearColor(0xFF000000 | kFogColour);
    m_context.SetClearZ(1.0f);
    m_context.ClearScreen();
    m_context.ClearZBuffer();
    m_context.GetCameraMgr()->SetCamera(m_camera);
    m_context.SetRenderState(D3DRS_ZENABLE, 1);
    m_context.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    // Drops counterclockwise triangles; AddQuad winds its quads clockwise from the front, so only
    // back faces go.
    m_context.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_context.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        m_context.SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_context.SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    // Fog grows from 12 to 90: at depth 51 half the surface colour is left, (90 - 51) / 78. The
    // ground's far edge lies past 90 and so is hidden.
    m_context.SetFog(D3DFOG_LINEAR, kFogColour, 12.0f, 90.0f, 0.0f);
    m_context.SetFogEnable(true);
    CMatrix world;
    world.Identity();
    m_ground->Draw(world);
    // A height of 1, half the cube's side, rests each cube on the ground.
    const float places[5][3] = {{-6, 1, 6}, {0, 1, 14}, {7, 1, 8}, {-10, 1, 40}, {12, 1, 70}};
    for (int i = 0; i < 5; ++i) {
        CMatrix turn, place;
        turn.RotationY(i * 5000);
        place.Translation(places[i][0], places[i][1], places[i][2]);
        world.SetProduct(turn, place);
        m_cube->Draw(world);
    }
}
