/*
 * Keeps one scene node's matrices, bounds and hit tests, putting off most of the work until it is
 * asked for. PlaceWorld marks the world matrix and the bounds as pending, and World() and
 * ResolveBounds() finish them on first use. For a deferred frame the animated matrix waits too,
 * until Settle fetches it from the owning model. Code that replaces an input of pending work, such
 * as SetMesh or Rearrange, therefore finishes that work first, so that results stay those of the
 * last update. Drawing, shadows and hit tests read the matrix through World().
 */
#include "engine/render/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/BoxMath.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

using namespace boxmath;

namespace {

// (x, y, z, 1) x m.
CVector3 AsPoint(const CVector3& v, const CMatrix& m) {
    CVector3 r = v;
    return r.Transform(m);
}

// (x, y, z, 0) x m.
CVector3 AsDirection(const CVector3& v, const CMatrix& m) {
    return {v.x * m.Get(1, 1) + v.y * m.Get(2, 1) + v.z * m.Get(3, 1),
            v.x * m.Get(1, 2) + v.y * m.Get(2, 2) + v.z * m.Get(3, 2),
            v.x * m.Get(1, 3) + v.y * m.Get(2, 3) + v.z * m.Get(3, 3)};
}

// The field order has to match D3DFVF_XYZ | D3DFVF_DIFFUSE in DrawCornerBox: position first, then
// a 32-bit colour.
struct LineVertex {
    float x, y, z;
    uint32_t colour;
};

// The two corners of a pair differ in one bit of their number (0-1, 0-2, 0-4), so these are box
// edges only while corners are numbered with one bit per axis.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace

CFrame::CFrame(CY3DVisualContext* context, int32_t id) : m_id(id), m_context(context) {
    DebugPrint("  ○ CreateFrame / ID [0x%08X]", uint32_t(id));
    m_initial.Identity();
    m_local.Identity();
    m_world.Identity();
    m_animated.Identity();
}

CFrame::~CFrame() { DebugPrint("  ● ReleaseFrame / ID [0x%08X]", uint32_t(m_id)); }

void CFrame::SetName(const char* name) {
    // Clearing the whole buffer and copying at most one byte less than its size keeps the name
    // terminated; a null name leaves it empty.
    std::memset(m_name, 0, sizeof m_name);
    if (name) std::strncpy(m_name, name, sizeof m_name - 1);
}

bool CFrame::IsName(const char* name) const { return name && std::strcmp(m_name, name) == 0; }

void CFrame::SetShadowMesh(std::unique_ptr<CShadowMesh> shadow) { m_shadow = std::move(shadow); }

void CFrame::SetMesh(CMesh* mesh) {
    if (mesh == m_mesh) return;
    ResolveBounds();  // what the old mesh gave for the last update stays until the next one
    m_mesh = mesh;
    if (m_shadow) m_shadow = mesh ? std::make_unique<CShadowMesh>(m_context, mesh) : nullptr;
    if (HasCollision()) {
        // AllocCollision returns early for a mesh without collision data, so the arrays are
        // emptied first; otherwise the old mesh's shape would stay.
        m_collisionVertices.clear();
        m_collisionPlanes.clear();
        AllocCollision();
    }
}

size_t CFrame::GetInstanceBytes() const {
    return sizeof *this + m_textureOffsets.capacity() * sizeof(float) +
           m_collisionVertices.capacity() * sizeof(CVector3) + m_collisionPlanes.capacity() * sizeof(float) +
           (m_shadow ? sizeof(CShadowMesh) : 0);
}

void CFrame::AllocCollision() {
    if (!m_mesh || m_mesh->GetCollisionVertexCount() == 0) return;
    // Pending bounds are worked out against the old arrays. The new ones then hold zeros until
    // bounds placed by a later update are resolved.
    ResolveBounds();
    m_collisionVertices.assign(m_mesh->GetCollisionVertexCount(), CVector3());
    m_collisionPlanes.assign(size_t(m_mesh->GetCollisionFaceCount()) * 4, 0.0f);
}

void CFrame::CopyValuesFrom(const CFrame& source) {
    // Marks this frame as up to date, so that a step left undone cannot later overwrite the values
    // copied below.
    Settle();
    std::memcpy(m_name, source.m_name, sizeof m_name);
    m_id = source.m_id;
    m_channel = source.m_channel;
    m_billboard = source.m_billboard;
    m_initial = source.m_initial;
    m_local = source.m_local;
    m_world = source.World();
    m_worldPending = false;
    m_animated = source.m_animated;
    m_drawEnabled = source.m_drawEnabled;
    source.ResolveBounds();
    ResolveBounds();  // the box copied over is final
    std::memcpy(m_boxCorners, source.m_boxCorners, sizeof m_boxCorners);
    std::memcpy(m_boxPlanes, source.m_boxPlanes, sizeof m_boxPlanes);
}

void CFrame::SettleDeferred() const {
    const uint32_t update = m_owner->GetFrameUpdateCount();
    if (m_settledUpdate == update) return;
    // Set before the work, because the billboard turns in PlaceWorld come back here through
    // World() and Settle(); with the old count still in place they would recurse without end.
    m_settledUpdate = update;
    // WorkOutWorld reads the ancestors' m_animated directly, so the parent has to be current
    // first; a deferred parent settles its own parent in the same way.
    if (m_parent) m_parent->Settle();
    auto* self = const_cast<CFrame*>(this);  // frames are never made const
    self->m_animated = m_owner->DeferredMatrixOf(self);
    self->PlaceWorld(m_owner->GetFrameChainLimit());
}

void CFrame::SetOwner(CModel* owner, bool deferred) {
    m_owner = owner;
    // Without an owner the frame is never deferred, which is what lets SettleDeferred use m_owner
    // unchecked.
    m_deferred = owner && deferred;
    m_settledUpdate = owner ? owner->GetFrameUpdateCount() : 0;
}

void CFrame::Rearrange() const {
    // Callers change the parent, animation or billboard mode after this returns, so the step left
    // undone still runs with the old values.
    Settle();
    if (m_owner) m_owner->RearrangeFrames();
}

void CFrame::Watch() const {
    m_worldWatched = true;
    if (m_owner) m_owner->RearrangeFrames();
}

void CFrame::PlaceWorld(int32_t chainLimit) {
    m_chainLimit = chainLimit;
    // A billboard turn asks for WorldPosition, which builds the plain matrix and clears this flag
    // before the axes are replaced. Unwatched frames without a billboard just stay pending.
    m_worldPending = true;
    switch (m_billboard) {
    case kFaceCamera: FaceCamera(); break;
    case kTurnAboutX: TurnAboutX(); break;
    case kTurnAboutY: TurnAboutY(); break;
    default:
        if (m_worldWatched) WorkOutWorld();
        break;
    }
    PlaceBounds();
}

void CFrame::WorkOutWorld() const {
    m_worldPending = false;
    m_world = m_animated;
    int32_t steps = 0;
    // At most m_chainLimit ancestors are multiplied in, nearest first. With a limit of 2 the
    // result is own x parent x grandparent, and anything higher is left out; with 0 it is the
    // animated matrix alone.
    for (const CFrame* parent = m_parent; parent && steps < m_chainLimit; parent = parent->m_parent, ++steps)
        m_world *= parent->m_animated;
}

void CFrame::PlaceBounds() {
    if (!m_mesh) return;
    m_mesh->GetBoxMin(&m_boundsLow);
    m_mesh->GetBoxMax(&m_boundsHigh);
    if (HasCollision() && m_boundsCollision != m_mesh->GetCollision()) m_boundsCollision = m_mesh->GetCollision();
    m_boundsPending = true;
}

void CFrame::ResolveBounds() const {
    // Has to come before the test: settling a deferred frame runs PlaceBounds, which may set the
    // pending flag.
    Settle();
    if (!m_boundsPending) return;
    m_boundsPending = false;
    CY3DVisualContext::GetBoxCornersAndPlanes(m_boundsLow, m_boundsHigh, m_boxCorners, m_boxPlanes, World());
    if (HasCollision() && m_boundsCollision) ResolveCollision();
}

// Only what the world arrays (sized when the mesh was set) hold is filled; a face naming a
// vertex beyond them keeps a zero plane.
void CFrame::ResolveCollision() const {
    const MeshCollision& shape = *m_boundsCollision;
    const uint32_t vertexCount = uint32_t(std::min(shape.vertices.size(), m_collisionVertices.size()));
    CY3DVisualContext::TransformCoords(shape.vertices.data(), m_collisionVertices.data(), vertexCount,
                                       World());
    const CVector3* v = m_collisionVertices.data();
    const size_t faceCount = std::min(shape.faces.size() / 3, m_collisionPlanes.size() / 4);
    float(*planes)[4] = reinterpret_cast<float(*)[4]>(m_collisionPlanes.data());
    for (size_t f = 0; f < faceCount; ++f) {
        const uint16_t* corner = &shape.faces[f * 3];
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
            std::fill_n(planes[f], 4, 0.0f);
            continue;
        }
        const CVector3& a = v[corner[0]];
        CVector3 n = Normalised(CrossOf(v[corner[1]] - a, v[corner[2]] - a));
        planes[f][0] = n.x;
        planes[f][1] = n.y;
        planes[f][2] = n.z;
        // The plane is n.p + d = 0. For n = (0, 0, 1) and a = (0, 0, 2), d is -2, and a point at z
        // = 5 gives 3, its signed distance.
        planes[f][3] = -n.Dot(a);
    }
}

