/*
 * Joins shader source from text fragments picked by the flags of a key, assembles it and creates
 * the device shader and its vertex declaration. The general path runs through four fragments in a
 * fixed order, transform, lighting, texture and fog, using one shared buffer; the simple path
 * takes a complete program. Both end in the same creation step, which makes the declaration before
 * the shader. Loading from a file skips the declaration. The device objects are held by the shader
 * object and released when replaced or destroyed.
 */
#include "engine/render/VertexShader.h"

#include <cstring>
#include <vector>

#include "engine/render/RenderBanner.h"
#include "engine/render/ShaderKey.h"
#include "engine/render/VertexShaderText.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/ShaderAssembler.h"
#include "platform/d3dx/XFileTokens.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexDeclaration.h"

using namespace gfx;

namespace {

constexpr D3DVERTEXELEMENT9 Element(uint16_t stream, uint16_t offset, uint8_t type, uint8_t usage, uint8_t index = 0) {
    return {stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

using Elements = std::vector<D3DVERTEXELEMENT9>;

// Offsets are in bytes and must match the vertex buffer: the last pair starts at 36 and takes 8
// bytes, so the elements cover 44.
const Elements kGeneral = {
    Element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),  Element(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),  Element(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    Element(0, 36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1)};

// The four index bytes end at 40 while the colour starts at 52; the 12 bytes between are not
// declared. The elements end at byte 72.
const Elements kBones = {
    Element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),      Element(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(0, 24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT),  Element(0, 36, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES),
    Element(0, 52, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),      Element(0, 56, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    Element(0, 64, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1)};

// The morph target's position and normal in stream 1.
const Elements kMorphStream = {Element(1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1),
                               Element(1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1)};

// Has a colour but no normal, because these vertices are already lit. The elements cover 32 bytes.
const Elements kSimple = {
    Element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),     Element(0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
    Element(0, 16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),    Element(0, 24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1)};

// The stream-0 elements, the morph stream when asked, and the end marker.
Elements Declaration(const Elements& base, bool morph) {
    // Works on a copy, so the shared tables stay unchanged. The end marker must come last, since
    // readers of the array stop there.
    Elements out = base;
    if (morph) out.insert(out.end(), kMorphStream.begin(), kMorphStream.end());
    out.push_back(D3DDECL_END());
    return out;
}

// A shader file is read whole, and held about four times over while it is assembled; its
// comments may make it any length, so the cap is that of a .X file body, the other text the
// engine reads whole.
constexpr size_t kMaxSourceBytes = d3dx::XFileTokenizer::kMaxBodyBytes;

// A stage other than 1 is treated as stage 0.
const char* StageFragment(uint32_t stage) {
    return stage == 1 ? shader_text::EffectToStage1() : shader_text::EffectToStage0();
}

// Clears the buffer and copies the text, or logs the overflow and leaves the buffer alone.
bool CopyFragment(char* buffer, uint32_t size, const std::string& text, const char* operation) {
    // Equal length is refused too, because one byte is needed for the closing zero: a 4096-byte
    // buffer takes at most 4095 characters.
    if (text.size() >= size) {
        DebugPrint("CVertexShader::%s バッファオーバー　エラー", operation);
        return false;
    }
    // Clearing the whole buffer removes the rest of a longer earlier text and leaves a zero after
    // the new one.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), text.size());
    return true;
}

}  // namespace

CShader::CShader() { DebugPrint("      ○ CreateShader / ID [0x%08X]", RenderObjectId(this)); }

CShader::~CShader() { DebugPrint("      ● ReleaseShader / ID [0x%08X]", RenderObjectId(this)); }

CVertexShader::CVertexShader(CY3DVisualContext* context) : m_context(context) {}

CVertexShader::~CVertexShader() {
    if (m_declaration) m_declaration->Release();
    if (m_shader) m_shader->Release();
}

// Keeps its own copy of the source, so the caller's text may be temporary. The old shader is
// released only after the new text has assembled and a device is present; until then a failure
// leaves it in place, though the stored source is already the new one.
bool CVertexShader::CreateShader(const char* source) {
    m_source = source;
    std::string errors;
    if (!d3dx::AssembleShader(m_source, &m_code, &errors)) return false;
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (!device) return false;
    if (m_shader) m_shader->Release();
    m_shader = nullptr;
    return SUCCEEDED(device->CreateVertexShader(m_code.data(), m_code.size(), &m_shader));
}

bool CVertexShader::CreateFromFile(const char* fileName, uint32_t) {
    std::optional<std::filesystem::path> path = platform::ResolveGamePath(fileName, platform::PathUse::Read);
    std::string text;
    if (!path || !platform::ReadWholeFile(*path, kMaxSourceBytes, text)) return false;
    // Passed as a C string, so the source ends at the first zero byte in the file.
    return CreateShader(text.c_str());
}

// Replaces the declaration first and goes on to the shader only if that worked. The old
// declaration is released in either case.
bool CVertexShader::Create(const char* source, const D3DVERTEXELEMENT9* elements) {
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (m_declaration) m_declaration->Release();
    m_declaration = nullptr;
    if (!device || FAILED(device->CreateVertexDeclaration(elements, &m_declaration))) return false;
    return CreateShader(source);
}

bool CVertexShader::Build(const ShaderKey* key) {
    Elements elements = Declaration(key->bone ? kBones : kGeneral, key->morph != 0);
    std::string source;
    source.reserve(64 * 1024);
    // Starts out zeroed, so it can be read as a string from the beginning.
    std::vector<char> fragment(kFragmentSize, 0);
    // The order of this list is the order of the program text. The calls go through pointers to
    // virtual methods, so an override in a derived class is used.
    for (auto part : {&CVertexShader::GetBaseTransformShader, &CVertexShader::GetBaseLightingShader,
                      &CVertexShader::GetBaseTextureShader, &CVertexShader::GetBaseFogShader}) {
        (this->*part)(fragment.data(), kFragmentSize, key);
        source += fragment.data();
    }
    // The element array belongs to a local vector that lives until this call returns.
    return Create(source.c_str(), elements.data());
}

// Of the key, only the shadow map flag matters here.
bool CVertexShader::BuildSimple(const ShaderKey* key) {
    Elements elements = Declaration(kSimple, false);
    return Create(key->shadowMap ? shader_text::SimpleProgramShadowMap() : shader_text::SimpleProgram(), elements.data());
}

bool CVertexShader::GetBaseTransformShader(char* buffer, uint32_t size, const ShaderKey* key) {
    // Morph is tested before bone and wins when both are set.
    const char* text = key->morph  ? shader_text::TransformMorph()
                       : key->bone ? shader_text::TransformBones()
                                   : shader_text::TransformPlain();
    return CopyFragment(buffer, size, text, "GetBaseTransformShader");
}

bool CVertexShader::GetBaseLightingShader(char* buffer, uint32_t size, const ShaderKey* key) {
    // Vertex colour is the fallback. Stealth and toon come before lighting, while the sphere map
    // comes after it: a key with lighting and sphere map gets the lights, one with lighting and
    // toon gets white.
    const char* text = shader_text::ColourVertex();
    if (key->stealth || key->toon) text = shader_text::ColourWhite();
    else if (key->lighting) text = shader_text::ColourLights();
    else if (key->sphereMap) text = shader_text::ColourWhite();
    return CopyFragment(buffer, size, text, "GetBaseLightingShader");
}

bool CVertexShader::GetBaseTextureShader(char* buffer, uint32_t size, const ShaderKey* key) {
    std::string text;
    // One effect is chosen, and the first match wins: a key with sphere map and toon gets the
    // sphere map and its stage. Effects are followed by the fragment for their texture stage,
    // which is fixed at 0 for stealth. Texture animation applies only when no effect is set.
    if (key->stealth) text = std::string(shader_text::EffectStealth()) + shader_text::EffectToStage0();
    else if (key->sphereMap) text = std::string(shader_text::EffectSphereMap()) + StageFragment(key->sphereMapStage);
    else if (key->toon) text = std::string(shader_text::EffectToon()) + StageFragment(key->toonStage);
    else if (key->shadowMap) text = std::string(shader_text::EffectShadowMap()) + StageFragment(key->shadowMapStage);
    else if (key->textureAnim) text = shader_text::TextureAnimated();
    else text = shader_text::TexturePlain();
    return CopyFragment(buffer, size, text, "GetBaseTextureShader");
}

bool CVertexShader::GetBaseFogShader(char* buffer, uint32_t size, const ShaderKey* key) {
    // The copy is made with or without fog, because Build reuses one buffer and would otherwise
    // append the texture fragment a second time.
    return CopyFragment(buffer, size, key->fog ? shader_text::Fog() : "", "GetBaseFogShader");
}

void CVertexShader::Apply() {
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (!device) return;
    // Before a successful creation this is null, which in Direct3D 9 selects the fixed-function
    // pipeline.
    device->SetVertexShader(m_shader);
    device->SetVertexDeclaration(m_declaration);
}
