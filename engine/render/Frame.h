#pragma once
// One node of a model's scene graph: a named, numbered transform with a parent, at most one
// mesh (owned by the model's mesh list), an optional shadow volume (owned) and an optional
// animation set (owned by the model's animation list).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

class CAnimation;
class CMesh;
class CModel;
struct MeshCollision;
class CShadowMesh;
class CY3DVisualContext;

class CFrame final : public CRefObject {
public:
    static constexpr int32_t kNoBillboard = 0;
    static constexpr int32_t kFaceCamera = 1;
    static constexpr int32_t kTurnAboutX = 2;
    static constexpr int32_t kTurnAboutY = 3;

    CFrame(CY3DVisualContext* context, int32_t id);
    ~CFrame() override;

    virtual void Draw();
    virtual void DrawShadowVolume();
    virtual void DrawBox(uint32_t colour);
    // Rebuilds the shadow volume from the first light; false without a shadow mesh.
    virtual bool UpdateShadow();
    virtual void ResetShadow();
    // The nearest mesh face on the line through origin along direction (in the frame's
    // space); false with zero outputs when none is hit.
    virtual bool HitTest(const CVector3* origin, const CVector3* direction, uint32_t* face, CVector3* point,
                         float* distance);
    // Whether the line meets the mesh's box; origin and direction are in world space.
    virtual bool HitBox(const CVector3* origin, const CVector3* direction);
    virtual const CMatrix& GetInitialMatrix() const { return m_initial; }
    // The world matrix: the animated matrix times each ancestor's in turn, as the model's last
    // frame update left them. It is worked out when first asked for, since most frames are
    // not asked between two updates; a frame once asked for is worked out at every update from
    // then on, so that a pointer to its matrix (bones, aim) stays current.
    virtual const CMatrix& GetWorldMatrix() const {
        if (!m_worldWatched) Watch();
        return World();
    }
    virtual const CMatrix& GetLocalMatrix() const { return m_local; }
    virtual const CMatrix& GetAnimatedMatrix() const {
        Settle();
        return m_animated;
    }
    virtual void SetInitialMatrix(const CMatrix& m) { m_initial = m; }
    virtual void SetWorldMatrix(const CMatrix& m) {
        ResolveBounds();  // the bounds stay those of the last update
        m_worldPending = false;
        m_world = m;
    }
    virtual void SetLocalMatrix(const CMatrix& m) {
        Settle();
        m_local = m;
    }
    virtual void SetAnimatedMatrix(const CMatrix& m) {
        Settle();
        m_animated = m;
    }
    // At most 255 bytes of text are kept.
    virtual void SetName(const char* name);
    virtual const char* GetName() const { return m_name; }
    virtual bool IsName(const char* name) const;
    virtual void SetAnimation(CAnimation* animation) {
        Rearrange();
        m_animation = animation;
    }
    virtual int32_t GetId() const { return m_id; }
    virtual void SetId(int32_t id) { m_id = id; }
    virtual int32_t GetChannel() const { return m_channel; }
    virtual void SetChannel(int32_t channel) {
        Settle();
        m_channel = channel;
    }
    virtual int32_t GetBillboard() const { return m_billboard; }
    virtual void SetBillboard(int32_t mode) {
        Rearrange();
        m_billboard = mode;
    }
    virtual CVector3* GetCollisionVertices() {
        ResolveBounds();
        return m_collisionVertices.data();
    }
    virtual float (*GetCollisionPlanes())[4] {
        ResolveBounds();
        return reinterpret_cast<float(*)[4]>(m_collisionPlanes.data());
    }
    virtual bool IsDrawEnabled() const { return m_drawEnabled; }
    virtual void SetDrawEnabled(bool enable) { m_drawEnabled = enable; }
    virtual void AllocTextureOffsets();
    virtual void SetTextureOffset(int32_t index, float u, float v);

    // The frame update's step for this frame, once every animated matrix of the model is set:
    // the world matrix (now or when asked for, through at most chainLimit ancestors), the
    // billboard turn and the bounds.
    void PlaceWorld(int32_t chainLimit);
    // The animated matrix the model's frame update worked out.
    void SetUpdatedMatrix(const CMatrix& m) { m_animated = m; }
    // The model whose frame update this frame follows, and whether that update may leave the
    // frame's own step (animated matrix, world, bounds) until the frame is first asked for:
    // the model then works it out from what the update kept (see CModel::UpdateFrames).
    // The frame counts as up to date with the owner's last update.
    void SetOwner(CModel* owner, bool deferred);
    bool IsWorldWatched() const { return m_worldWatched; }
    // The world matrix's position row, as GetWorldMatrix gives it, without watching the frame.
    CVector3 WorldPosition() const;
    // Catches up with the owner's last frame update when it left this frame's step undone
    // (and with its ancestors', whose animated matrices the world matrix reads).
    void Settle() const {
        if (m_deferred) SettleDeferred();
    }
    // Billboard steps, run after the world matrix is built.
    void FaceCamera();
    void TurnAboutX();
    void TurnAboutY();

