// Render context: construction, Initialize and its steps, format choice, Release.
#include "engine/render/Y3DVisualContext.h"

#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/FontMgr.h"
#include "engine/render/FontSpriteMgr.h"
#include "engine/render/LightMgr.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/ParticleMgr.h"
#include "engine/render/RenderHost.h"
#include "engine/render/ScreenVertex.h"
#include "engine/render/ShaderMgr.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Surface.h"
#include "engine/render/SurfaceMgr.h"
#include "engine/render/TextureMgr.h"
#include "platform/d3dx/Line.h"
#include "platform/encoding/Encoding.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

// Indexed by m_deviceType, so the order must match kDevicePlans row for row. Used only for the log
// line in GetDevicePerformance that tells which kind of device the adapter can support.
const char* const kDeviceTypeNames[4] = {"ピュアデバイス", "ハードウェアＴｎＬ", "ソフトウェアＴｎＬ",
                                         "リファレンスラスタライザー"};

// One way of asking Direct3D for a device: the device type and behaviour flags passed to
// CreateDevice, and the line logged once that attempt has succeeded.
struct DevicePlanRow {
    uint32_t deviceType;
    uint32_t behaviour;
    const char* logLine;
};

// Ordered from the most capable device to the slowest. GetDevicePerformance picks the starting row
// and CreateDirec3DDevice walks downwards from it, so a row moved here changes what is tried after
// a failure.
const DevicePlanRow kDevicePlans[4] = {
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_MULTITHREADED,
     "  ■ Direct3Dデバイスを ピュアデバイス で作成\n"},
    {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
     "  ■ Direct3Dデバイスを ハードウェアＴｎＬ（ハードウェアVP）で作成\n"},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
     "  ■ Direct3Dデバイスを ソフトウェアＴｎＬ（ソフトウェアVP）で作成\n"},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
     "  ■ Direct3Dデバイスを リファレンスラスタライザー で作成\n"},
};

// Width and height, indexed by the description's resolution field. The bound of 5 in
// CopyDescription has to follow the number of rows.
const uint32_t kResolutions[5][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// Formats that are only written to the log when probed.
const D3DFORMAT kLoggedTextureFormats[] = {
    D3DFMT_R8G8B8,   D3DFMT_X4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,      D3DFMT_X8R8G8B8,     D3DFMT_A2B10G10R10,
    D3DFMT_A2R10G10B10, D3DFMT_G16R16, D3DFMT_A16B16G16R16, D3DFMT_R3G3B2, D3DFMT_A8R3G3B2, D3DFMT_A8,
    D3DFMT_A8P8,     D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,        D3DFMT_A4L4,         D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_Q16W16V16U16, D3DFMT_CxV8U8,     D3DFMT_A2W10V10U10,
    D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT2,     D3DFMT_DXT4,        D3DFMT_DXT5};

}  // namespace

// No device exists after construction; Initialize makes it. The state caches have no initialisers
// in the class, so they must be filled here before anything compares against them.
CY3DVisualContext::CY3DVisualContext() {
    InvalidateCaches();
    RenderHost::Register(this);
    RenderHost::AddHook(this);
    RenderHost::InitializeCom();
}

// Hook and registration go first, so the context is no longer announced to the host while it is
// being taken apart. COM is closed last, after Release has let go of the Direct3D interfaces.
CY3DVisualContext::~CY3DVisualContext() {
    RenderHost::RemoveHook(this);
    RenderHost::Unregister(this);
    Release();
    RenderHost::UninitializeCom();
}

LRESULT CY3DVisualContext::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Filling with 0xFF bytes makes each cached state 0xFFFFFFFF, the same value as kInvalid, so that
// the next ordinary value set differs from the cache and is sent to the device. The stream, index
// and material caches are not touched here; Release clears those.
void CY3DVisualContext::InvalidateCaches() {
    for (CTexture*& texture : m_textureCache) texture = nullptr;
    std::memset(m_stageCache, 0xFF, sizeof m_stageCache);
    std::memset(m_samplerCache, 0xFF, sizeof m_samplerCache);
    std::memset(m_renderStateCache, 0xFF, sizeof m_renderStateCache);
}

// ---- Initialize

