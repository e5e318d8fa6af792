/*
 * Carries out the device's work with OpenGL 2.1 in an SDL window. Create makes the context, loads
 * the functions and sets the fixed state, after which drawing, clearing, presenting and pixel
 * transfers each make the context current first. The backend remembers what it last set in OpenGL,
 * so code that changes state directly must mark those records as unknown afterwards. Direct3D
 * counts rows from the top and OpenGL from the bottom, so rectangles and pixel rows are flipped on
 * the way. Textures are uploaded from their surfaces' memory when they are dirty or have no OpenGL
 * object yet.
 */
#include "platform/gfx/GlBackend.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/window/SdlAccess.h"

namespace gfx {

namespace {

constexpr GLenum kCompressedDxt1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;

// What the texture upload calls need for one format. An internal format of 0 means OpenGL has no
// match here, and UploadTexture tests for that. Compressed formats leave format and type at 0, as
// their upload call takes neither.
struct GlFormat {
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
};

// The layouts name the same bits on both sides, so pixels are uploaded without conversion. In
// A1R5G5B5 blue has the lowest bits and alpha the top one, which is GL_BGRA with the reversed
// 1_5_5_5 type. X formats get an internal format without alpha, so their unused bits sample as
// opaque.
GlFormat ToGlFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_R5G6B5: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_X4R4G4B4: return {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_A8: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
    case D3DFMT_L8: return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    case D3DFMT_A8L8: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case D3DFMT_DXT1: return {GLint(kCompressedDxt1), 0, 0, true};
    // DXT2 differs from DXT3 just in holding premultiplied colours, as DXT4 does from DXT5. The
    // block layout is the same, so each pair shares a format.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: return {GLint(kCompressedDxt3), 0, 0, true};
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return {GLint(kCompressedDxt5), 0, 0, true};
    default: return {};
    }
}

// A software renderer takes and gives back blocks of up to megabytes many times a frame. Kept
// by the allocator instead of handed back to the system, their pages are not faulted in anew
// each time.
void KeepDriverMemory() {
#ifdef M_MMAP_THRESHOLD
    // The static makes this run once, and the settings hold for the whole process. Blocks below 32
    // MiB then come from the heap, not a mapping of their own, and the heap's free top is kept up
    // to 256 MiB.
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        return true;
    }();
    (void)kept;
#endif
}

// Matches whole names in the space-separated list. A plain substring search would also find a name
// inside a longer one, as GL_EXT_texture in GL_EXT_texture3D, so both ends of each hit are checked
// and the search goes on after a false one.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

// Mesa's software rasterisers filter anisotropically by sampling the whole footprint of each
// pixel, which has no bound across a surface seen nearly edge-on (one far terrain triangle kept
// a battle frame busy for a third of a second): on them the device offers no anisotropic
// filtering, and textures are filtered trilinearly.
bool SoftwareRasteriser(const char* renderer) {
    // The name is searched for within the string because drivers add details such as versions
    // around it. A null string counts as hardware.
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

}  // namespace

// Gives the surface's own bits, or a shared block of zeros at least as long when it has none. The
// zeros are mapped read-only, so writing through the pointer would fault. Returns null if the
// mapping fails.
const void* SurfacePixels(const Surface& surface) {
    if (const uint8_t* bits = surface.PeekBits()) return bits;
    // Zeros: pages mapped and never written, which reading faults in no memory of their own.
    // A larger surface maps more; what was mapped before stays, for whoever still reads it.
    static std::mutex lock;
    static void* zeros = nullptr;
    static size_t zeroBytes = 0;
    std::lock_guard hold(lock);
    // The block only grows: after a 4 MiB surface, a 1 MiB one gets the same pointer.
    if (zeroBytes < surface.GetByteSize()) {
        void* more = mmap(nullptr, surface.GetByteSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (more == MAP_FAILED) return nullptr;
        zeros = more;
        zeroBytes = surface.GetByteSize();
    }
    return zeros;
}

GlBackend::~GlBackend() { DestroyContext(); }

// Deletes the OpenGL objects while their context still exists and is current, since the delete
// calls act on the current context. Clearing m_context last makes a second call do nothing.
void GlBackend::DestroyContext() {
    if (!m_context) return;
    MakeCurrent();
    for (auto& [surface, object] : m_targets) DeleteTargetObject(object);
    m_targets.clear();
    for (GLsync& fence : m_frameFences) {
        if (fence) gl.DeleteSync(fence);
        fence = nullptr;
    }
    GLuint names[] = {m_whiteTexture, m_frontTexture};
    gl.DeleteTextures(2, names);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
}

bool GlBackend::MakeCurrent() {
    if (!m_context) return false;
    // Switching contexts can be costly, so a context that is already current is left alone. This
    // keeps the check cheap enough for the start of each operation.
    if (SDL_GL_GetCurrentContext() == m_context) return true;
    return SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) == 0;
}

