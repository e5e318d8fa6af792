/*
 * Holds one Direct3D light description in memory and copies its parts in and out through storage
 * the caller supplies. The setters change this description and do not touch a device, so a changed
 * light has an effect in drawing only once the copy from GetD3DLight is handed on.
 */
#include "engine/render/Light.h"

#include <cstring>

#include "engine/core/Vector3.h"
#include "engine/render/RenderBanner.h"
#include "platform/d3dx/Math.h"

CLight::CLight(CY3DVisualContext* context, int32_t type) : m_context(context) {
    m_light.Type = uint32_t(type);
    DebugPrint("\n○ CreateLight / ID [0x%08X]", RenderObjectId(this));
}

CLight::~CLight() { DebugPrint("● ReleaseLight / ID [0x%08X]", RenderObjectId(this)); }

// Copies the whole colour structure, so rgba must point at four floats, alpha included.
void CLight::SetDiffuse(const float* rgba) { std::memcpy(&m_light.Diffuse, rgba, sizeof m_light.Diffuse); }

void CLight::SetSpecular(const float* rgba) { std::memcpy(&m_light.Specular, rgba, sizeof m_light.Specular); }

void CLight::SetDirection(CVector3* direction) {
    d3dx::Vector3 n = d3dx::Vec3Normalize({direction->x, direction->y, direction->z});
    *direction = CVector3(n.x, n.y, n.z);
    // Caller and light end up with the same unit vector: (0, 3, 4) becomes (0, 0.6, 0.8) in both.
    m_light.Direction = {n.x, n.y, n.z};
}

void CLight::SetPosition(const CVector3* position) { m_light.Position = {position->x, position->y, position->z}; }

float* CLight::GetDiffuse(float* rgba) const {
    std::memcpy(rgba, &m_light.Diffuse, sizeof m_light.Diffuse);
    return rgba;
}

float* CLight::GetSpecular(float* rgba) const {
    std::memcpy(rgba, &m_light.Specular, sizeof m_light.Specular);
    return rgba;
}

CVector3* CLight::GetDirection(CVector3* out) const {
    *out = CVector3(m_light.Direction.x, m_light.Direction.y, m_light.Direction.z);
    return out;
}

CVector3* CLight::GetPosition(CVector3* out) const {
    *out = CVector3(m_light.Position.x, m_light.Position.y, m_light.Position.z);
    return out;
}

gfx::D3DLIGHT9* CLight::GetD3DLight(gfx::D3DLIGHT9* out) const {
    *out = m_light;
    return out;
}
