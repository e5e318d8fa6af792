#pragma once
// The engine's 3D object: a hierarchy of frames carrying meshes, with animation sets played
// through animation channels, placed by a position and three axes, drawn with frustum
// culling and optional stencil shadows, and asked for bounds and hits. Frames, animation,
// bounds, collision vertices and hits are computed on the CPU, with or without a device.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "engine/render/AnimationChannels.h"
#include "platform/gfx/D3D9Types.h"

namespace d3dx {
struct XAnimationSet;
struct XFileScene;
struct XFrame;
struct XMesh;
}  // namespace d3dx

class CameraMgr;
class CAnimation;
class CFrame;
class CMesh;
class CModelCache;
class CTexture;
class CY3DVisualContext;

// The request of CModelMgr::CreateModel.
struct ModelDesc {
    char name[260] = {};
    uint32_t userValue = 0;
    bool unique = false;
    uint32_t animationChannels = 0;  // 0 means 1
    bool shadow = false;
};

class CModel : public CRefObject {
public:
    explicit CModel(CY3DVisualContext* context = nullptr);
    ~CModel() override;

    int32_t Release() override;
    int32_t AddRef() override;

    // ---- Placement
    virtual const CVector3* GetPosition() const { return &m_position; }
    virtual void SetPosition(const CVector3* position);
    virtual void GetViewPosition(CVector3* out) const;
    virtual bool GetScreenPosition(CVector3* screen, float* w) const;
    virtual int32_t ResetTransform();
    virtual void UpdateMatrix(int32_t unused = 0);
    virtual void Yaw(int32_t angle) { RotateY(angle); }
    virtual void Pitch(int32_t angle) { RotateX(angle); }
    virtual void Roll(int32_t angle) { RotateZ(angle); }
    virtual void RotateX(int32_t angle);
    virtual void RotateY(int32_t angle);
    virtual void RotateZ(int32_t angle);
    virtual void Move(float dx, float dy, float dz);
    virtual void LookAt(const CVector3* eye, const CVector3* target, const CVector3* up);
    virtual void SetFront(const CVector3* front);
    virtual void SetRight(const CVector3* right);
    virtual void SetUp(const CVector3* up);
    virtual void SetFromMatrix(const CMatrix* matrix);
    virtual void SetRotation(const float* quaternion);
    // Whether the line through the point along the direction crosses the model's box.
    virtual bool HitTest(const CVector3* point, const CVector3* direction) const;
    virtual const CVector3* GetFront() const { return &m_front; }
    virtual const CVector3* GetRight() const { return &m_right; }
    virtual const CVector3* GetUp() const { return &m_up; }
    virtual CMatrix* GetWorldMatrix() { return &m_world; }
    virtual void SetWorldMatrix(const CMatrix* matrix) { m_world = *matrix; }

    // ---- Animation channels
    virtual uint32_t GetAnimationLength() const { return m_channels.GetLength(); }
    virtual void SetAnimationLength(uint32_t length) { m_channels.SetLength(length); }
    virtual float GetAnimationTime(int32_t channel) const { return m_channels.GetTime(channel); }
    virtual void SetAnimationTime(int32_t channel, float time) { m_channels.SetTime(channel, time); }
    virtual bool IsAnimationPlaying(int32_t channel) const { return m_channels.IsPlaying(channel); }
    virtual void SetAnimationPlaying(int32_t channel, bool on) { m_channels.SetPlaying(channel, on); }
    virtual bool IsAnimationLoop(int32_t channel) const { return m_channels.IsLoop(channel); }
    virtual void SetAnimationLoop(int32_t channel, bool on) { m_channels.SetLoop(channel, on); }
    virtual float GetAnimationStart(int32_t channel) const { return m_channels.GetStart(channel); }
    virtual void SetAnimationStart(int32_t channel, float v) { m_channels.SetStart(channel, v); }
    virtual float GetAnimationEnd(int32_t channel) const { return m_channels.GetEnd(channel); }
    virtual void SetAnimationEnd(int32_t channel, float v) { m_channels.SetEnd(channel, v); }
    virtual float GetAnimationSpeed(int32_t channel) const { return m_channels.GetSpeed(channel); }
    virtual void SetAnimationSpeed(int32_t channel, float v) { m_channels.SetSpeed(channel, v); }
    virtual bool IsVisible() const { return m_visible; }
    virtual bool IsShadowEnabled() const { return m_shadow; }
    virtual void PlayAnimation(int32_t channel, float start, float end, float speed, bool loop);
    virtual void PlayTransition(int32_t channel, float duration, float target, float speed);
    virtual void StopAnimation(int32_t channel) { m_channels.Stop(channel); }
    virtual void UpdateAnimation();

