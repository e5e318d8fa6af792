#pragma once
// Shader manager: owns the generated vertex shaders (filled by the shader step).
#include "engine/core/RefList.h"

class CY3DVisualContext;

class ShaderMgr {
public:
    explicit ShaderMgr(CY3DVisualContext* context);
    virtual ~ShaderMgr();
    ShaderMgr(const ShaderMgr&) = delete;
    ShaderMgr& operator=(const ShaderMgr&) = delete;

private:
    CY3DVisualContext* m_context;
    CRefList m_shaders;
};
