#pragma once
// Shader manager: creates the generated vertex shaders and keeps them in its list.
#include "engine/core/RefList.h"

class CVertexShader;
class CY3DVisualContext;

class ShaderMgr {
public:
    explicit ShaderMgr(CY3DVisualContext* context);
    virtual ~ShaderMgr();
    ShaderMgr(const ShaderMgr&) = delete;
    ShaderMgr& operator=(const ShaderMgr&) = delete;

    // A new, empty shader; the caller holds its reference and builds it.
    CVertexShader* CreateShader();

private:
    CY3DVisualContext* m_context;
    CRefList m_shaders;
};
