#include "engine/render/Model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/render/Animation.h"
#include "engine/render/BoxMath.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ModelCache.h"
#include "engine/render/Orientation.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/SkinMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAnim.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"

using namespace boxmath;

namespace {

static_assert(std::endian::native == std::endian::little, "stored vertex records are copied as they lie");

void SetRow(CMatrix& m, int row, const CVector3& v, float w) {
    m.Set(row, 1, v.x);
    m.Set(row, 2, v.y);
    m.Set(row, 3, v.z);
    m.Set(row, 4, w);
}

CVector3 Vec(const float* f) { return {f[0], f[1], f[2]}; }

template <class T>
std::vector<T> Records(const std::vector<uint8_t>& bytes) {
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

template <class T>
T* At(const CRefList& list, int32_t index) {
    return static_cast<T*>(list.GetAt(index));
}

template <class T, class Visit>
void ForEach(const CRefList& list, Visit visit) {
    for (CRefObject* o = list.GetHead(); o;) {
        CRefObject* next = o->GetNext();
        visit(static_cast<T*>(o));
        o = next;
    }
}

CMaterial* BuildMaterial(CY3DVisualContext* context, const CModelCache::Material& record) {
    auto* material = new CMaterial(context);
    material->SetName(record.name);
    material->SetStoredValue(record.value);
    material->SetMaterial(record.material);
    material->SetSubset(record.startIndex, record.primitiveCount);
    TextureMgr* textures = context ? context->GetTextureMgr() : nullptr;
    for (uint32_t stage = 0; stage < CModelCache::kStages; ++stage) {
        if (std::strcmp(record.textures[stage], "NONE") == 0) {
            material->SetTexture(stage, nullptr, 0);
            continue;
        }
        // An empty path is a name the image would not open: no texture, as when one fails.
        const std::string& path = record.texturePaths[stage];
        CTexture* texture = textures && !path.empty() ? textures->CreateTexture(path.c_str(), true, false) : nullptr;
        if (!texture) continue;
        material->SetTexture(stage, texture, record.blendTypes[stage]);
        texture->Release();
    }
    // One animation per record, whatever its type, so that indices into the list hold.
    for (const CModelCache::TextureAnim& stored : record.textureAnims) {
        auto* anim = new CTextureAnim(stored.type);
        if (anim->GetParameterSize() == stored.parameters.size() * 4)
            std::copy(stored.parameters.begin(), stored.parameters.end(), anim->GetParameters());
        material->AppendTextureAnim(anim);
    }
    return material;
}

CMesh* BuildMesh(CY3DVisualContext* context, const CModelCache::Level& level, uint32_t lodEnable) {
    auto* mesh = new CMesh(context);
    mesh->SetName(level.name);
    mesh->SetSkinned(level.skinned);
    mesh->SetLodEnable(lodEnable != 0);
    mesh->SetLodDistance(level.lodDistance);
    mesh->SetVertexKinds(level.kinds);
    mesh->SetVertices(Records<MeshVertex>(level.vertices), level.indices);
    MeshData* data = mesh->GetMeshData();
    data->morphVertices = Records<MorphVertex>(level.morphVertices);
    data->boneWeights = Records<BoneWeight>(level.boneWeights);
    std::vector<CVector3> collision(level.collisionVertices.size() / 3);
    for (size_t i = 0; i < collision.size(); ++i) collision[i] = Vec(&level.collisionVertices[i * 3]);
    mesh->SetCollision(std::move(collision), level.collisionFaces);
    mesh->SetBounds(level.radius, Vec(level.center), Vec(level.boxMin), Vec(level.boxMax));
    for (const CModelCache::Material& record : level.materials) mesh->AddMaterial(BuildMaterial(context, record));
    // Built buffers bring the bounds of the vertices; without a device a level a device would
    // build gets the same bounds, so that a battle plays alike with and without one.
    const bool device = context && context->GetDevice();
    if (!mesh->UpdateBuffer() && !device && level.vertexCount > 0 && !level.indices.empty()) mesh->CalcBounds();
    return mesh;
}

// A level that cannot be rebuilt: vertices without their positions (a skinned level keeps
// only bone weights in the file).
bool Rebuildable(const CModelCache& image) {
    for (const CModelCache::Group& group : image.groups) {
        if (group.levels.empty()) return false;
        for (const CModelCache::Level& level : group.levels)
            if (level.vertexCount > 0 && !level.HasVertexRecords()) return false;
    }
    return true;
}

}  // namespace

CModel::CModel(CY3DVisualContext* context) : m_context(context) { m_world.Identity(); }

CModel::~CModel() {
    // A frame held beyond the model keeps the last update's state.
    SettleFrames();
    ForEach<CFrame>(m_frames, [](CFrame* frame) { frame->SetOwner(nullptr, false); });
    m_animations.ReleaseAllAndUnlink();
    for (CMesh* mesh : m_meshes) LetGoOfMesh(mesh);
    m_meshes.clear();
    m_frames.ReleaseAllAndUnlink();
}

void CModel::AdoptRootFrame(CFrame* frame) {
    SettleFrames();
    m_frameSetsStale = true;
    m_frames.AddTail(frame);
    m_root = frame;
}

void CModel::SetModelName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    std::strncpy(m_name, name, sizeof m_name - 1);
}