void CFrame::AllocTextureOffsets() {
    if (m_mesh) m_textureOffsets.assign(size_t(m_mesh->GetMaterialCount()) * 2, 0.0f);
}

void CFrame::SetTextureOffset(int32_t index, float u, float v) {
    // Both limits are checked because SetMesh does not resize the offsets, so their number can
    // differ from the current mesh's material count. Index 1 uses floats 2 and 3 and needs a size
    // of at least 4.
    if (!m_mesh || index < 0 || size_t(index) * 2 + 1 >= m_textureOffsets.size() ||
        uint32_t(index) >= m_mesh->GetMaterialCount())
        return;
    m_textureOffsets[size_t(index) * 2] = u;
    m_textureOffsets[size_t(index) * 2 + 1] = v;
}

CVector3 CFrame::WorldPosition() const { return Row(World(), 4); }

bool CFrame::CameraPosition(CVector3* out) const {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    if (!cameras) return false;
    cameras->GetPosition(out);
    return true;
}

CMesh* CFrame::ChooseLod(const CVector3& camera) const {
    CVector3 d = camera - WorldPosition();
    float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // Squares are compared to spare a root. With far distances of 50 and 200 and a camera 120
    // away, 14400 fails against 2500 and passes against 40000, so the second level is taken; from
    // 200 on nothing is drawn.
    for (CMesh* level = m_mesh; level; level = level->GetNextLod()) {
        float far = level->GetLodDistance();
        if (squared < far * far) return level;
    }
    return nullptr;
}

