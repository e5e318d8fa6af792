#pragma once
// One light of the scene: a Direct3D light description and an enabled flag. The type is fixed
// at creation; only colours, direction and position can change.
#include "engine/core/RefObject.h"
#include "platform/gfx/D3D9Types.h"

class CVector3;
class CY3DVisualContext;

class CLight : public CRefObject {
public:
    CLight(CY3DVisualContext* context, int32_t type);
    ~CLight() override;

    virtual void SetEnable(int32_t enable) { m_enabled = enable; }
    virtual void SetDiffuse(const float* rgba);
    virtual void SetSpecular(const float* rgba);
    // Normalises the caller's vector in place, then stores it.
    virtual void SetDirection(CVector3* direction);
    virtual void SetPosition(const CVector3* position);
    virtual int32_t IsEnabled() const { return m_enabled; }
    virtual float* GetDiffuse(float* rgba) const;
    virtual float* GetSpecular(float* rgba) const;
    virtual CVector3* GetDirection(CVector3* out) const;
    virtual CVector3* GetPosition(CVector3* out) const;
    virtual gfx::D3DLIGHT9* GetD3DLight(gfx::D3DLIGHT9* out) const;

private:
    int32_t m_enabled = 0;
    gfx::D3DLIGHT9 m_light = {};
    CY3DVisualContext* m_context;
};