// The window must have been created with OpenGL support, as SDL cannot make a context for it
// otherwise. The functions are loaded before the first gl call, and the initial state comes last,
// when the sizes are known.
HRESULT GlBackend::Create(const D3DPRESENT_PARAMETERS& params) {
    m_window = platform::GetSdlWindow(params.hDeviceWindow);
    if (!m_window || !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_OPENGL)) return D3DERR_INVALIDCALL;
    // Attributes apply to the next context created, so they come first. No profile is requested:
    // the fixed-function calls used here do not exist in a core profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        platform::NoteVideoFailure("no OpenGL 2.1 context");
        return D3DERR_NOTAVAILABLE;
    }
    KeepDriverMemory();
    if (!MakeCurrent()) {
        platform::NoteVideoFailure("OpenGL context not usable");
        DestroyContext();
        return D3DERR_NOTAVAILABLE;
    }
    if (!gl.Load()) {
        platform::NoteVideoFailure("OpenGL 2.1 functions missing", "the driver does not offer them all");
        DestroyContext();
        return D3DERR_NOTAVAILABLE;
    }
    GLint stencilBits = 0, depthBits = 0;
    gl.GetIntegerv(GL_STENCIL_BITS, &stencilBits);
    gl.GetIntegerv(GL_DEPTH_BITS, &depthBits);
    // The depth buffer belongs to the window, so it can be checked but not added here. With 24
    // depth bits and no stencil, creation fails if an automatic depth buffer was asked for and
    // goes on if not.
    if (params.EnableAutoDepthStencil && (depthBits < 16 || stencilBits < 8)) {
        const std::string bits = "depth " + std::to_string(depthBits) + " bits, stencil " + std::to_string(stencilBits);
        platform::NoteVideoFailure("no OpenGL depth and stencil buffer", bits.c_str());
        DestroyContext();
        return D3DERR_NOTAVAILABLE;
    }
    const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    m_bgraArrays = HasExtension(extensions, "GL_ARB_vertex_array_bgra") ||
                   HasExtension(extensions, "GL_EXT_vertex_array_bgra");
    m_anisotropic = (HasExtension(extensions, "GL_EXT_texture_filter_anisotropic") ||
                     HasExtension(extensions, "GL_ARB_texture_filter_anisotropic")) &&
                    !SoftwareRasteriser(reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    if (m_anisotropic) {
        GLint max = 1;
        gl.GetIntegerv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT */, &max);
        // The lower bound of 1 keeps an odd driver answer from becoming 0 or wrapping to a huge
        // unsigned value.
        m_maxAnisotropy = uint32_t(std::max(1, max));
    }
    // Each interval other than immediate asks for a swap on every vertical refresh.
    SDL_GL_SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    ApplyWindowMode(params);
    m_width = params.BackBufferWidth;
    m_height = params.BackBufferHeight;
    m_targetHeight = m_height;
    SetInitialState();
    return D3D_OK;
}

// Leaves full screen only if the window is in it, and does not resize a window in windowed mode.
// For full screen the display mode is set first, because SDL uses it when the window enters full
// screen.
void GlBackend::ApplyWindowMode(const D3DPRESENT_PARAMETERS& params) {
    if (params.Windowed) {
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(m_window, 0);
        return;
    }
    SDL_DisplayMode mode = {};
    mode.format = SDL_PIXELFORMAT_RGB888;
    mode.w = int(params.BackBufferWidth);
    mode.h = int(params.BackBufferHeight);
    SDL_SetWindowDisplayMode(m_window, &mode);
    SDL_SetWindowSize(m_window, mode.w, mode.h);
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
}