int32_t CModel::Release() {
    int32_t count = GetRefCount() - 1;
    DebugPrint("● ReleaseModel / ID [0x%08X] (%s) (%d)", RenderObjectId(this), m_name, count);
    if (count == 0) DebugPrint("  ● ReleaseModelObject / ID [0x%08X] (%s)", RenderObjectId(this), m_name);
    return CRefObject::Release();
}

int32_t CModel::AddRef() { return CRefObject::AddRef(); }

// ---- Placement

void CModel::SetPosition(const CVector3* position) {
    m_position = *position;
    UpdateMatrix();
}

void CModel::GetViewPosition(CVector3* out) const {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    if (!cameras) return;
    CMatrix view;
    cameras->GetViewMatrix(&view);
    float sums[3] = {};
    for (int c = 0; c < 3; ++c)
        for (int r = 1; r <= 4; ++r) sums[c] += view.Get(r, c + 1);
    *out = Vec(sums);
}

bool CModel::GetScreenPosition(CVector3* screen, float* w) const {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    return cameras && cameras->WorldToScreen(&m_position, screen, w);
}

int32_t CModel::ResetTransform() {
    m_front = {0, 0, 1};
    m_up = {0, 1, 0};
    m_right = {1, 0, 0};
    m_position = {};
    return 0;
}

void CModel::UpdateMatrix(int32_t) {
    m_right = Normalised(m_right);
    m_up = Normalised(m_up);
    m_front = Normalised(m_front);
    SetRow(m_world, 1, m_right, 0);
    SetRow(m_world, 2, m_up, 0);
    SetRow(m_world, 3, m_front, 0);
    SetRow(m_world, 4, m_position, 1);
    UpdateFrames();
    CY3DVisualContext::TransformCoord(&m_localCentre, &m_worldCentre, m_world);
    m_boxWorld = m_world;
    m_boxPending = true;
}

void CModel::ResolveBox() const {
    if (!m_boxPending) return;
    m_boxPending = false;
    CY3DVisualContext::GetBoxCornersAndPlanes(m_boxMin, m_boxMax, m_worldCorners, m_boxPlanes, m_boxWorld);
}

void CModel::RotateX(int32_t angle) { orientation::Turn(orientation::Axis::X, angle, m_right, m_up, m_front); }

void CModel::RotateY(int32_t angle) { orientation::Turn(orientation::Axis::Y, angle, m_right, m_up, m_front); }

void CModel::RotateZ(int32_t angle) { orientation::Turn(orientation::Axis::Z, angle, m_right, m_up, m_front); }

