#pragma once
// A visual effect of the effect list (muzzle flash, impact, flight trail, explosion): started
// at a world position or on a model frame, stepped once per frame, idle again when it is done.
// Made by EffectMgr::CreateEffect.
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

#include <cstdint>

class CFrame;

class CEffect : public CRefObject {
public:
    virtual void StartAt(const CVector3& position) = 0;
    virtual void StartAttached(CFrame* frame) = 0;
    // One frame of a started effect.
    virtual void Update() = 0;
    virtual void Draw() {}
    // Non-zero while the effect runs or fades out.
    virtual int32_t IsActive() const = 0;
};