    // ---- Lists
    virtual int32_t GetFrameCount() const { return m_frames.GetCount(); }
    // What the model holds of its own, which a copy sharing its meshes holds again: the
    // record, its frames and its animations.
    size_t GetInstanceBytes() const;
    virtual int32_t GetMeshCount() const { return int32_t(m_meshes.size()); }
    virtual int32_t GetAnimationCount() const { return m_animations.GetCount(); }
    virtual int32_t GetFrameIndex(const CFrame* frame) const;
    virtual int32_t GetMeshIndex(const CMesh* mesh) const;
    virtual int32_t GetAnimationIndex(const CAnimation* animation) const;
    virtual CFrame* GetFrame(int32_t index) const;
    virtual CMesh* GetMesh(int32_t index) const;
    // The animation sets' current poses are those of the last frame update.
    virtual CAnimation* GetAnimation(int32_t index) const;
    virtual CFrame* GetFirstFrame() const;
    virtual CMesh* GetFirstMesh() const;
    virtual CAnimation* GetFirstAnimation() const;
    virtual CFrame* GetCollisionFrame() const { return m_collisionFrame; }

    // ---- Drawing
    virtual void DrawNoShadow(bool zWrite, bool draw);
    virtual void Draw(bool zWrite);
    virtual void DrawShadowVolume();
    virtual void DrawBoundingBox(uint32_t colour);
    virtual void DrawFrameBoxes(uint32_t colour);
    // Sets the draw flag of one frame and returns it; an index outside the list sets every
    // frame and returns null.
    virtual CFrame* SetFrameDrawFlag(bool on, int32_t index);

    // ---- Per-mesh settings. A mesh index selects that mesh of the mesh list; where an index
    // outside the list selects every mesh, the operation says so. Shared copies share the
    // meshes, so the settings reach every model that shares them.
    // The operations' message text: empty, or the last failure.
    virtual const char* SetMorphTarget(int32_t mesh, CModel* target, int32_t targetMesh);
    virtual void SetMorphValue(uint32_t value, int32_t mesh);
    // These select every mesh (and every material) for an index outside the list.
    virtual void SetMaterialValue(uint32_t element, uint32_t value, int32_t mesh, int32_t material);
    virtual void SetTexture(uint32_t stage, CTexture* texture, uint32_t blendType, int32_t mesh, int32_t material);
    // Fog and lighting reach the mesh's whole level-of-detail chain.
    virtual void SetFog(bool on, int32_t mesh);
    virtual void SetLighting(bool on, int32_t mesh);
    // The five effects exclude one another: each sets its own flag and clears the other four
    // on the head mesh (not its coarser levels).
    virtual void SetToon(bool on, uint32_t stage, int32_t mesh);
    virtual void SetStealth(bool on, int32_t mesh);
    virtual void SetShadowMap(bool on, uint32_t stage, int32_t mesh);
    virtual void SetSphereMap(bool on, uint32_t stage, int32_t mesh);
    virtual void SetTextureAnimation(bool on, int32_t mesh);
    virtual void SetExtraValue(uint32_t value, int32_t mesh);
    virtual void ApplySoftwareLighting(int32_t mesh);
    // Colours of every material of the mesh, given alpha first.
    virtual void SetDiffuse(float a, float r, float g, float b, int32_t mesh);
    virtual void SetEmissive(float a, float r, float g, float b, int32_t mesh);
    // Every mesh: pre-lit field vertices when on, basic vertices when off.
    virtual void SetPrelit(bool on);

    // ---- Bounds and the rest
    virtual const char* GetName() const { return m_name; }
    virtual void SetUserValue(uint32_t value) { m_userValue = value; }
    virtual uint32_t GetUserValue() const { return m_userValue; }
    virtual void CalcBoundingBox();
    virtual float GetRadius() const { return m_radius; }
    virtual void GetCenter(CVector3* out) const { *out = m_worldCentre; }
    virtual void GetBoxCorners(CVector3* out) const;
    virtual void GetBoxCornersAndPlanes(CVector3* corners, float (*planes)[4]) const;
    virtual const CVector3* GetBoxMin() const { return &m_boxMin; }
    virtual const CVector3* GetBoxMax() const { return &m_boxMax; }
    // Takes the mesh from every frame and from the mesh list and drops this model's reference
    // (models that share the mesh keep theirs).
    virtual void DeleteMesh(CMesh* mesh);
    virtual bool IsCullingEnabled() const { return m_cullingEnabled; }
    virtual void SetCullingEnabled(bool on) { m_cullingEnabled = on; }
    virtual void ResetShadows();
    virtual void UpdateFrames();