void CModel::Move(float dx, float dy, float dz) {
    m_position.x += dx;
    m_position.y += dy;
    m_position.z += dz;
}

void CModel::LookAt(const CVector3* eye, const CVector3* target, const CVector3* up) {
    orientation::LookAt(*eye, *target, up, m_right, m_up, m_front);
    m_position = *eye;
}

void CModel::SetFront(const CVector3* front) {
    m_front = *front;
    m_right = Normalised(CrossOf(m_up, m_front));
    m_up = CrossOf(m_front, m_right);
}

void CModel::SetRight(const CVector3* right) {
    m_right = *right;
    m_front = Normalised(CrossOf(m_right, m_up));
    m_up = CrossOf(m_front, m_right);
}

void CModel::SetUp(const CVector3* up) {
    m_up = Normalised(*up);
    m_front = Normalised(CrossOf(m_right, m_up));
    m_right = CrossOf(m_up, m_front);
}

void CModel::SetFromMatrix(const CMatrix* matrix) {
    m_right = Row(*matrix, 1);
    m_up = Row(*matrix, 2);
    m_front = Row(*matrix, 3);
    m_position = Row(*matrix, 4);
}

void CModel::SetRotation(const float* quaternion) {
    CMatrix r;
    r.RotationQuaternion(quaternion);
    m_right = Row(r, 1);
    m_up = Row(r, 2);
    m_front = Row(r, 3);
}

bool CModel::HitTest(const CVector3* point, const CVector3* direction) const {
    CMatrix inverse;
    inverse.Identity();
    inverse.SetInverse(m_world);
    CVector3 p = *point;
    p.Transform(inverse);
    CMatrix turn = inverse;
    turn.Set(4, 1, 0.0f);
    turn.Set(4, 2, 0.0f);
    turn.Set(4, 3, 0.0f);
    CVector3 d = *direction;
    d.Transform(turn);
    return LineMeetsBox(p, d, m_boxMin, m_boxMax);
}

// ---- Animation

void CModel::PlayAnimation(int32_t channel, float start, float end, float speed, bool loop) {
    m_channels.Play(channel, start, end, speed, loop);
}

void CModel::PlayTransition(int32_t channel, float duration, float target, float speed) {
    SettleFrames();  // the transitions start from the current poses
    if (!m_channels.PlayTransition(channel, duration, target, speed)) return;
    ForEach<CFrame>(m_frames, [&](CFrame* frame) {
        if (frame->GetAnimation() && (channel < 0 || frame->GetChannel() == channel))
            frame->GetAnimation()->BeginTransition(target);
    });
}

void CModel::UpdateAnimation() {
    m_channels.Advance();
    UpdateMatrix();
}

CMatrix CModel::AnimatedMatrixOf(CFrame* frame, const CAnimationChannels& channels) const {
    CAnimation* a = frame->GetAnimation();
    const AnimationChannel* c = a ? channels.Find(frame->GetChannel()) : nullptr;
    if (!c) return frame->GetLocalMatrix();
    CMatrix m;
    m.Identity();
    float t = c->time;
    float x = CAnimationChannels::BlendFactor(*c);
    bool blend = c->transition;
    if (a->GetMatrixKeyCount() > 0) return m * (blend ? a->MatrixAtBlend(x) : a->MatrixAt(t));
    if (a->GetScaleKeyCount() > 0) m *= blend ? a->ScaleAtBlend(x) : a->ScaleAt(t);
    if (a->GetRotationKeyCount() > 0) m *= blend ? a->RotationAtBlend(x) : a->RotationAt(t);
    if (a->GetPositionKeyCount() > 0) {
        m *= blend ? a->PositionAtBlend(x) : a->PositionAt(t);
    } else {
        const CMatrix& local = frame->GetLocalMatrix();
        for (int col = 1; col <= 3; ++col) m.Set(4, col, m.Get(4, col) + local.Get(4, col));
    }
    return m;
}