bool CY3DVisualContext::Initialize(const VisualContextDesc* desc) {
    DebugPrint("\n============================================== Initialize VisualContext");
    // A second Initialize starts from nothing. Testing m_d3d is enough, because it is the first
    // object made and the others depend on it. A failed Initialize leaves what it had built in
    // place, and this line or the destructor cleans that up.
    if (m_d3d) Release();
    m_window = RenderHost::GetWindow();
    CopyDescription(*desc);
    // The order is fixed: the adapter and capability queries go through m_d3d, and their results
    // decide the formats, size and device type used further down. The || chain stops at the first
    // failing step.
    if (!RunStep(&CY3DVisualContext::CreateDirect3DObject, "CVisualContext::CreateDirect3DObject エラー") ||
        !RunStep(&CY3DVisualContext::GetAdapterInformation, "CVisualContext::GetAdapterInformation エラー") ||
        !RunStep(&CY3DVisualContext::GetDevicePerformance, "CVisualContext::GetDevicePerformance エラー"))
        return false;
    // Tested only after GetAdapterInformation, which may have switched m_fullScreen off because
    // the wanted resolution is not offered.
    if (m_fullScreen) RenderHost::MakePopup(m_window);
    // Needs the final size, formats and windowed choice, and must come before CreateDirec3DDevice,
    // which hands m_present to Direct3D.
    FillPresentParameters();
    if (!RunStep(&CY3DVisualContext::CreateDirec3DDevice, "CVisualContext::CreateDirec3DDevice エラー") ||
        !RunStep(&CY3DVisualContext::CreateDirect3DLine, "CVisualContext::CreateDirect3DLine エラー") ||
        !RunStep(&CY3DVisualContext::DefaultSetting, "CVisualContext::DefaultSetting エラー"))
        return false;
    // Built only when the description asked for stencil shadows. The quad carries its
    // half-transparent black in its vertices: kShadowColour has alpha 0x80, or 128 of 255.
    if (m_shadowSwitch && !CreateScreenQuad(&m_shadowQuad, kShadowColour, "CVisualContext::CreateVertexBuffer(Shadow) エラー"))
        return false;
    // The flag records that the cursor was hidden here, so that Release shows it again once and
    // leaves it alone after a windowed run.
    if (m_fullScreen) {
        RenderHost::ShowCursor(false);
        m_cursorHidden = true;
    }
    if (!CreateScreenQuad(&m_fadeQuad, 0x00000000, "CVisualContext::CreateVertexBuffer(Fade) エラー")) return false;
    // Comes last because the managers receive this context in their constructors, when the device
    // and its default states are already in place.
    CreateManagers();
    return true;
}

// Runs one step through a member pointer. On failure it logs the step's name after whatever the
// step itself has logged, and passes the false on to end Initialize.
bool CY3DVisualContext::RunStep(bool (CY3DVisualContext::*step)(), const char* errorText) {
    if ((this->*step)()) return true;
    DebugPrint("%s", errorText);
    return false;
}

// Takes over the settings of the description. Out-of-range resolution and colour-depth values are
// ignored rather than refused, so the members keep what they held before.
void CY3DVisualContext::CopyDescription(const VisualContextDesc& desc) {
    m_fullScreen = desc.fullScreen != 0;
    m_forceReference = desc.forceReference != 0;
    m_shadowSwitch = desc.stencilShadow != 0;
    m_backBufferCount = desc.backBufferCount;
    // Resolution 2, for example, gives 1024 x 768. A value of 5 or more keeps the earlier size,
    // which is 0 x 0 on a new context. In windowed mode GetAdapterInformation replaces the size
    // with the client area's.
    if (desc.resolution < 5) {
        m_width = kResolutions[desc.resolution][0];
        m_height = kResolutions[desc.resolution][1];
    }
    // Two separate tests instead of one assignment: a value other than 0 or 1 leaves the current
    // choice standing. The texture setting works the same way.
    if (desc.screen32 == 1) m_screen32 = true;
    if (desc.screen32 == 0) m_screen32 = false;
    if (desc.texture32 == 1) m_texture32 = true;
    if (desc.texture32 == 0) m_texture32 = false;
    // Modes 0 and 1 ask for 16-bit depth, without and with stencil; 3 asks for deeper depth with
    // stencil. Mode 2 and unknown values share the default: deeper depth, no stencil.
    switch (desc.depthMode) {
    case 0: m_depth16 = true; m_stencil = false; break;
    case 1: m_depth16 = true; m_stencil = true; break;
    case 3: m_depth16 = false; m_stencil = true; break;
    default: m_depth16 = false; m_stencil = false; break;
    }
}