    // ---- Loading (through the model manager)
    bool Load(const ModelDesc& desc);
    bool LoadX(const ModelDesc& desc);
    bool LoadYxf(const ModelDesc& desc, bool shadow);
    // Builds the model from a .X file's tree; texture names are taken relative to the folder
    // of the model's name.
    bool BuildFromXFile(const d3dx::XFileScene& scene);
    // Builds the model from an engine model file image (which is then cleared).
    bool BuildFromCache(CModelCache& image, bool shadow);
    // A copy that shares the source's meshes and copies its frames and animation state.
    bool ShareFrom(const CModel* source);
    bool IsUnique() const { return m_unique; }
    CFrame* GetRootFrame() const { return m_root; }
    const CAnimationChannels& GetChannels() const { return m_channels; }
    CRefList& GetFrameList() { return m_frames; }
    CRefList& GetAnimationList() {
        SettleFrames();
        return m_animations;
    }

    // ---- The frame update's state that frames it left undone read (see UpdateFrames).
    uint32_t GetFrameUpdateCount() const { return m_frameUpdate; }
    int32_t GetFrameChainLimit() const { return m_frameChainLimit; }
    // The animated matrix of a frame the last update left undone.
    CMatrix DeferredMatrixOf(CFrame* frame) const;
    // Which frames the update may leave undone is decided again at the next update.
    void RearrangeFrames() { m_frameSetsStale = true; }
    // Works out every frame step the last update left undone.
    void SettleFrames() const;

protected:
    // For models built in code rather than read from a file.
    void AdoptRootFrame(CFrame* frame);
    void AdoptMesh(CMesh* mesh) { m_meshes.push_back(mesh); }
    void SetModelName(const char* name);
    void ResetChannels(uint32_t count) {
        SettleFrames();
        m_channels.Reset(count, 0);
    }

    bool m_visible = false;
    CVector3 m_position;
    CVector3 m_front{0, 0, 1};
    CVector3 m_right{1, 0, 0};
    CVector3 m_up{0, 1, 0};

private:
    CMatrix AnimatedMatrixOf(CFrame* frame, const CAnimationChannels& channels) const;
    CMatrix PoseOf(CFrame* frame, const CAnimationChannels& channels, const CMatrix& world) const;
    // Sorts the frames into those every update works out and those it may leave undone.
    void ArrangeFrames();
    void ResolveBox() const;
    void FinishLoad(uint32_t channelCount);
    // Drops this model's reference to a mesh.
    void LetGoOfMesh(CMesh* mesh);
    void ReadXFrame(const d3dx::XFrame& source, CFrame* parent);
    void ReadXMesh(const d3dx::XMesh& source, CFrame* frame);
    void ReadXAnimationSet(const d3dx::XAnimationSet& source);
    // The mesh at the index, or every mesh for an index outside the list.
    template <class Visit>
    void ForMeshes(int32_t index, Visit visit);
    enum class Effect { Toon, Stealth, ShadowMap, SphereMap, TextureAnimation };
    void SetEffect(Effect effect, bool on, uint32_t stage, int32_t mesh);
    void SetColour(gfx::D3DCOLORVALUE gfx::D3DMATERIAL9::*field, gfx::D3DCOLORVALUE colour, int32_t mesh);

    bool m_unique = false;
    char m_name[260] = {};
    uint32_t m_userValue = 0;
    CFrame* m_root = nullptr;
    CMatrix m_world;
    bool m_cullingEnabled = true;
    bool m_shadow = false;
    CAnimationChannels m_channels;
    float m_radius = 0.0f;
    CVector3 m_localCentre;
    CVector3 m_worldCentre;
    CVector3 m_boxMin;
    CVector3 m_boxMax;
    // The world box follows the world matrix of the last UpdateMatrix; it is worked out when
    // first asked for.
    mutable bool m_boxPending = false;
    CMatrix m_boxWorld;
    mutable CVector3 m_worldCorners[8];
    mutable float m_boxPlanes[6][4] = {};
    CFrame* m_collisionFrame = nullptr;
    CRefList m_frames;
    // Level-of-detail heads, one reference each. Shared copies hold the same meshes, so the
    // list is not an intrusive one: walk it by index.
    std::vector<CMesh*> m_meshes;
    CRefList m_animations;
    CY3DVisualContext* m_context;
    // The frame update works out m_eagerFrames and leaves m_deferredFrames until asked for,
    // keeping the channels and placement they read; both lists are in frame list order.
    std::vector<CFrame*> m_eagerFrames;
    std::vector<CFrame*> m_deferredFrames;
    int32_t m_arrangedCount = -1;
    bool m_frameSetsStale = true;
    uint32_t m_frameUpdate = 0;
    int32_t m_frameChainLimit = 0;
    CAnimationChannels m_settleChannels;
    CMatrix m_settleWorld;
};