void GlBackend::SetInitialState() {
    // Rows are passed without padding. Three 16-bit pixels take 6 bytes, but the default alignment
    // of 4 would step 8 and skew the image.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.FrontFace(GL_CW);
    // Specular colour is added after texturing, as in Direct3D, instead of being multiplied by the
    // texture.
    gl.LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // OpenGL transforms eye planes by the inverse of the modelview matrix current at the call, so
    // the identity had to be loaded first. These planes then pass eye-space coordinates through
    // unchanged.
    static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (uint32_t unit = 0; unit < kUnits; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.TexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
        gl.TexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
        gl.TexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    gl.ActiveTexture(GL_TEXTURE0);
    // Bound to a stage without a texture (whose operations then pass the current colour on).
    const uint32_t white = 0xFFFFFFFF;
    GLuint names[2];
    gl.GenTextures(2, names);
    m_whiteTexture = names[0];
    m_frontTexture = names[1];
    gl.BindTexture(GL_TEXTURE_2D, m_whiteTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    gl.BindTexture(GL_TEXTURE_2D, m_frontTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    m_frontSized = false;
    m_frontValid = m_frontInBack = false;
    // Marks the remembered state as unknown, so that records from before are not taken for what
    // the new context holds.
    m_lastPretransformed = -1;
    m_colorMaterial = -1;
    m_rsValid.reset();
    m_appliedLit = m_appliedFog = -1;
    m_lightsKnown = false;
    InvalidateUnits();
}

void GlBackend::InvalidateUnits() { m_unitsKnown = false; }

// Keeps the context and its textures. The back buffer becomes the target again before the sizes
// change, and clearing m_frontSized makes the next kept frame allocate its copy at the new size.
HRESULT GlBackend::Reset(const D3DPRESENT_PARAMETERS& params) {
    if (!MakeCurrent()) return D3DERR_DEVICELOST;
    SetRenderTarget(nullptr);
    m_width = params.BackBufferWidth;
    m_height = params.BackBufferHeight;
    m_targetHeight = m_height;
    ApplyWindowMode(params);
    m_frontSized = false;
    m_frontValid = m_frontInBack = false;
    InvalidateUnits();
    return D3D_OK;
}

HRESULT GlBackend::Present() {
    if (!MakeCurrent()) return D3DERR_DEVICELOST;
    BindDefaultFramebuffer();
    if (m_keepFront) {
        // The copy costs a software renderer a full-screen draw and a wait for the frame's
        // end: it is made only when asked for. Until the next drawing into the back buffer the
        // frame is read from there.
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, m_frontTexture);
        if (!m_frontSized) {
            // The copy's storage is made for the first copy, of the back buffer's size now.
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(m_width), GLsizei(m_height), 0, GL_BGRA,
                          GL_UNSIGNED_BYTE, nullptr);
            m_frontSized = true;
        }
        gl.ReadBuffer(GL_BACK);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(m_width), GLsizei(m_height));
        // The copy borrowed unit 0, so its recorded texture is bound again. The active unit is
        // recorded as unknown.
        gl.BindTexture(GL_TEXTURE_2D, m_unitsKnown ? m_units[0].texture : 0);
        m_activeUnit = ~0u;
        m_frontValid = true;
    }
    SDL_GL_SwapWindow(m_window);
    m_frontInBack = true;
    WaitForOldestFrame();
    RestoreTargetFramebuffer();
    return D3D_OK;
}

// The renderer may still work on the last kFramesInFlight frames presented while the next one
// is drawn, but not on older ones: a swap that does not wait would let drawing run any number
// of frames ahead of the picture (and hold their memory).
void GlBackend::WaitForOldestFrame() {
    if (!gl.hasSync) return;
    constexpr GLuint64 kSecond = 1000000000;
    // The fences form a ring: this slot was filled kFramesInFlight presents ago, and it is empty
    // during the first round, when there is nothing to wait for. After the wait it takes the fence
    // of the frame just presented.
    GLsync& oldest = m_frameFences[m_nextFence];
    if (oldest) {
        // The flush makes sure the fence is on its way to the renderer, or the wait might never
        // end. The timeout, in nanoseconds, limits a stall to one second.
        gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
        gl.DeleteSync(oldest);
    }
    oldest = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_nextFence = (m_nextFence + 1) % kFramesInFlight;
}