// Frames whose world matrix is watched, billboards, frames that share an animation set, and the
// ancestors of these are worked out at every update. The others' step is left until one of
// them is first asked for (the frame then catches up with its ancestors), from the channels
// and placement the update kept: most frames are not asked between two updates. An update none
// of them was asked about is passed over: the next one sets the same pose entries.
void CModel::UpdateFrames() {
    if (m_frameSetsStale || m_arrangedCount != m_frames.GetCount()) ArrangeFrames();
    const int32_t count = m_frames.GetCount();
    if (!m_deferredFrames.empty()) {
        m_settleChannels = m_channels;
        m_settleWorld = m_world;
        m_frameChainLimit = count;
        ++m_frameUpdate;
    }
    for (CFrame* frame : m_eagerFrames) frame->SetUpdatedMatrix(PoseOf(frame, m_channels, m_world));
    for (CFrame* frame : m_eagerFrames) frame->PlaceWorld(count);
}

// The root's pose carries the model's placement.
CMatrix CModel::PoseOf(CFrame* frame, const CAnimationChannels& channels, const CMatrix& world) const {
    if (frame == m_root) return AnimatedMatrixOf(frame, channels) * world;
    return AnimatedMatrixOf(frame, channels);
}

CMatrix CModel::DeferredMatrixOf(CFrame* frame) const { return PoseOf(frame, m_settleChannels, m_settleWorld); }

void CModel::SettleFrames() const {
    for (CFrame* frame : m_deferredFrames) frame->Settle();
}

void CModel::ArrangeFrames() {
    SettleFrames();  // what the last update left undone, as it was arranged
    m_frameSetsStale = false;
    m_arrangedCount = m_frames.GetCount();
    std::vector<CFrame*> frames;
    ForEach<CFrame>(m_frames, [&frames](CFrame* frame) { frames.push_back(frame); });
    std::vector<bool> eager(frames.size(), false);
    auto indexOf = [&frames](const CFrame* frame) {
        auto found = std::find(frames.begin(), frames.end(), frame);
        return found == frames.end() ? -1 : int32_t(found - frames.begin());
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const CFrame* frame = frames[i];
        CAnimation* animation = frame->GetAnimation();
        bool shared = false;
        for (size_t j = 0; animation && j < frames.size() && !shared; ++j)
            shared = j != i && frames[j]->GetAnimation() == animation;
        if (shared) eager[i] = true;
        if (!frame->IsWorldWatched() && frame->GetBillboard() == CFrame::kNoBillboard) continue;
        // The world matrix is worked out in the update from the ancestors' animated matrices.
        int32_t at = int32_t(i);
        for (size_t steps = 0; at >= 0 && steps <= frames.size(); ++steps) {
            eager[size_t(at)] = true;
            at = indexOf(frames[size_t(at)]->GetParent());
        }
    }
    m_eagerFrames.clear();
    m_deferredFrames.clear();
    for (size_t i = 0; i < frames.size(); ++i) {
        (eager[i] ? m_eagerFrames : m_deferredFrames).push_back(frames[i]);
        frames[i]->SetOwner(this, !eager[i]);
    }
}

// ---- Lists

int32_t CModel::GetFrameIndex(const CFrame* frame) const { return m_frames.IndexOf(frame); }
int32_t CModel::GetMeshIndex(const CMesh* mesh) const {
    auto found = std::find(m_meshes.begin(), m_meshes.end(), mesh);
    return mesh && found != m_meshes.end() ? int32_t(found - m_meshes.begin()) : -1;
}
int32_t CModel::GetAnimationIndex(const CAnimation* animation) const { return m_animations.IndexOf(animation); }