// First step of Initialize. Direct3DCreate9 returns null when the installed runtime cannot serve
// this SDK version, and this step then shows a message box as well as writing to the log.
bool CY3DVisualContext::CreateDirect3DObject() {
    DebugPrint("  ■ Direct3DObject生成 開始");
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_d3d) return true;
    DebugPrint("  エラー : Direct3Dオブジェクトの作成に失敗しました。");
    DebugPrint("    [ DirectX8.1以降をインストールしてください。 ]");
    RenderHost::ShowErrorBox(m_window,
                             SJIS("Direct3DObject 作成エラー\nDirectX8.1が正しくインストールされていない可能性があります"),
                             SJIS("エラー"));
    return false;
}

// Settles full screen or window, then the back buffer's format and size, then the depth and
// texture formats. The order matters because the later format checks are made against
// m_backBufferFormat.
bool CY3DVisualContext::GetAdapterInformation() {
    HRESULT hr = m_d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &m_identifier);
    if (FAILED(hr)) {
        DebugPrint("CY3DVisualContext::GetAdapterInformation GetAdapterIdentifierエラー(%s)", GetD3DErrorText(hr));
        return false;
    }
    DebugPrint("  Description : %s", m_identifier.Description);
    DebugPrint("  Driver      : %s", m_identifier.Driver);
    DebugPrint("  Version     : %u.%u", m_identifier.DriverVersionHighPart, m_identifier.DriverVersionLowPart);
    DebugPrint("  WHQLLevel   : %u", m_identifier.WHQLLevel);
    // An unavailable resolution is not an error: the context carries on in a window, and the later
    // steps read the changed m_fullScreen.
    if (m_fullScreen && !ChooseFullScreenFormat()) {
        DebugPrint("    エラー : 要求された解像度はサポートされていません。");
        DebugPrint("             自動的にウィンドウモードに移行します。");
        m_fullScreen = false;
    }
    // If 32-bit colour is wanted but no 32-bit mode was found, the 16-bit format is used. For a
    // window this choice is overwritten just below.
    m_backBufferFormat = (m_screen32 && m_fullScreen32Format) ? m_fullScreen32Format : m_fullScreen16Format;
    D3DDISPLAYMODE mode;
    if (SUCCEEDED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        m_desktopFormat = mode.Format;
        // A window shares the desktop, so it takes the desktop's format, and its back buffer takes
        // the client area's size instead of the table's resolution.
        if (!m_fullScreen) {
            m_backBufferFormat = mode.Format;
            int32_t width = 0, height = 0;
            RenderHost::GetClientSize(width, height);
            m_width = uint32_t(width);
            m_height = uint32_t(height);
        }
    }
    // Direct3D 9 has no back buffers in packed 24-bit colour, so there is no point in going on
    // with such a format.
    if (m_backBufferFormat == D3DFMT_R8G8B8) return false;
    if (!ChooseDepthFormats()) return false;
    ChooseTextureFormats();
    return true;
}

// Later candidate formats overwrite earlier ones. False when no mode has the wanted size.
bool CY3DVisualContext::ChooseFullScreenFormat() {
    m_backBufferFormat = D3DFMT_UNKNOWN;
    bool found = false;
    // With the wanted size offered in all four formats, the 16-bit pick ends as X1R5G5B5 and the
    // 32-bit pick as X8R8G8B8, the last of each pair.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        uint32_t count = m_d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
        for (uint32_t i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode;
            if (FAILED(m_d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode))) continue;
            // Only the size is compared. The refresh rate is ignored here, and
            // FillPresentParameters leaves it to the default.
            if (mode.Width != m_width || mode.Height != m_height) continue;
            if (format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5) m_fullScreen16Format = format;
            else m_fullScreen32Format = format;
            found = true;
            // Leaves only the mode loop; the remaining formats are still tried, so both a 16-bit
            // and a 32-bit format can be found in one call.
            break;
        }
    }
    return found;
}

