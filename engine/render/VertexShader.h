#pragma once
// Generated vertex shaders: the source is joined from fixed fragments chosen by a mesh's
// ShaderKey, assembled and created on the device with a matching vertex declaration. Mesh
// drawing uses the fixed-function pipeline, so nothing binds these shaders for drawing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/RefObject.h"

namespace gfx {
class VertexShader;
class VertexDeclaration;
struct D3DVERTEXELEMENT9;
}  // namespace gfx

struct ShaderKey;
class CY3DVisualContext;

// The base of the shader objects: holds the assembled code.
class CShader : public CRefObject {
public:
    CShader();
    ~CShader() override;
    // Empty until a successful assembly.
    virtual const std::vector<uint32_t>& GetCode() const { return m_code; }

protected:
    std::vector<uint32_t> m_code;
};

class CVertexShader : public CShader {
public:
    static constexpr uint32_t kFragmentSize = 4096;

    explicit CVertexShader(CY3DVisualContext* context);
    ~CVertexShader() override;

    // Assembles a source file (no declaration is made).
    virtual bool CreateFromFile(const char* fileName, uint32_t unused);
    virtual bool Create(const char* source, const gfx::D3DVERTEXELEMENT9* elements);
    // The general program for the key, with the declaration its bone and morph flags ask for.
    virtual bool Build(const ShaderKey* key);
    // The program for prelit vertices.
    virtual bool BuildSimple(const ShaderKey* key);
    virtual gfx::VertexDeclaration* GetDeclaration() const { return m_declaration; }
    // The device shader bound by the render context.
    virtual gfx::VertexShader* GetShader() const { return m_shader; }
    virtual void Ignore(uint32_t, uint32_t) {}
    // Each copies the fragment for the key into buffer (cleared first); false, with the
    // buffer untouched, when the text does not fit.
    virtual bool GetBaseTransformShader(char* buffer, uint32_t size, const ShaderKey* key);
    virtual bool GetBaseLightingShader(char* buffer, uint32_t size, const ShaderKey* key);
    virtual bool GetBaseTextureShader(char* buffer, uint32_t size, const ShaderKey* key);
    virtual bool GetBaseFogShader(char* buffer, uint32_t size, const ShaderKey* key);
    virtual void Apply();

    // The source text of the last Create.
    const std::string& GetSource() const { return m_source; }

private:
    bool CreateShader(const char* source);

    CY3DVisualContext* m_context;
    gfx::VertexShader* m_shader = nullptr;
    gfx::VertexDeclaration* m_declaration = nullptr;
    std::string m_source;
};
