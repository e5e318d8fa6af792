#pragma once
// The engine's render context: owns the Direct3D object and device, chooses the display,
// depth and texture formats, creates every render manager, caches the device state, brackets
// the frame and draws the full-screen shadow and fade quads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MsgHook.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/VisualContext.h"
#include "engine/render/VisualContextDesc.h"
#include "platform/gfx/D3D9Types.h"

namespace gfx {
class Direct3D;
class Device;
class VertexBuffer;
class IndexBuffer;
class Surface;
}  // namespace gfx

namespace d3dx {
class Line;
}

class CMatrix;
class CVector3;
class CTexture;
class CMaterial;
class CVertexShader;
class CScreenOverlay;
class CSurface;
class TextureMgr;
class CModelMgr;
class ParticleMgr;
class LightMgr;
class CameraMgr;
class ShaderMgr;
class SurfaceMgr;
class SpriteMgr;
class FontMgr;
class FontSpriteMgr;

class CY3DVisualContext : public CMsgHook, public CVisualContext {
public:
    static constexpr uint32_t kStages = 4;
    static constexpr uint32_t kStateCount = 256;
    static constexpr uint32_t kShadowColour = 0x80000000;  // the darkening over shadowed pixels
    static constexpr uint32_t kInvalid = 0xFFFFFFFF;

    CY3DVisualContext();
    ~CY3DVisualContext() override;

    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsVisualContext() const override { return true; }

    bool Initialize(const VisualContextDesc* desc);
    bool Release();

    // ---- Steps of Initialize
    bool CreateDirect3DObject();
    bool GetAdapterInformation();
    bool GetDevicePerformance();
    bool CreateDirec3DDevice();
    bool CreateDirect3DLine();
    bool DefaultSetting();

    // ---- Formats
    gfx::D3DFORMAT GetBackBufferFormat() const { return m_backBufferFormat; }
    gfx::D3DFORMAT GetNormalTextureFormat(bool compressed) const;
    gfx::D3DFORMAT GetAlphaTextureFormat(bool compressed) const;
    gfx::D3DFORMAT GetBumpTextureFormat() const { return m_bumpFormat; }
    gfx::D3DFORMAT GetFullColorTextureFormat() const { return m_fullColorFormat; }
    gfx::D3DFORMAT GetDepthFormat() const { return m_depthFormat; }
    gfx::D3DFORMAT GetStencilFormat() const { return m_stencilFormat; }
    bool IsSystemMemoryVertexBuffer() const { return m_systemMemoryVB; }
    uint32_t GetMaxBones() const { return m_maxBones; }
    uint32_t GetDeviceType() const { return m_deviceType; }

    static const char* GetD3DErrorText(gfx::HRESULT result);
    static const char* GetFormatName(gfx::D3DFORMAT format);

    // ---- Frame
    bool BeginRender();
    bool EndRender();
    bool Present();
    bool ClearScreen();
    bool ClearZBuffer();
    bool ClearStencil();

    // ---- Cached state (a value equal to the cached one is not sent)
    void SetTexture(uint32_t stage, CTexture* texture);
    void SetRenderState(uint32_t state, uint32_t value);
    void SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    void SetStreamSource(gfx::VertexBuffer* buffer, uint32_t stride);
    void SetIndices(gfx::IndexBuffer* indices);
    void SetMaterial(CMaterial* material);

    void SetTextureStageStates(uint32_t stage, uint32_t kind, const uint32_t* values);
    void SetBlendMode(uint32_t type);
    void SetFillMode(uint32_t mode);
    bool SetVertexShader(CVertexShader* shader);
    void SetFVF(uint32_t fvf);
    void SetTransform(uint32_t state, const CMatrix& matrix);
    void SetFog(uint32_t mode, gfx::D3DCOLOR color, float start, float end, float density);
    void SetFogMode(uint32_t mode);
    void SetFogColor(gfx::D3DCOLOR color);
    void SetFogStart(float start);
    void SetFogEnd(float end);
    void SetFogDensity(float density);
    void SetFogEnable(bool enable) { m_fogEnable = enable; }
    bool GetFogEnable() const { return m_fogEnable; }
    void SetRenderTargetSurface(CSurface* surface);
    bool GetBackBuffer(gfx::Surface** out);
    void GetViewportRect(gfx::RECT* out) const;
    uint32_t GetFreeVideoMemoryMB() const;