void CFrame::Draw() {
    if (!m_drawEnabled || !m_mesh) return;
    if (m_mesh->IsLodEnabled()) {
        CVector3 camera;
        if (!CameraPosition(&camera)) return;
        if (CMesh* level = ChooseLod(camera)) level->Draw(World());
        return;
    }
    // The mesh and its materials may be shared with other frames, so this frame's offsets are
    // written into them right before its own draw. The level-of-detail path above returns without
    // applying them.
    if (!m_textureOffsets.empty()) {
        size_t i = 0;
        for (CRefObject* o = m_mesh->GetFirstMaterial(); o && i * 2 < m_textureOffsets.size(); o = o->GetNext(), ++i)
            static_cast<CMaterial*>(o)->SetTextureOffset(m_textureOffsets[i * 2], m_textureOffsets[i * 2 + 1]);
    }
    m_mesh->Draw(World());
}

void CFrame::DrawShadowVolume() {
    if (m_drawEnabled && m_shadow) m_shadow->Draw(World());
}

void CFrame::DrawBox(uint32_t colour) {
    if (!m_drawEnabled || !m_mesh) return;
    ResolveBounds();
    DrawCornerBox(m_context, m_boxCorners, colour);
}

void CFrame::DrawCornerBox(CY3DVisualContext* context, const CVector3* corners, uint32_t colour) {
    gfx::Device* device = context ? context->GetDevice() : nullptr;
    if (!device) return;
    LineVertex lines[24];
    for (int e = 0; e < 12; ++e)
        for (int end = 0; end < 2; ++end) {
            const CVector3& c = corners[kBoxEdges[e][end]];
            lines[e * 2 + end] = {c.x, c.y, c.z, colour};
        }
    // DrawBox passes corners already in world space, so a world matrix other than identity would
    // move them a second time.
    CMatrix identity;
    identity.Identity();
    context->SetTransform(gfx::D3DTS_WORLD, identity);
    for (uint32_t stage = 0; stage < 4; ++stage) context->SetTexture(stage, nullptr);
    context->SetRenderState(gfx::D3DRS_LIGHTING, 0);
    context->SetVertexShader(nullptr);
    context->SetFVF(gfx::D3DFVF_XYZ | gfx::D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(gfx::D3DPT_LINELIST, 12, lines, sizeof(LineVertex));
}

bool CFrame::UpdateShadow() {
    if (!m_shadow) return false;
    LightMgr* lights = m_context ? m_context->GetLightMgr() : nullptr;
    CLight* light = lights ? lights->GetFirstDirectionalLight() : nullptr;
    // Without a light there is nothing to cast a shadow.
    if (!light) {
        ResetShadow();
        return false;
    }
    CVector3 direction;
    light->GetDirection(&direction);
    CVector3 position = WorldPosition();
    // Stands in for the light's position, 100 units back against its direction: a frame at the
    // origin lit along (0, -1, 0) gets (0, 100, 0).
    CVector3 point(position.x - direction.x * 100.0f, position.y - direction.y * 100.0f,
                   position.z - direction.z * 100.0f);
    CMatrix inverse;
    inverse.Identity();
    inverse.SetInverse(World());
    // The volume is drawn with World(), so it is built in the frame's own space and the light
    // point is brought there first.
    return m_shadow->Build(AsPoint(point, inverse));
}

void CFrame::ResetShadow() {
    if (m_shadow) m_shadow->SetVertexCount(0);
}

bool CFrame::HitBox(const CVector3* origin, const CVector3* direction) {
    if (!m_mesh) return false;
    CMatrix inverse;
    inverse.Identity();
    inverse.SetInverse(World());
    // In the mesh's space the box is aligned to the axes, so its low and high corners describe it
    // fully, however the frame is turned.
    CVector3 p = AsPoint(*origin, inverse);
    CVector3 d = AsDirection(*direction, inverse);
    CVector3 low, high;
    m_mesh->GetBoxMin(&low);
    m_mesh->GetBoxMax(&high);
    return LineMeetsBox(p, d, low, high);
}

bool CFrame::HitTest(const CVector3* origin, const CVector3* direction, uint32_t* face, CVector3* point,
                     float* distance) {
    if (!m_mesh) return false;
    *face = 0;
    *point = CVector3();
    *distance = 0.0f;
    if (!HitBox(origin, direction)) return false;
    // The faces are tested in the mesh's space on its source arrays, so that hits work with
    // or without a device; t is the same along the line in both spaces.
    CMatrix inverse;
    inverse.Identity();
    inverse.SetInverse(World());
    CVector3 p = AsPoint(*origin, inverse);
    // Left at the length the inverse gives it; normalising it would change t and break its use
    // with the world-space line below.
    CVector3 d = AsDirection(*direction, inverse);
    const MeshData* data = m_mesh->GetMeshData();
    if (!data) return false;
    size_t faces = std::min<size_t>(m_mesh->GetFaceCount(), data->indices.size() / 3);
    bool found = false;
    for (size_t f = 0; f < faces; ++f) {
        CVector3 corner[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            uint16_t index = data->indices[f * 3 + size_t(k)];
            if (index >= data->vertices.size()) {
                valid = false;
                break;
            }
            const float* pos = data->vertices[index].position;
            corner[k] = CVector3(pos[0], pos[1], pos[2]);
        }
        CVector3 at;
        float t = 0.0f;
        if (!valid || !m_mesh->IntersectTriangle(&p, &d, &corner[0], &corner[1], &corner[2], &at, &t)) continue;
        // Keeps the smallest t; on a tie the face with the lower number stays.
        if (found && t >= *distance) continue;
        found = true;
        *face = uint32_t(f);
        *distance = t;
    }
    // The distance counts lengths of direction, not world units: origin (0, 0, 10), direction (0,
    // 0, -2) and t = 3 give the point (0, 0, 4).
    if (found)
        *point = CVector3(origin->x + direction->x * *distance, origin->y + direction->y * *distance,
                          origin->z + direction->z * *distance);
    return found;
}

// Replaces the three axis rows and leaves the position in row 4 alone. The callers pass unit axes,
// so scale in the world matrix is lost.
void CFrame::SetAxes(const CVector3& x, const CVector3& y, const CVector3& z) {
    const CVector3* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r) {
        m_world.Set(r + 1, 1, rows[r]->x);
        m_world.Set(r + 1, 2, rows[r]->y);
        m_world.Set(r + 1, 3, rows[r]->z);
    }
    m_world.Set(4, 4, 1.0f);
}

