/*
 * Looks up and blends the scale, rotation, position and matrix tracks of an animation. The At
 * methods and Evaluate read keys for a time and leave the result in m_current; BeginTransition
 * then takes m_current as the start pose and the keys at a target time as the end pose, and the
 * AtBlend methods mix the two by a factor from 0 to 1. Key data is shared between copies, and
 * Append goes through EditKeys so that other holders keep their keys unchanged.
 */
#include "engine/render/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DxConvert.h"
#include "platform/d3dx/Quaternion.h"

namespace {

// Index of the key a whole time selects: the time itself, but never past the last key's
// time nor past the last key.
template <class Key>
size_t KeyIndex(const std::vector<Key>& keys, float time) {
    // Key times are not searched: the whole time is used directly as the index, which suits tracks
    // with one key per time unit. With 4 keys, the last at time 5, time 7.9 becomes 7, then 5,
    // then index 3. The track must not be empty.
    size_t index = CAnimation::WholeTime(time);
    index = std::min<size_t>(index, keys.back().time);
    return std::min(index, keys.size() - 1);
}

void VectorAt(const std::vector<VectorKey>& keys, float time, float* out) {
    if (keys.empty()) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const VectorKey& key = keys[KeyIndex(keys, time)];
    out[0] = key.x;
    out[1] = key.y;
    out[2] = key.z;
}

CMatrix ScalingOf(const float* s) {
    CMatrix m;
    m.Scaling(s[0], s[1], s[2]);
    return m;
}

CMatrix TranslationOf(const float* p) {
    CMatrix m;
    m.Translation(p[0], p[1], p[2]);
    return m;
}

// The rotation of a looked-up (conjugated) key. With D3DX's builder the first key of a
// set gives the frame's own transform matrix, as the files are written.
CMatrix RotationOf(const float* q) { return FromDx(d3dx::MatrixRotationQuaternion({q[0], q[1], q[2], q[3]})); }

void Lerp3(const float* a, const float* b, float x, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * x;
}

template <class Key>
void AppendKeys(std::vector<Key>& keys, const std::vector<Key>& other, uint32_t offset) {
    size_t first = keys.size();
    keys.insert(keys.end(), other.begin(), other.end());
    // Only the newly added keys move: with offset 30, a key at time 5 lands at 35.
    for (size_t i = first; i < keys.size(); ++i) keys[i].time += offset;
}

template <class Key>
uint32_t LastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0 : keys.back().time;
}

}  // namespace

uint32_t CAnimation::WholeTime(float time) {
    // Written as a negation so that NaN also gives 0, along with zero and negative times.
    if (!(time > 0.0f)) return 0;
    // The limit is 2^32; converting a float that large to uint32_t would be undefined.
    if (time >= 4294967296.0f) return UINT32_MAX;
    return uint32_t(time);
}

void CAnimation::SetName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    // Copying one byte less than the buffer holds keeps the zero from memset at the end, so a long
    // name is cut but still terminated.
    std::strncpy(m_name, name, sizeof m_name - 1);
}

void CAnimation::CopyFrom(const CAnimation& other) {
    std::memcpy(m_name, other.m_name, sizeof m_name);
    // Both animations now share one key set; EditKeys separates them when either is edited.
    m_keys = other.m_keys;
    m_current = other.m_current;
    m_start = other.m_start;
    m_end = other.m_end;
}

