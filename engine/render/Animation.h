#pragma once
// The key frames that animate one frame of a model: rotation, scale, position and
// whole-matrix keys with integer times, and the poses they give at a time or while blending
// from one pose to another.
//
// Rotation, scale and position keys are found by index = time (one key per time unit from
// time 0); matrix keys are searched. Lookups never leave their arrays: a time past the end
// gives the last key.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/RefObject.h"

struct RotationKey {
    uint32_t time;
    float x, y, z, w;
};

struct VectorKey {
    uint32_t time;
    float x, y, z;
};

struct MatrixKey {
    uint32_t time;
    CMatrix matrix;
};

// The keys of a set. Copies of a set share one record until one of them is filled anew.
struct AnimationKeys {
    std::vector<RotationKey> rotation;
    std::vector<VectorKey> scale;
    std::vector<VectorKey> position;
    std::vector<MatrixKey> matrix;
};

// A pose: each entry with the time it was taken at.
struct AnimationPose {
    uint32_t rotationTime = 0;
    float quaternion[4] = {};
    uint32_t scaleTime = 0;
    float scale[3] = {};
    uint32_t positionTime = 0;
    float position[3] = {};
    uint32_t matrixTime = 0;
    CMatrix matrix;
};

class CAnimation final : public CRefObject {
public:
    CAnimation() = default;

    // The pose at a time. Each also becomes the current pose's entry.
    virtual CMatrix MatrixAt(float time);
    virtual CMatrix ScaleAt(float time);
    virtual CMatrix PositionAt(float time);
    virtual CMatrix RotationAt(float time);
    // The pose x of the way (0 to 1) from the transition start to its end.
    virtual CMatrix MatrixAtBlend(float x);
    virtual CMatrix ScaleAtBlend(float x);
    virtual CMatrix PositionAtBlend(float x);
    virtual CMatrix RotationAtBlend(float x);
    // The greatest time of the last key of each non-empty key array.
    virtual uint32_t GetLength() const;
    // Adds the other set's keys after this set's own, their times moved by the offset.
    virtual void Append(const CAnimation& other, uint32_t timeOffset);
    // Transition start := the current pose; transition end := the pose at the target time.
    virtual void BeginTransition(float targetTime);
    // The current pose := the pose at the time (no matrix is built).
    virtual void Evaluate(float time);

    virtual const char* GetName() const { return m_name; }
    virtual uint32_t GetRotationKeyCount() const { return uint32_t(m_keys->rotation.size()); }
    virtual uint32_t GetScaleKeyCount() const { return uint32_t(m_keys->scale.size()); }
    virtual uint32_t GetPositionKeyCount() const { return uint32_t(m_keys->position.size()); }
    virtual uint32_t GetMatrixKeyCount() const { return uint32_t(m_keys->matrix.size()); }
    // The rotation key at the time, conjugated (x, y, z negated); out is x, y, z, w.
    virtual void GetRotationKey(float time, float* out) const;
    virtual const RotationKey* GetRotationKeys() const { return m_keys->rotation.data(); }
    virtual void GetScaleKey(float time, float* out) const;
    virtual const VectorKey* GetScaleKeys() const { return m_keys->scale.data(); }
    virtual void GetPositionKey(float time, float* out) const;
    virtual const VectorKey* GetPositionKeys() const { return m_keys->position.data(); }
    // Matrix keys are not interpolated: the nearer of the two keys around the time.
    virtual void GetMatrixKey(float time, CMatrix* out) const;
    virtual const MatrixKey* GetMatrixKeys() const { return m_keys->matrix.data(); }

    // ---- Filling by the loaders
    void SetName(const char* name);
    void SetRotationKeys(std::vector<RotationKey> keys) { EditKeys().rotation = std::move(keys); }
    void SetScaleKeys(std::vector<VectorKey> keys) { EditKeys().scale = std::move(keys); }
    void SetPositionKeys(std::vector<VectorKey> keys) { EditKeys().position = std::move(keys); }
    void SetMatrixKeys(std::vector<MatrixKey> keys) { EditKeys().matrix = std::move(keys); }
    // Copies the name and the three poses, and shares the keys.
    void CopyFrom(const CAnimation& other);

    const AnimationPose& GetCurrentPose() const { return m_current; }
    const AnimationPose& GetTransitionStart() const { return m_start; }
    const AnimationPose& GetTransitionEnd() const { return m_end; }

    // A time as the whole key time it falls in: negative and NaN give 0, huge values the
    // greatest time.
    static uint32_t WholeTime(float time);

private:
    // Poses are taken at a time into the given record.
    void TakePose(float time, AnimationPose* pose) const;
    // The keys of this set alone, to be changed.
    AnimationKeys& EditKeys();

    std::shared_ptr<AnimationKeys> m_keys = std::make_shared<AnimationKeys>();
    AnimationPose m_current;
    AnimationPose m_start;
    AnimationPose m_end;
    // Last: the frame update does not read it.
    char m_name[256] = {};
};