// Finds a plain depth format and a depth-stencil format side by side, each tested against the
// chosen back buffer format. Only the one that m_stencil calls for has to exist.
bool CY3DVisualContext::ChooseDepthFormats() {
    m_depthFormat = D3DFMT_UNKNOWN;
    m_stencilFormat = D3DFMT_UNKNOWN;
    // The deeper format of each kind comes before its 16-bit one, because the tests below use the
    // 16-bit format as a fallback when nothing was stored yet. If D32 is refused and D16 accepted,
    // m_depthFormat becomes D16 even with m_depth16 off. There is no fallback from 16 bits to
    // deeper formats.
    for (D3DFORMAT format : {D3DFMT_D32, D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D15S1}) {
        if (FAILED(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_backBufferFormat,
                                            D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)))
            continue;
        if (format == D3DFMT_D32 && !m_depth16) m_depthFormat = format;
        if (format == D3DFMT_D16 && (m_depth16 || !m_depthFormat)) m_depthFormat = format;
        if (format == D3DFMT_D24S8 && !m_depth16) m_stencilFormat = format;
        if (format == D3DFMT_D15S1 && (m_depth16 || !m_stencilFormat)) m_stencilFormat = format;
    }
    if (m_stencil && !m_stencilFormat) {
        DebugPrint("      エラー :  有効なステンシルバッファフォーマットが見つかりませんでした。");
        return false;
    }
    if (!m_stencil && !m_depthFormat) {
        DebugPrint("      エラー :  有効なＺバッファフォーマットが見つかりませんでした。");
        return false;
    }
    return true;
}

// Probes the formats in a set order, later successes replacing earlier picks, then fills the gaps
// from the formats that were found. With all of them accepted, normal textures get A1R5G5B5, alpha
// textures A4R4G4B4, full colour A8R8G8B8, and the compressed pair DXT1 and DXT3.
void CY3DVisualContext::ChooseTextureFormats() {
    m_alphaFormat = m_normalFormat = m_compNormalFormat = m_compAlphaFormat = D3DFMT_UNKNOWN;
    // Logs the outcome of each probe as well as returning it, which is why calling it and dropping
    // the result is useful for kLoggedTextureFormats.
    auto accepted = [&](D3DFORMAT format) {
        bool ok = SUCCEEDED(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_backBufferFormat, 0,
                                                     D3DRTYPE_TEXTURE, format));
        DebugPrint("    %-16s : %s", GetFormatName(format), ok ? "OK" : "NG");
        return ok;
    };
    // A8R8G8B8 serves as the starting value for normal and alpha textures too, so they still have
    // a format if both 16-bit probes fail.
    if (accepted(D3DFMT_A8R8G8B8)) {
        m_fullColorFormat = D3DFMT_A8R8G8B8;
        if (!m_normalFormat) m_normalFormat = D3DFMT_A8R8G8B8;
        if (!m_alphaFormat) m_alphaFormat = D3DFMT_A8R8G8B8;
    }
    if (accepted(D3DFMT_A4R4G4B4)) {
        if (m_normalFormat != D3DFMT_A1R5G5B5) m_normalFormat = D3DFMT_A4R4G4B4;
        m_alphaFormat = D3DFMT_A4R4G4B4;
    }
    if (accepted(D3DFMT_A1R5G5B5)) m_normalFormat = D3DFMT_A1R5G5B5;
    // Bump maps have no substitute: when V8U8 is refused, m_bumpFormat is left as it was.
    if (accepted(D3DFMT_V8U8)) m_bumpFormat = D3DFMT_V8U8;
    if (accepted(D3DFMT_DXT1)) m_compNormalFormat = D3DFMT_DXT1;
    if (accepted(D3DFMT_DXT3)) m_compAlphaFormat = D3DFMT_DXT3;
    for (D3DFORMAT format : kLoggedTextureFormats) accepted(format);

    // Not even one usable format was reported, so 32-bit is assumed despite the failed probe, and
    // start-up goes on.
    if (!m_normalFormat && !m_alphaFormat) {
        DebugPrint("      エラー :  有効なテクスチャフォーマットが見つかりませんでした。");
        DebugPrint("                強制的に一般的な32Bitフォーマットでの起動をします。");
        m_normalFormat = m_alphaFormat = D3DFMT_A8R8G8B8;
    }
    // The order of these four lines matters: alpha is settled first, full colour may copy it, and
    // the compressed formats then copy finished values. If only A1R5G5B5 is accepted on a first
    // run, all five end up as A1R5G5B5.
    if (!m_alphaFormat) m_alphaFormat = m_fullColorFormat ? m_fullColorFormat : m_normalFormat;
    if (!m_fullColorFormat) m_fullColorFormat = m_alphaFormat;
    if (!m_compNormalFormat) m_compNormalFormat = m_normalFormat;
    if (!m_compAlphaFormat) m_compAlphaFormat = m_alphaFormat;
}