size_t CModel::GetInstanceBytes() const {
    size_t bytes = sizeof *this + m_meshes.capacity() * sizeof(CMesh*) +
                   (m_eagerFrames.capacity() + m_deferredFrames.capacity()) * sizeof(CFrame*);
    ForEach<CFrame>(m_frames, [&bytes](CFrame* frame) { bytes += frame->GetInstanceBytes(); });
    ForEach<CAnimation>(m_animations, [&bytes](CAnimation*) { bytes += sizeof(CAnimation); });
    return bytes;
}
CFrame* CModel::GetFrame(int32_t index) const { return At<CFrame>(m_frames, index); }
CMesh* CModel::GetMesh(int32_t index) const {
    return index >= 0 && size_t(index) < m_meshes.size() ? m_meshes[size_t(index)] : nullptr;
}

CAnimation* CModel::GetAnimation(int32_t index) const {
    SettleFrames();
    return At<CAnimation>(m_animations, index);
}
CFrame* CModel::GetFirstFrame() const { return static_cast<CFrame*>(m_frames.GetHead()); }
CMesh* CModel::GetFirstMesh() const { return GetMesh(0); }
CAnimation* CModel::GetFirstAnimation() const {
    SettleFrames();
    return static_cast<CAnimation*>(m_animations.GetHead());
}

CFrame* CModel::SetFrameDrawFlag(bool on, int32_t index) {
    if (CFrame* frame = GetFrame(index)) {
        frame->SetDrawEnabled(on);
        return frame;
    }
    ForEach<CFrame>(m_frames, [on](CFrame* frame) { frame->SetDrawEnabled(on); });
    return nullptr;
}

// ---- Drawing

void CModel::DrawNoShadow(bool zWrite, bool draw) {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    ResolveBox();
    m_visible = !m_cullingEnabled || !cameras || cameras->IsBoxVisible(m_worldCorners, m_boxPlanes);
    if (!m_visible || !draw) return;
    if (m_context && m_context->GetDevice()) {
        m_context->SetRenderState(gfx::D3DRS_LIGHTING, 1);
        m_context->SetRenderState(gfx::D3DRS_ZWRITEENABLE, zWrite ? 1 : 0);
        m_context->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_CCW);
    }
    ForEach<CFrame>(m_frames, [](CFrame* frame) { frame->Draw(); });
}

void CModel::Draw(bool zWrite) {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    ResolveBox();
    m_visible = !m_cullingEnabled || !cameras || cameras->IsBoxVisible(m_worldCorners, m_boxPlanes);
    if (!m_visible) {
        ResetShadows();
        return;
    }
    if (m_shadow && m_context && m_context->IsShadowOn()) {
        CVector3 camera;
        if (cameras) cameras->GetPosition(&camera);
        CVector3 d = m_worldCentre - camera;
        if (cameras && d.x * d.x + d.y * d.y + d.z * d.z < 10000.0f)
            ForEach<CFrame>(m_frames, [](CFrame* frame) { frame->UpdateShadow(); });
        else
            ResetShadows();
    }
    DrawNoShadow(zWrite, true);
}

void CModel::DrawShadowVolume() {
    if (m_visible && m_shadow) ForEach<CFrame>(m_frames, [](CFrame* frame) { frame->DrawShadowVolume(); });
}

void CModel::ResetShadows() {
    if (m_shadow) ForEach<CFrame>(m_frames, [](CFrame* frame) { frame->ResetShadow(); });
}

void CModel::DrawBoundingBox(uint32_t colour) {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    ResolveBox();
    if (cameras && cameras->IsBoxVisible(m_worldCorners, m_boxPlanes))
        CFrame::DrawCornerBox(m_context, m_worldCorners, colour);
}

void CModel::DrawFrameBoxes(uint32_t colour) {
    ForEach<CFrame>(m_frames, [colour](CFrame* frame) { frame->DrawBox(colour); });
}

// ---- Bounds