void CFrame::FaceCamera() {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    if (!cameras) return;
    // Read before m_world is overwritten. The call also clears the pending flag; if it stayed set,
    // the next World() would rebuild the matrix and undo the turn.
    CVector3 position = WorldPosition();
    CMatrix view;
    cameras->GetViewMatrix(&view);
    // Without its translation row the view matrix holds just the camera's turn, and its inverse
    // gives the axes that face the camera.
    view.Set(4, 1, 0.0f);
    view.Set(4, 2, 0.0f);
    view.Set(4, 3, 0.0f);
    CMatrix rotation;
    rotation.Identity();
    rotation.SetInverse(view);
    m_world = rotation;
    m_world.Set(4, 1, position.x);
    m_world.Set(4, 2, position.y);
    m_world.Set(4, 3, position.z);
}

void CFrame::TurnAboutX() {
    CVector3 camera;
    if (!CameraPosition(&camera)) return;
    CVector3 c = Normalised(camera - WorldPosition());
    // m_world can be read directly because WorldPosition above has just brought it up to date. The
    // x axis stays fixed; for x = (1, 0, 0) and c = (0, 0, 1), y becomes (0, 1, 0) and z becomes
    // c.
    CVector3 x = Normalised(Row(m_world, 1));
    CVector3 y = Normalised(CrossOf(c, x));
    CVector3 z = Normalised(CrossOf(x, y));
    SetAxes(x, y, z);
}

void CFrame::TurnAboutY() {
    CVector3 camera;
    if (!CameraPosition(&camera)) return;
    CVector3 c = Normalised(camera - WorldPosition());
    CVector3 y = Normalised(Row(m_world, 2));
    CVector3 x = Normalised(CrossOf(c, y));
    // The cross product of c = (0, 0, 1) and y = (0, 1, 0) is (-1, 0, 0). Turning it round gives x
    // = (1, 0, 0), so that z again points to the camera.
    x = CVector3(-x.x, -x.y, -x.z);
    CVector3 z = Normalised(CrossOf(x, y));
    SetAxes(x, y, z);
    // SetAxes leaves the fourth column of these rows as it was, so it is cleared here.
    for (int r = 1; r <= 3; ++r) m_world.Set(r, 4, 0.0f);
}