// Reads the capabilities of the hardware device, keeps the limits other code asks for, and derives
// from them the bone count, the starting row in kDevicePlans and whether vertex buffers belong in
// system memory.
bool CY3DVisualContext::GetDevicePerformance() {
    if (FAILED(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_caps))) {
        DebugPrint("      エラー :  デバイスの性能が取得できませんでした。");
        return false;
    }
    DebugPrint("  DevCaps 0x%08X / VS 0x%08X / PS 0x%08X / MaxVertexShaderConst %u", m_caps.DevCaps,
               m_caps.VertexShaderVersion, m_caps.PixelShaderVersion, m_caps.MaxVertexShaderConst);
    m_vertexShaderVersion = m_caps.VertexShaderVersion;
    m_pixelShaderVersion = m_caps.PixelShaderVersion;
    m_maxTextureBlendStages = m_caps.MaxTextureBlendStages;
    m_maxSimultaneousTextures = m_caps.MaxSimultaneousTextures;
    m_maxTextureWidth = m_caps.MaxTextureWidth;
    m_maxTextureHeight = m_caps.MaxTextureHeight;
    m_maxVertexBlendMatrixIndex = m_caps.MaxVertexBlendMatrixIndex;
    m_maxVertexShaderConst = m_caps.MaxVertexShaderConst;
    m_maxPointSize = m_caps.MaxPointSize;
    // 28 constants are taken before the bones' three each; a device that gives no count has
    // room for 23 bones. Fewer than 28 wrap round to more bones than any skin names, so that a
    // skinned mesh there keeps all its bones in one palette.
    const uint32_t constants = m_caps.MaxVertexShaderConst;
    // For 256 constants this gives (256 - 28) / 3 = 76 bones, for 96 it gives 22. The arithmetic
    // must stay unsigned for the wrap: 20 constants give 1431655762.
    m_maxBones = constants == 0 ? 23 : (constants - 28) / 3;

    // Starts from the reference rasterizer and improves on it only as far as the capabilities
    // allow. A forced reference device keeps both of these values.
    m_deviceType = 3;
    m_systemMemoryVB = true;
    if (!m_forceReference) {
        m_deviceType = 2;
        // Hardware must both rasterize and transform; lacking either, row 2 with software vertex
        // processing stays chosen.
        if ((m_caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) && (m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
            // Without vertex shader 1.1 the mixed device is used and vertex buffers stay in system
            // memory. From 1.1 on they leave system memory, and the pure device is taken where it
            // is offered.
            if (m_caps.VertexShaderVersion < D3DVS_VERSION(1, 1)) {
                m_deviceType = 1;
            } else {
                m_systemMemoryVB = false;
                m_deviceType = (m_caps.DevCaps & D3DDEVCAPS_PUREDEVICE) ? 0 : 1;
            }
        }
    }
    DebugPrint("\n  ■ Direct3Dデバイスを %s で作成可能です", kDeviceTypeNames[m_deviceType]);
    return true;
}