    // Accessors the game uses besides the operations above.
    CMesh* GetMesh() const { return m_mesh; }
    // What the frame built from its previous mesh follows the new one: a shadow volume is
    // made anew (none without a mesh) and the world collision arrays are sized for it.
    void SetMesh(CMesh* mesh);
    CAnimation* GetAnimation() const { return m_animation; }
    // Whether an animation set moves this frame.
    bool HasAnimation() const { return m_animation != nullptr; }
    CFrame* GetParent() const { return m_parent; }
    void SetParent(CFrame* parent) {
        Rearrange();
        m_parent = parent;
    }
    CShadowMesh* GetShadowMesh() const { return m_shadow.get(); }
    void SetShadowMesh(std::unique_ptr<CShadowMesh> shadow);
    // Sizes the world collision arrays for the mesh's collision data.
    void AllocCollision();
    bool HasCollision() const { return !m_collisionVertices.empty(); }
    // What the frame holds of its own (its mesh is shared): the record, its texture offsets,
    // its collision shape and its shadow volume's record.
    size_t GetInstanceBytes() const;
    // The world box of the mesh and the world collision shape follow the world matrix of the
    // model's frame update, from the mesh's box and collision shape as they are then. They are
    // worked out when first asked for: most frames are not asked between two updates. Nothing
    // without a mesh.
    void PlaceBounds();
    CVector3* GetBoxCorners() {
        ResolveBounds();
        return m_boxCorners;
    }
    float (*GetBoxPlanes())[4] {
        ResolveBounds();
        return m_boxPlanes;
    }
    // Draws the 12 edges between 8 box corners as lines (identity world, no textures, no
    // lighting); nothing without a device.
    static void DrawCornerBox(CY3DVisualContext* context, const CVector3* corners, uint32_t colour);
    // Copies the values a sharing model takes over (not what the frame owns).
    void CopyValuesFrom(const CFrame& source);

    // The level of detail drawn for a camera at that position: the first level of the chain
    // whose far distance lies beyond the camera; null when none does.
    CMesh* ChooseLod(const CVector3& camera) const;

private:
    const CMatrix& World() const {
        Settle();
        if (m_worldPending) WorkOutWorld();
        return m_world;
    }
    // Settles, and tells the owner that what it may leave undone has changed.
    void Rearrange() const;
    void Watch() const;
    void SettleDeferred() const;
    void WorkOutWorld() const;
    bool CameraPosition(CVector3* out) const;
    void SetAxes(const CVector3& x, const CVector3& y, const CVector3& z);
    // Fills the box and collision shape from what PlaceBounds last kept, if not yet done.
    void ResolveBounds() const;
    void ResolveCollision() const;

    CFrame* m_parent = nullptr;
    CMesh* m_mesh = nullptr;
    std::unique_ptr<CShadowMesh> m_shadow;
    int32_t m_id;
    int32_t m_channel = 0;
    int32_t m_billboard = kNoBillboard;
    CMatrix m_initial;
    CMatrix m_local;
    mutable CMatrix m_world;
    CMatrix m_animated;
    std::vector<float> m_textureOffsets;
    CAnimation* m_animation = nullptr;
    CModel* m_owner = nullptr;
    // The owner's update count this frame's step was last worked out for, when m_deferred.
    mutable uint32_t m_settledUpdate = 0;
    bool m_deferred = false;
    bool m_drawEnabled = true;
    mutable bool m_worldPending = false;
    mutable bool m_worldWatched = false;
    int32_t m_chainLimit = 0;
    // Filled lazily while m_boundsPending from the world matrix, and the mesh box and
    // collision record kept at the last update (the mesh may change or go after it).
    mutable bool m_boundsPending = false;
    CVector3 m_boundsLow;
    CVector3 m_boundsHigh;
    std::shared_ptr<const MeshCollision> m_boundsCollision;
    mutable CVector3 m_boxCorners[8];
    mutable float m_boxPlanes[6][4] = {};
    mutable std::vector<CVector3> m_collisionVertices;
    mutable std::vector<float> m_collisionPlanes;
    CY3DVisualContext* m_context;
    // Last: the frame update does not read it, and the fields it reads stay in fewer cache lines.
    char m_name[256] = {};
};