void CModel::CalcBoundingBox() {
    ResolveBox();  // the world box of the last update stays until the next one
    m_boxMin = m_boxMax = m_localCentre = CVector3();
    m_radius = 0.0f;
    UpdateFrames();
    CFrame* first = GetFirstFrame();
    if (!first) return;
    m_boxMin = m_boxMax = first->GetBoxCorners()[0];
    ForEach<CFrame>(m_frames, [&](CFrame* frame) {
        for (int i = 0; i < 8; ++i) {
            const CVector3& c = frame->GetBoxCorners()[i];
            m_boxMin = CVector3(std::min(m_boxMin.x, c.x), std::min(m_boxMin.y, c.y), std::min(m_boxMin.z, c.z));
            m_boxMax = CVector3(std::max(m_boxMax.x, c.x), std::max(m_boxMax.y, c.y), std::max(m_boxMax.z, c.z));
        }
    });
    m_localCentre = CVector3((m_boxMin.x + m_boxMax.x) / 2, (m_boxMin.y + m_boxMax.y) / 2, (m_boxMin.z + m_boxMax.z) / 2);
    CVector3 half = m_boxMax - m_localCentre;
    m_radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
}

void CModel::GetBoxCorners(CVector3* out) const {
    ResolveBox();
    std::copy(m_worldCorners, m_worldCorners + 8, out);
}

void CModel::GetBoxCornersAndPlanes(CVector3* corners, float (*planes)[4]) const {
    GetBoxCorners(corners);  // resolves the box
    std::memcpy(planes, m_boxPlanes, sizeof m_boxPlanes);
}

void CModel::DeleteMesh(CMesh* mesh) {
    auto found = std::find(m_meshes.begin(), m_meshes.end(), mesh);
    if (!mesh || found == m_meshes.end()) return;
    ForEach<CFrame>(m_frames, [mesh](CFrame* frame) {
        if (frame->GetMesh() == mesh) frame->SetMesh(nullptr);
    });
    m_meshes.erase(found);
    LetGoOfMesh(mesh);
}

void CModel::LetGoOfMesh(CMesh* mesh) {
    // A skinned mesh other models still share must not keep pointing into these frames.
    if (auto* skinned = dynamic_cast<CSkinMesh*>(mesh)) skinned->UnbindFrames(m_frames);
    mesh->Release();
}

// ---- Loading

bool CModel::Load(const ModelDesc& desc) {
    m_userValue = desc.userValue;
    m_unique = desc.unique;
    m_shadow = desc.shadow;
    std::string_view name(desc.name, strnlen(desc.name, sizeof desc.name));
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    std::string_view extension = name.substr(dot + 1);
    if (extension == "X" || extension == "x") {
        if (!LoadX(desc)) return false;
    }
    if (extension == "yxf" || extension == "Yxf" || extension == "YXF") {
        if (!LoadYxf(desc, desc.shadow)) return false;
    }
    FinishLoad(desc.animationChannels);
    return true;
}

void CModel::FinishLoad(uint32_t channelCount) {
    CalcBoundingBox();
    uint32_t length = 0;
    ForEach<CAnimation>(m_animations, [&length](CAnimation* a) { length = std::max(length, a->GetLength()); });
    SettleFrames();
    m_channels.Reset(channelCount, length);
    DebugPrint("  ○ CreateModelObject / ID [0x%08X] (%s)", RenderObjectId(this), m_name);
}

bool CModel::LoadYxf(const ModelDesc& desc, bool shadow) {
    std::string name(desc.name, strnlen(desc.name, sizeof desc.name));
    CModelCache image;
    if (!image.Read(name.c_str())) return false;
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, name.data(), std::min(name.size(), sizeof m_name - 1));
    return BuildFromCache(image, shadow);
}

