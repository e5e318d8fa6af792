#pragma once
// Light manager: the scene's lights in three lists by type, the ambient colour and the shade
// floor (the lowest light factor software vertex lighting gives a surface).
#include <cstdint>

#include "engine/core/RefList.h"

class CLight;
class CY3DVisualContext;

class LightMgr {
public:
    explicit LightMgr(CY3DVisualContext* context);
    virtual ~LightMgr();
    LightMgr(const LightMgr&) = delete;
    LightMgr& operator=(const LightMgr&) = delete;

    // Type 1 point, 2 spot, 3 directional; any other type gives null. The caller holds the
    // new light's reference.
    CLight* CreateLight(int32_t type);
    // Deletes the light at once, whatever its reference count.
    void ReleaseLight(CLight* light);
    // The enabled directional lights in list order, up to count; the rest of out is null.
    void GetDirectionalLights(const void* unused, CLight** out, uint32_t count) const;
    CLight* GetFirstDirectionalLight() const;
    void SetShadeFloor(float floor) { m_shadeFloor = floor; }
    void GetShadeFloor(float* out) const { *out = m_shadeFloor; }
    void SetAmbient(uint32_t color) { m_ambient = color; }
    uint32_t GetAmbient() const { return m_ambient; }

private:
    CRefList* ListOf(uint32_t type);

    CRefList m_directionalLights;
    CRefList m_pointLights;
    CRefList m_spotLights;
    float m_shadeFloor = 0.0f;
    uint32_t m_ambient = 0;
    CY3DVisualContext* m_context;
};
