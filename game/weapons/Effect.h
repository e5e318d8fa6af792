#pragma once
// A visual effect of the effect list (muzzle flash, impact, flight trail, explosion): a small
// model whose picture steps through the cells of a texture atlas. Its owner starts it at a
// world position or on a model frame it follows, calls Update once per frame and stops it; its
// manager draws it. Made by EffectMgr::CreateEffect, which hands over the one reference.
//
// Without a model (a file that failed to load, or a headless run) an effect still counts its
// frames and finishes on time, so owners waiting for it are never held up; it only skips the
// placement, the atlas offsets and the drawing.
#include <cstddef>

#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "game/data/ListKey.h"

#include <cstdint>

class CFrame;
class CModel;
class CY3DVisualContext;

enum EffectKind : int32_t {
    kEffectMuzzleFlash = 0,
    kEffectImpact = 1,
    kEffectTrail = 2,
    kEffectExplosion = 3,
};

enum EffectState : int32_t {
    kEffectIdle = 0,
    kEffectRunning = 1,
    kEffectStopping = 2,
};

class CEffect : public CRefObject {
public:
    explicit CEffect(int32_t kind = -1, CY3DVisualContext* context = nullptr) : m_kind(kind), m_context(context) {}
    ~CEffect() override;

    // Once, by the creator, after the model is in place.
    virtual bool Prepare() { return true; }
    // Each start may come while the effect runs: it starts over.
    virtual void StartAt(const CVector3& position);
    virtual void StartAttached(CFrame* frame);
    // finish: let the effect wind down (stopping); otherwise idle at once.
    virtual void Stop(bool finish) { m_state = finish ? kEffectStopping : kEffectIdle; }
    // One frame of animation and placement.
    virtual void Update() = 0;
    virtual void Draw() {}
    virtual bool Check() { return true; }
    // Non-zero while the effect runs or winds down.
    virtual int32_t IsActive() const { return m_state != kEffectIdle ? 1 : 0; }
    // What the effect holds of its own: its record and its model's copy.
    virtual size_t GetInstanceBytes() const;

    int32_t GetState() const { return m_state; }
    int32_t GetKind() const { return m_kind; }
    const ListKey& GetKey() const { return m_key; }
    void SetKey(const ListKey& key) { m_key = key; }
    CModel* GetModel() const { return m_model; }
    // Takes over the caller's reference (null allowed).
    void SetModel(CModel* model);
    CFrame* GetFrame() const { return m_frame; }
    const CVector3& GetPosition() const { return m_position; }
    int32_t GetFrameCounter() const { return m_counter; }

protected:
    // The model follows the attached frame, or stands at the start position.
    void Place();
    // Advances the model's animation and matrices.
    void Animate();

    int32_t m_kind;
    int32_t m_state = kEffectIdle;
    ListKey m_key{};
    CModel* m_model = nullptr;
    CFrame* m_frame = nullptr;
    CVector3 m_position;
    CY3DVisualContext* m_context;
    int32_t m_counter = 0;
};