bool CModel::BuildFromCache(CModelCache& image, bool shadow) {
    if (!image.IsValid() || !Rebuildable(image)) {
        image.Clear();
        return false;
    }
    for (const CModelCache::Frame& record : image.frames) {
        auto* frame = new CFrame(m_context, record.id);
        frame->SetName(record.name);
        frame->SetChannel(record.channel);
        frame->SetBillboard(record.billboard);
        frame->SetInitialMatrix(record.matrix);
        frame->SetLocalMatrix(record.matrix);
        frame->SetDrawEnabled(record.drawFlag != 0);
        m_frames.AddTail(frame);
    }
    for (const CModelCache::Group& group : image.groups) {
        CMesh* head = nullptr;
        for (size_t i = 0; i < group.levels.size(); ++i) {
            CMesh* mesh = BuildMesh(m_context, group.levels[i], group.lodEnable);
            if (!head) {
                head = mesh;
                m_meshes.push_back(mesh);
                continue;
            }
            head->AddLod(int32_t(i), mesh);
            mesh->Release();
        }
    }
    for (const CModelCache::AnimationSet& record : image.animations) {
        auto* animation = new CAnimation();
        animation->SetName(record.name);
        animation->SetRotationKeys(record.rotationKeys);
        animation->SetScaleKeys(record.scaleKeys);
        animation->SetPositionKeys(record.positionKeys);
        animation->SetMatrixKeys(record.matrixKeys);
        m_animations.AddTail(animation);
    }
    for (size_t i = 0; i < image.frames.size(); ++i) {
        const CModelCache::Frame& record = image.frames[i];
        CFrame* frame = GetFrame(int32_t(i));
        frame->SetParent(GetFrame(record.parent));
        frame->SetMesh(GetMesh(record.mesh));
        frame->SetAnimation(GetAnimation(record.animation));
        if (frame->GetMesh() && shadow) frame->SetShadowMesh(std::make_unique<CShadowMesh>(m_context, frame->GetMesh()));
        frame->AllocCollision();
        if (frame->HasCollision() && !m_collisionFrame) m_collisionFrame = frame;
    }
    m_root = GetFirstFrame();
    image.Clear();
    return true;
}

bool CModel::ShareFrom(const CModel* source) {
    if (!source) return false;
    source->SettleFrames();  // the animation sets' poses are copied
    m_unique = source->m_unique;
    m_shadow = source->m_shadow;
    std::memcpy(m_name, source->m_name, sizeof m_name);
    m_userValue = source->m_userValue;
    m_world = source->m_world;
    m_front = source->m_front;
    m_up = source->m_up;
    m_right = source->m_right;
    m_position = source->m_position;
    m_channels = source->m_channels;
    m_radius = source->m_radius;
    m_localCentre = source->m_localCentre;
    source->ResolveBox();
    m_boxPending = false;
    m_boxMin = source->m_boxMin;
    m_boxMax = source->m_boxMax;
    std::memcpy(m_worldCorners, source->m_worldCorners, sizeof m_worldCorners);
    std::memcpy(m_boxPlanes, source->m_boxPlanes, sizeof m_boxPlanes);
    ForEach<CFrame>(source->m_frames, [&](CFrame* from) {
        auto* frame = new CFrame(m_context, from->GetId());
        m_frames.AddTail(frame);
        frame->CopyValuesFrom(*from);
        frame->SetDrawEnabled(true);
        frame->SetMesh(from->GetMesh());
        if (from->GetShadowMesh()) frame->SetShadowMesh(std::make_unique<CShadowMesh>(m_context, from->GetMesh()));
        if (from->HasCollision()) {
            frame->AllocCollision();
            if (!m_collisionFrame) m_collisionFrame = frame;
        }
        if (CAnimation* animation = from->GetAnimation()) {
            auto* copy = new CAnimation();
            copy->CopyFrom(*animation);
            m_animations.AddTail(copy);
            frame->SetAnimation(copy);
        }
    });
    for (int32_t i = 0; i < m_frames.GetCount(); ++i)
        GetFrame(i)->SetParent(GetFrame(source->GetFrameIndex(source->GetFrame(i)->GetParent())));
    m_root = GetFirstFrame();
    m_meshes = source->m_meshes;
    for (CMesh* mesh : m_meshes) mesh->AddRef();
    return true;
}