void CY3DVisualContext::FillPresentParameters() {
    m_present = D3DPRESENT_PARAMETERS();
    m_present.BackBufferWidth = m_width;
    m_present.BackBufferHeight = m_height;
    m_present.BackBufferFormat = m_fullScreen ? m_backBufferFormat : m_desktopFormat;
    m_present.BackBufferCount = m_backBufferCount;
    m_present.MultiSampleType = 0;
    m_present.MultiSampleQuality = 0;
    // With this swap effect the back buffer's contents are undefined after Present, so a frame
    // cannot build on the one before it.
    m_present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_present.hDeviceWindow = m_window;
    m_present.Windowed = m_fullScreen ? 0 : 1;
    m_present.EnableAutoDepthStencil = 1;
    // Direct3D creates and binds this depth surface together with the device. ChooseDepthFormats
    // has already made sure that the format selected here is set.
    m_present.AutoDepthStencilFormat = m_stencil ? m_stencilFormat : m_depthFormat;
    // Lets the CPU lock the back buffer. Direct3D 9 allows this only without multisampling, so the
    // two zeros above must stay as long as this flag does.
    m_present.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    m_present.FullScreen_RefreshRateInHz = 0;
    // Present does not wait for the vertical blank, so the frame rate is not held to the
    // monitor's.
    m_present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Tries the chosen plan and then each slower one until a device is created. Starting at row 1, for
// example, it tries mixed, software and finally reference. If all fail, the log shows the error of
// the last attempt only.
bool CY3DVisualContext::CreateDirec3DDevice() {
    HRESULT hr = D3DERR_NOTAVAILABLE;
    for (uint32_t type = m_deviceType; type < 4; ++type) {
        const DevicePlanRow& plan = kDevicePlans[type];
        hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, plan.deviceType, m_window, plan.behaviour, &m_present, &m_device);
        if (SUCCEEDED(hr)) {
            DebugPrint("%s", plan.logLine);
            // The shift by 20 turns bytes into megabytes.
            DebugPrint("  ■ 空きビデオメモリ量 [%uMB]\n", m_device->GetAvailableTextureMem() >> 20);
            m_device->EvictManagedResources();
            return true;
        }
    }
    DebugPrint("  エラー : デバイスの作成に失敗 [%s]", GetD3DErrorText(hr));
    DebugPrint("           DirectX側のエラーで無い場合は他のソフトがビデオカードを占有してる可能性があります。");
    return false;
}

bool CY3DVisualContext::CreateDirect3DLine() {
    m_line = d3dx::Line::Create(m_device);
    return m_line != nullptr;
}

bool CY3DVisualContext::DefaultSetting() {
    // Must come before the state calls below: a cache still holding an earlier device's values
    // would swallow settings that the new device has never received.
    InvalidateCaches();
    m_viewport = {0, 0, m_width, m_height, 0.0f, 1.0f};
    m_device->SetViewport(&m_viewport);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Depth test and depth writes start switched off, so code that draws solid geometry has to
    // turn them on itself.
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    SetRenderState(D3DRS_DITHERENABLE, 1);
    SetRenderState(D3DRS_LIGHTING, 0);
    SetRenderState(D3DRS_FOGENABLE, 0);
    SetRenderState(D3DRS_SPECULARENABLE, 0);
    SetRenderState(D3DRS_COLORVERTEX, 0);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    SetFillMode(3);
    SetBlendMode(0);
    for (uint32_t stage = 0; stage < kStages; ++stage) {
        // Goes straight to the device, past SetTexture's cache. InvalidateCaches has set the
        // cached pointers to null, so cache and device agree afterwards.
        m_device->SetTexture(stage, nullptr);
        SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        // Only stage 0 is active: it multiplies the texture by the current colour, which at the
        // first stage is the vertex's diffuse colour. Direct3D stops at the first disabled stage,
        // so stages 1 to 3 add nothing until they are enabled.
        uint32_t op = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        SetTextureStageState(stage, D3DTSS_COLOROP, op);
        SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
        SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    return true;
}

// Four pre-transformed vertices as a strip over the back buffer.
bool CY3DVisualContext::CreateScreenQuad(VertexBuffer** quad, D3DCOLOR color, const char* errorText) {
    // The buffer lives in the default pool, which Direct3D does not restore: it has to be released
    // before a device reset and made anew afterwards.
    if (FAILED(m_device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_DEFAULT,
                                            quad))) {
        DebugPrint("%s", errorText);
        return false;
    }
    // Positions are in pixels, taken from the size at creation. At 800 x 600 the strip runs
    // (0,600), (0,0), (800,600), (800,0), and its two triangles cover the whole screen.
    float w = float(m_width), h = float(m_height);
    const ScreenVertex vertices[4] = {
        {0, h, 0, 1, color}, {0, 0, 0, 1, color}, {w, h, 0, 1, color}, {w, 0, 0, 1, color}};
    void* data = nullptr;
    (*quad)->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    (*quad)->Unlock();
    return true;
}