    // ---- Shadows, fade, 2D, screenshots
    bool DrawShadowVolumes();
    // Counts the shadow volume drawn next, count points of a triangle list under the world
    // matrix: the quick drawing's darkening is limited to where the volumes so counted reach.
    void AddShadowVolume(const CVector3* triangles, uint32_t count, const CMatrix& world);
    bool DrawShadow();
    bool DrawFade(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    // Writes the nearest depth, and no colour, into the rectangles: whatever is drawn there
    // later with the depth test on fails it before any shading.
    void MaskDepth(const std::vector<ScreenRect>& rects);
    void Begin2D(uint32_t blendType);
    void End2D();
    bool CreateCaptureSurface();
    bool SaveScreenShot(const char* fileName);
    // The frame as the bytes of the bitmap SaveScreenShot writes; false when there is none.
    bool ScreenShotBytes(std::string& bytes);
    // Writes the frame to a file named outside the game folder (a tool's picture), straight to
    // its place: the game folder may be read-only. Only a plain file is replaced, and never left
    // half-written; why (when given) gets the reason of a failed write.
    bool SaveScreenShotAs(const std::filesystem::path& file, std::string* why = nullptr);

    // ---- Geometry (plain CPU math: models use it with or without a context)
    static void TransformCoord(const CVector3* in, CVector3* out, const CMatrix& matrix);
    static void TransformCoords(const CVector3* in, CVector3* out, uint32_t count, const CMatrix& matrix);
    static void GetBoxCornersAndPlanes(const CVector3& min, const CVector3& max, CVector3* corners,
                                       float (*planes)[4], const CMatrix& matrix);
    // The pixels of the viewport a triangle list (count points) under the row-vector matrix
    // (world, view and projection together) can cover lie within *rect (right and bottom
    // excluded); false when it covers none.
    static bool TrianglesOnScreen(const CVector3* points, uint32_t count, const gfx::D3DMATRIX& matrix,
                                  const gfx::D3DVIEWPORT9& viewport, gfx::RECT* rect);

    // ---- Accessors
    gfx::Device* GetDevice() const { return m_device; }
    gfx::Direct3D* GetDirect3D() const { return m_d3d; }
    TextureMgr* GetTextureMgr() const { return m_textureMgr; }
    SpriteMgr* GetSpriteMgr() const { return m_spriteMgr; }
    LightMgr* GetLightMgr() const { return m_lightMgr; }
    CameraMgr* GetCameraMgr() const { return m_cameraMgr; }
    CModelMgr* GetModelMgr() const { return m_modelMgr; }
    ShaderMgr* GetShaderMgr() const { return m_shaderMgr; }
    SurfaceMgr* GetSurfaceMgr() const { return m_surfaceMgr; }
    ParticleMgr* GetParticleMgr() const { return m_particleMgr; }
    FontMgr* GetFontMgr() const { return m_fontMgr; }
    FontSpriteMgr* GetFontSpriteMgr() const { return m_fontSpriteMgr; }
    const gfx::D3DCAPS9* GetCaps() const { return &m_caps; }
    void SetShadowEnable(bool enable) { m_shadowSwitch = enable; }
    bool IsShadowOn() const { return m_shadowSwitch; }
    // Drawing orders that give the same picture for less work (the sky drawn last behind the
    // scene, terrain patches near to far); off, frames are drawn in the plain order, which the
    // frame benchmark compares against.
    void SetQuickDrawing(bool on) { m_quickDrawing = on; }
    bool IsQuickDrawing() const { return m_quickDrawing; }
    void SetClearColor(gfx::D3DCOLOR color) { m_clearColor = color; }
    void SetClearZ(float depth) { m_clearZ = depth; }
    bool IsDeviceLost() const { return m_deviceLost; }
    bool IsFullScreen() const { return m_fullScreen; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBlendType() const { return m_blendType; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    void AddTriangleCount(uint32_t count) { m_triangleCount += count; }
    CSurface* GetCaptureSurface() const { return m_captureSurface; }
    // Drawn over each frame by Present (null: none); the caller keeps it alive while set.
    void SetScreenOverlay(CScreenOverlay* overlay) { m_screenOverlay = overlay; }
    CScreenOverlay* GetScreenOverlay() const { return m_screenOverlay; }

private:
    bool RunStep(bool (CY3DVisualContext::*step)(), const char* errorText);
    void CopyDescription(const VisualContextDesc& desc);
    bool ChooseFullScreenFormat();
    bool ChooseDepthFormats();
    void ChooseTextureFormats();
    void FillPresentParameters();
    bool CreateScreenQuad(gfx::VertexBuffer** quad, gfx::D3DCOLOR color, const char* errorText);
    void CreateManagers();
    void DestroyManagers();
    void InvalidateCaches();
    void DrawScreenQuad(gfx::VertexBuffer* quad);
    void DrawWhiteQuad();
    void SetStageToDiffuse();

    HWND m_window = nullptr;
    gfx::Direct3D* m_d3d = nullptr;
    gfx::Device* m_device = nullptr;
    std::unique_ptr<d3dx::Line> m_line;
    gfx::D3DCAPS9 m_caps = {};
    gfx::D3DADAPTER_IDENTIFIER9 m_identifier = {};
    gfx::D3DPRESENT_PARAMETERS m_present;
    gfx::D3DFORMAT m_desktopFormat = 0;
    gfx::D3DFORMAT m_backBufferFormat = 0;
    gfx::D3DFORMAT m_fullScreen16Format = 0;
    gfx::D3DFORMAT m_fullScreen32Format = 0;
    gfx::D3DFORMAT m_alphaFormat = 0;
    gfx::D3DFORMAT m_normalFormat = 0;
    gfx::D3DFORMAT m_fullColorFormat = 0;
    gfx::D3DFORMAT m_compNormalFormat = 0;
    gfx::D3DFORMAT m_compAlphaFormat = 0;
    gfx::D3DFORMAT m_depthFormat = 0;
    gfx::D3DFORMAT m_stencilFormat = 0;
    gfx::D3DFORMAT m_bumpFormat = 0;
    gfx::D3DVIEWPORT9 m_viewport = {};
    CSurface* m_renderTargetSurface = nullptr;
    CSurface* m_captureSurface = nullptr;
    CScreenOverlay* m_screenOverlay = nullptr;
    gfx::VertexBuffer* m_shadowQuad = nullptr;
    gfx::VertexBuffer* m_fadeQuad = nullptr;
    bool m_fullScreen = false;
    bool m_quickDrawing = true;
    bool m_forceReference = false;
    bool m_screen32 = false;
    bool m_texture32 = false;
    bool m_systemMemoryVB = false;
    bool m_stencil = false;
    bool m_depth16 = false;
    bool m_shadowSwitch = false;
    bool m_cursorHidden = false;
    uint32_t m_backBufferCount = 0;
    uint32_t m_deviceType = 0;
    uint32_t m_vertexShaderVersion = 0;
    uint32_t m_pixelShaderVersion = 0;
    uint32_t m_maxTextureBlendStages = 0;
    uint32_t m_maxSimultaneousTextures = 0;
    uint32_t m_maxTextureWidth = 0;
    uint32_t m_maxTextureHeight = 0;
    uint32_t m_maxVertexBlendMatrixIndex = 0;
    uint32_t m_maxVertexShaderConst = 0;
    uint32_t m_maxBones = 0;
    float m_maxPointSize = 0.0f;
    bool m_deviceLost = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_blendType = 0;
    uint32_t m_triangleCount = 0;
    bool m_fogEnable = false;
    uint32_t m_fogMode = 3;
    gfx::D3DCOLOR m_fogColor = 0xFFFFFF;
    float m_fogStart = 0.0f;
    float m_fogEnd = 100.0f;
    float m_fogDensity = 0.01f;
    TextureMgr* m_textureMgr = nullptr;
    CTexture* m_textureCache[kStages] = {};
    uint32_t m_stageCache[kStages][kStateCount];
    uint32_t m_samplerCache[kStages][kStateCount];
    uint32_t m_renderStateCache[kStateCount];
    uint32_t m_streamStride = kInvalid;
    gfx::VertexBuffer* m_streamCache = nullptr;
    gfx::IndexBuffer* m_indexCache = nullptr;
    uint32_t m_fvf = 0;
    CMaterial* m_materialCache = nullptr;
    gfx::D3DMATERIAL9 m_materialSent = {};  // the colours last sent for m_materialCache
    gfx::D3DCOLOR m_clearColor = 0;
    float m_clearZ = 0.0f;
    uint32_t m_clearStencil = 0;
    bool m_stencilCleared = false;  // the stencil buffer holds its clear value, no volume drawn since
    // The pass of shadow volumes the quick drawing darkens: its screen rectangle, the volumes
    // counted in it and the device's draw count after it. It is known when every draw of the
    // pass was a counted volume: then no other draw can have marked the stencil outside the
    // rectangle.
    struct ShadowPass {
        bool known = false;
        gfx::RECT rect = {};
        uint64_t volumes = 0;
        uint64_t drawsAfter = 0;
    } m_shadowPass;
    CModelMgr* m_modelMgr = nullptr;
    ParticleMgr* m_particleMgr = nullptr;
    LightMgr* m_lightMgr = nullptr;
    CameraMgr* m_cameraMgr = nullptr;
    ShaderMgr* m_shaderMgr = nullptr;
    SurfaceMgr* m_surfaceMgr = nullptr;
    SpriteMgr* m_spriteMgr = nullptr;
    FontMgr* m_fontMgr = nullptr;
    FontSpriteMgr* m_fontSpriteMgr = nullptr;
};