// Turning this off drops the copy, but the frame can still be read while m_frontInBack holds.
void GlBackend::KeepFrontBuffer(bool keep) {
    m_keepFront = keep;
    if (!keep) m_frontValid = false;
}

void GlBackend::Clear(DeviceState& state, uint32_t rectCount, const RECT* rects, uint32_t flags, D3DCOLOR color,
                      float z, uint32_t stencil) {
    if (!MakeCurrent()) return;
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits) return;
    // Clearing the back buffer destroys the presented frame there, so it no longer stands in for
    // the front buffer.
    if (!m_target) m_frontInBack = false;
    // A clear ignores the write masks and is limited to the viewport.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFFFFFFFF);
    // The colour is packed as ARGB: 0x80FF0000 gives red 1.0 and alpha 128 / 255, about 0.5.
    gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                  ((color >> 24) & 0xFF) / 255.0f);
    gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl.ClearStencil(GLint(stencil));
    gl.Enable(GL_SCISSOR_TEST);
    const D3DVIEWPORT9& vp = state.viewport;
    RECT area{int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
    auto clearRect = [&](const RECT& r) {
        int32_t left = std::max(r.left, area.left), top = std::max(r.top, area.top);
        int32_t right = std::min(r.right, area.right), bottom = std::min(r.bottom, area.bottom);
        if (right <= left || bottom <= top) return;
        // OpenGL measures from the bottom edge. On a target 600 high, a rectangle from row 0 to
        // 100 starts at 600 - 100 = 500. Targets marked m_targetYDown need no flip.
        gl.Scissor(left, m_targetYDown ? top : int32_t(m_targetHeight) - bottom, right - left, bottom - top);
        gl.Clear(bits);
    };
    if (rectCount == 0) clearRect(area);
    for (uint32_t i = 0; i < rectCount; ++i) clearRect(rects[i]);
    gl.Disable(GL_SCISSOR_TEST);
    // The masks and the scissor test were changed without going through the render states, so
    // their records are dropped and the next draw is told to apply them again.
    ForgetRenderStates({D3DRS_COLORWRITEENABLE, D3DRS_ZWRITEENABLE, D3DRS_STENCILWRITEMASK, D3DRS_SCISSORTESTENABLE});
    state.dirty |= kDirtyRenderStates | kDirtyViewport;
}

void GlBackend::ForgetRenderStates(std::initializer_list<uint32_t> states) {
    for (uint32_t state : states) m_rsValid[state] = false;
}

// Needs a destination of exactly the back buffer's size, with 4 bytes per pixel. OpenGL returns
// the bottom row first, so with 600 rows, output row 0 comes from row 599.
bool GlBackend::ReadBackBuffer(const PixelRect& out) {
    if (!MakeCurrent() || out.width != m_width || out.height != m_height) return false;
    m_pixels.resize(size_t(m_width) * m_height * 4);
    BindDefaultFramebuffer();
    gl.ReadBuffer(GL_BACK);
    gl.ReadPixels(0, 0, GLsizei(m_width), GLsizei(m_height), GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
    RestoreTargetFramebuffer();
    size_t row = size_t(m_width) * 4;
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(out.bits + size_t(y) * out.pitch, &m_pixels[(m_height - 1 - y) * row], row);
    return true;
}

// Reads the back buffer while it still holds the presented frame, and otherwise the copy made by
// Present. Fails when there is neither, which is the case once drawing has begun and
// KeepFrontBuffer was off.
bool GlBackend::ReadFrontBuffer(const PixelRect& out) {
    if (m_frontInBack) return ReadBackBuffer(out);
    if (!MakeCurrent() || !m_frontValid || out.width != m_width || out.height != m_height) return false;
    m_pixels.resize(size_t(m_width) * m_height * 4);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_frontTexture);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
    gl.BindTexture(GL_TEXTURE_2D, m_unitsKnown ? m_units[0].texture : 0);
    m_activeUnit = ~0u;
    size_t row = size_t(m_width) * 4;
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(out.bits + size_t(y) * out.pitch, &m_pixels[(m_height - 1 - y) * row], row);
    return true;
}