void CAnimation::GetRotationKey(float time, float* out) const {
    if (m_keys->rotation.empty()) {
        // Without rotation keys the result is the identity quaternion.
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    const RotationKey& key = m_keys->rotation[KeyIndex(m_keys->rotation, time)];
    // Negating x, y and z conjugates the stored key. Poses hold this conjugated form, which is
    // what RotationOf expects.
    out[0] = -key.x;
    out[1] = -key.y;
    out[2] = -key.z;
    out[3] = key.w;
}

void CAnimation::GetScaleKey(float time, float* out) const { VectorAt(m_keys->scale, time, out); }

void CAnimation::GetPositionKey(float time, float* out) const { VectorAt(m_keys->position, time, out); }

// Picks the nearer of the two matrix keys around the time, without interpolating. With keys at 0,
// 10 and 20, time 27 wraps to 7, which lies 0.7 of the way from 0 to 10, so the key at 10 is
// taken.
void CAnimation::GetMatrixKey(float time, CMatrix* out) const {
    if (m_keys->matrix.empty()) {
        out->Identity();
        return;
    }
    // A time beyond the last key wraps round, but the last key's own time is left alone, since
    // fmod would turn it into 0 and select the start.
    float last = float(m_keys->matrix.back().time);
    // A set whose keys all lie at time 0 has nothing to wrap over.
    if (last == 0.0f)
        time = 0.0f;
    else if (time != last)
        time = std::fmod(time, last);
    size_t count = m_keys->matrix.size();
    size_t i = 0;
    while (i < count && !(float(m_keys->matrix[i].time) >= time)) ++i;
    // A time at or before the first key makes both neighbours key 0.
    size_t before = i == 0 ? 0 : i - 1;
    size_t after = i == count ? 0 : i;
    float timeBefore = float(m_keys->matrix[before].time);
    float timeAfter = float(m_keys->matrix[after].time);
    // Equal times are ruled out first, which avoids a division by zero. A time exactly halfway
    // stays with the earlier key.
    bool takeAfter = timeBefore != timeAfter && (time - timeBefore) / (timeAfter - timeBefore) > 0.5f;
    *out = m_keys->matrix[takeAfter ? after : before].matrix;
}

CMatrix CAnimation::MatrixAt(float time) {
    // The result is also kept in m_current, so a later BeginTransition can start from the pose
    // last looked up.
    GetMatrixKey(time, &m_current.matrix);
    m_current.matrixTime = WholeTime(time);
    return m_current.matrix;
}

CMatrix CAnimation::ScaleAt(float time) {
    GetScaleKey(time, m_current.scale);
    m_current.scaleTime = WholeTime(time);
    return ScalingOf(m_current.scale);
}

CMatrix CAnimation::PositionAt(float time) {
    GetPositionKey(time, m_current.position);
    m_current.positionTime = WholeTime(time);
    return TranslationOf(m_current.position);
}

CMatrix CAnimation::RotationAt(float time) {
    GetRotationKey(time, m_current.quaternion);
    m_current.rotationTime = WholeTime(time);
    return RotationOf(m_current.quaternion);
}

CMatrix CAnimation::MatrixAtBlend(float x) {
    // Matrices are switched rather than mixed: up to and including 0.5 the start matrix holds,
    // beyond it the end matrix.
    m_current.matrix = x > 0.5f ? m_end.matrix : m_start.matrix;
    // A blended pose belongs to no key time, so its time is set to 0, as in the other AtBlend
    // methods.
    m_current.matrixTime = 0;
    return m_current.matrix;
}

CMatrix CAnimation::ScaleAtBlend(float x) {
    // Mixes each component linearly: from 2 to 6 with x = 0.25 gives 3.
    Lerp3(m_start.scale, m_end.scale, x, m_current.scale);
    m_current.scaleTime = 0;
    return ScalingOf(m_current.scale);
}

CMatrix CAnimation::PositionAtBlend(float x) {
    Lerp3(m_start.position, m_end.position, x, m_current.position);
    m_current.positionTime = 0;
    return TranslationOf(m_current.position);
}

CMatrix CAnimation::RotationAtBlend(float x) {
    const float* a = m_start.quaternion;
    const float* b = m_end.quaternion;
    // Both ends are already conjugated, so the interpolated quaternion is too and goes to
    // RotationOf without another sign change.
    d3dx::Quaternion q = d3dx::QuaternionSlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, x);
    float* c = m_current.quaternion;
    c[0] = q.x;
    c[1] = q.y;
    c[2] = q.z;
    c[3] = q.w;
    m_current.rotationTime = 0;
    return RotationOf(c);
}

uint32_t CAnimation::GetLength() const {
    // The longest track decides the length. Only each track's final key is examined, so keys must
    // be in time order.
    return std::max({LastTime(m_keys->rotation), LastTime(m_keys->scale), LastTime(m_keys->position),
                     LastTime(m_keys->matrix)});
}

void CAnimation::Append(const CAnimation& other, uint32_t timeOffset) {
    // The extra reference also raises the use count, so an animation appended to itself gets a
    // fresh copy in EditKeys, and the loops read from the old keys while the new ones grow.
    const std::shared_ptr<const AnimationKeys> added = other.m_keys;  // this set's own, when it appends itself
    AnimationKeys& keys = EditKeys();
    AppendKeys(keys.rotation, added->rotation, timeOffset);
    AppendKeys(keys.scale, added->scale, timeOffset);
    AppendKeys(keys.position, added->position, timeOffset);
    AppendKeys(keys.matrix, added->matrix, timeOffset);
}

AnimationKeys& CAnimation::EditKeys() {
    // Copies the keys only when another holder shares them. Every change to the keys must go
    // through here, or it would show up in the other animations.
    if (m_keys.use_count() > 1) m_keys = std::make_shared<AnimationKeys>(*m_keys);
    return *m_keys;
}

// Fills a pose from the tracks that have keys. Parts whose track is empty keep their former
// values, whereas the single key getters return defaults for them.
void CAnimation::TakePose(float time, AnimationPose* pose) const {
    uint32_t whole = WholeTime(time);
    if (!m_keys->rotation.empty()) {
        GetRotationKey(time, pose->quaternion);
        pose->rotationTime = whole;
    }
    if (!m_keys->scale.empty()) {
        GetScaleKey(time, pose->scale);
        pose->scaleTime = whole;
    }
    if (!m_keys->position.empty()) {
        GetPositionKey(time, pose->position);
        pose->positionTime = whole;
    }
    if (!m_keys->matrix.empty()) {
        GetMatrixKey(time, &pose->matrix);
        pose->matrixTime = whole;
    }
}

// Freezes the current pose as the start and looks up the end pose at targetTime. It must run
// before the AtBlend methods, and m_current should already hold the pose to leave from.
void CAnimation::BeginTransition(float targetTime) {
    if (!m_keys->rotation.empty()) {
        std::memcpy(m_start.quaternion, m_current.quaternion, sizeof m_start.quaternion);
        m_start.rotationTime = m_current.rotationTime;
    }
    if (!m_keys->scale.empty()) {
        std::memcpy(m_start.scale, m_current.scale, sizeof m_start.scale);
        m_start.scaleTime = m_current.scaleTime;
    }
    if (!m_keys->position.empty()) {
        std::memcpy(m_start.position, m_current.position, sizeof m_start.position);
        m_start.positionTime = m_current.positionTime;
    }
    if (!m_keys->matrix.empty()) {
        m_start.matrix = m_current.matrix;
        m_start.matrixTime = m_current.matrixTime;
    }
    TakePose(targetTime, &m_end);
}

void CAnimation::Evaluate(float time) { TakePose(time, &m_current); }