// The pointers are filled in this order, so a manager's constructor can reach through the context
// only the managers created above it; the getters for the others still return null.
void CY3DVisualContext::CreateManagers() {
    m_cameraMgr = new CameraMgr(this);
    m_lightMgr = new LightMgr(this);
    m_shaderMgr = new ShaderMgr(this);
    m_surfaceMgr = new SurfaceMgr(this);
    m_textureMgr = new TextureMgr(this);
    m_modelMgr = new CModelMgr(this);
    m_particleMgr = new ParticleMgr(this);
    m_spriteMgr = new SpriteMgr(this);
    m_fontMgr = new FontMgr(this);
    m_fontSpriteMgr = new FontSpriteMgr(this);
}

// ---- Formats

D3DFORMAT CY3DVisualContext::GetNormalTextureFormat(bool compressed) const {
    // Compression takes precedence over the 32-bit setting: a compressed request gets
    // m_compNormalFormat even when m_texture32 is on.
    if (compressed) return m_compNormalFormat;
    return m_texture32 ? m_fullColorFormat : m_normalFormat;
}

D3DFORMAT CY3DVisualContext::GetAlphaTextureFormat(bool compressed) const {
    if (compressed) return m_compAlphaFormat;
    return m_texture32 ? m_fullColorFormat : m_alphaFormat;
}

// ---- Release

template <class T>
static void DeleteAndClear(T*& object) {
    // Deleting null does nothing, so managers that were never created need no test. The type must
    // be complete here for its destructor to run, hence the manager headers included at the top.
    delete object;
    object = nullptr;
}

// For reference-counted objects: gives up only this context's reference, and the object lives on
// while others hold one. The pointer is cleared so that a repeated Release does not give it up
// twice.
template <class T>
static void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Runs before the device is released, so the managers can still use it while they are destroyed.
// This is not simply the reverse of CreateManagers.
void CY3DVisualContext::DestroyManagers() {
    DeleteAndClear(m_modelMgr);
    DeleteAndClear(m_particleMgr);
    DeleteAndClear(m_lightMgr);
    DeleteAndClear(m_cameraMgr);
    DeleteAndClear(m_shaderMgr);
    DeleteAndClear(m_spriteMgr);
    DeleteAndClear(m_fontSpriteMgr);
    DeleteAndClear(m_fontMgr);
    DeleteAndClear(m_textureMgr);
    // The context's own two surface references are given up while the surface manager still
    // exists; it is deleted only after them.
    ReleaseAndClear(m_renderTargetSurface);
    ReleaseAndClear(m_captureSurface);
    DeleteAndClear(m_surfaceMgr);
}

// Undoes Initialize, whether it finished or stopped halfway, since members not yet created are
// null. A second call finds nothing left and only logs. Both Initialize and the destructor use it.
bool CY3DVisualContext::Release() {
    DebugPrint("\n============================================== Destroy VisualContext");
    DestroyManagers();
    // What was created from the device goes before the device itself, and the device before the
    // Direct3D object that made it.
    ReleaseAndClear(m_shadowQuad);
    ReleaseAndClear(m_fadeQuad);
    m_line.reset();
    // The caches only remember what was last bound, so their pointers are dropped without a
    // Release. Left in place, they could match an object at the same address later and suppress a
    // needed call.
    for (CTexture*& texture : m_textureCache) texture = nullptr;
    m_streamCache = nullptr;
    m_indexCache = nullptr;
    m_materialCache = nullptr;
    ReleaseAndClear(m_device);
    ReleaseAndClear(m_d3d);
    if (m_cursorHidden) {
        RenderHost::ShowCursor(true);
        m_cursorHidden = false;
    }
    DebugPrint("\nCY3DVisualContext::Release Ｄ３Ｄデバイス解放完了\n");
    return true;
}