bool GlBackend::WriteBackBuffer(const PixelRect& in) {
    if (!MakeCurrent() || in.width != m_width || in.height != m_height) return false;
    m_frontInBack = false;
    m_pixels.resize(size_t(m_width) * m_height * 4);
    size_t row = size_t(m_width) * 4;
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(&m_pixels[(m_height - 1 - y) * row], in.bits + size_t(y) * in.pitch, row);
    // DrawPixels sends its pixels through the fragment stages, so blending, tests, fog and
    // texturing are switched off to let them arrive unchanged.
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_FOG, GL_SCISSOR_TEST})
        gl.Disable(cap);
    for (uint32_t unit = 0; unit < kUnits; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.Disable(GL_TEXTURE_2D);
    }
    gl.ActiveTexture(GL_TEXTURE0);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    BindDefaultFramebuffer();
    // Sets the position in window coordinates, untouched by the matrices in force.
    gl.WindowPos2i(0, 0);
    gl.DrawPixels(GLsizei(m_width), GLsizei(m_height), GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
    RestoreTargetFramebuffer();
    // The calls above changed state behind the records, so these are forgotten and later drawing
    // does not rely on them.
    InvalidateUnits();
    m_lastPretransformed = -1;
    m_rsValid.reset();
    m_appliedLit = m_appliedFog = -1;
    return true;
}

void GlBackend::DestroyTexture(Texture& texture) {
    if (!texture.backendName || !MakeCurrent()) return;
    for (uint32_t level = 0; level < texture.GetLevelCount(); ++level) DestroySurface(*texture.GetLevel(level));
    DeleteTextureName(texture.backendName);
    InvalidateUnits();
}

void GlBackend::DeleteTextureName(uint32_t name) {
    gl.DeleteTextures(1, &name);
    // OpenGL may give a deleted name to a new texture. A unit still recorded with the old name
    // would then seem to have the new texture bound, and the bind would be skipped.
    for (UnitState& unit : m_units)
        if (unit.texture == name) unit.texture = ~0u;
}

// Uploads ahead of the first draw, and does nothing for a texture that is already up to date.
void GlBackend::PreloadTexture(Texture& texture) {
    if (!(texture.dirty || !texture.backendName) || !MakeCurrent()) return;
    UploadTexture(texture);
    // The upload bound the texture to the active unit: the next draw binds its own again.
    InvalidateUnits();
}

// Expects the context to be current and leaves the texture bound to the active unit, which the
// caller must allow for in its unit records.
void GlBackend::UploadTexture(Texture& texture) {
    // A texture filled anew gets a new object: writing into the one the frames still being drawn
    // read would wait until the renderer has finished them all. The old object goes once they
    // are done with it. Render targets keep theirs, which their framebuffers hold.
    if (texture.backendName && !(texture.GetUsage() & D3DUSAGE_RENDERTARGET)) {
        DeleteTextureName(texture.backendName);
        texture.backendName = 0;
    }
    if (!texture.backendName) {
        GLuint name;
        gl.GenTextures(1, &name);
        texture.backendName = name;
        // A new object starts with OpenGL's default filtering and wrapping, so the sampler
        // settings must be applied again.
        texture.samplerApplied = false;
    }
    gl.BindTexture(GL_TEXTURE_2D, texture.backendName);
    GlFormat format = ToGlFormat(texture.GetFormat());
    if (format.internal == 0) {
        // A format OpenGL cannot hold samples as opaque white.
        const uint32_t white = 0xFFFFFFFF;
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        texture.dirty = false;
        return;
    }
    uint32_t levels = texture.GetLevelCount();
    for (uint32_t i = 0; i < levels; ++i) {
        const Surface* level = texture.GetLevel(i);
        if (format.compressed)
            gl.CompressedTexImage2D(GL_TEXTURE_2D, GLint(i), GLenum(format.internal), GLsizei(level->GetWidth()),
                                    GLsizei(level->GetHeight()), 0, GLsizei(level->GetByteSize()), SurfacePixels(*level));
        else
            gl.TexImage2D(GL_TEXTURE_2D, GLint(i), format.internal, GLsizei(level->GetWidth()),
                          GLsizei(level->GetHeight()), 0, format.format, format.type, SurfacePixels(*level));
    }
    // Level numbers start at 0. A 256-pixel texture with 3 levels (256, 128, 64) gets a maximum of
    // 2; without this limit OpenGL would expect the chain down to 1x1 and treat the texture as
    // incomplete under mipmap filtering.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    texture.dirty = false;
}

}  // namespace gfx
