// CTexture: rectangle copies between the texture and surfaces, and screen quads.
#include <cstring>

#include "engine/core/MathTable.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

using namespace gfx;

// The field order has to follow kQuadFVF: transformed position with rhw, then diffuse colour, then
// one texture coordinate pair. DrawFan passes the size of this struct as the vertex stride.
struct CTexture::QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(float) * 6 + 4 == 28);

namespace {

constexpr uint32_t kQuadFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

char g_errorText[256];

// Every message shares one static buffer, so a returned pointer stays valid but its text is
// replaced by the next call.
const char* Report(const char* text) {
    std::snprintf(g_errorText, sizeof(g_errorText), "%s", text);
    return g_errorText;
}

bool LockSurface(Surface* surface, D3DLOCKED_RECT* locked) { return SUCCEEDED(surface->LockRect(locked, nullptr, 0)); }

}  // namespace

// Writes the surface into level 0 of the backup and then calls UpdateFromBackup, which every exit
// does. Returns null on success, otherwise a message in the shared buffer that the caller must not
// free.
const char* CTexture::CopyFromSurface(Surface* surface) {
    CatchUpBackup();
    if (!m_backup || !surface) {
        const char* text = !m_backup ? Report("テクスチャが不正です") : Report("サーフェイスが不正です");
        UpdateFromBackup();
        return text;
    }
    Surface* dest = m_backup->GetLevel(0);
    const char* result = nullptr;
    // With equal sizes no scaling is needed, so the device copy is tried first. If it fails, its
    // error text is kept for now and the pixel loop below gets a try.
    if (m_width == m_imageWidth && m_height == m_imageHeight) {
        HRESULT hr = m_context->GetDevice()->UpdateSurface(surface, nullptr, dest, nullptr);
        if (SUCCEEDED(hr)) {
            UpdateFromBackup();
            return nullptr;
        }
        result = Report(CY3DVisualContext::GetD3DErrorText(hr));
    }
    D3DLOCKED_RECT to, from;
    if (!LockSurface(dest, &to)) {
        UpdateFromBackup();
        return Report("テクスチャサーフェイスのロックに失敗");
    }
    // The destination is already locked here, so this failure does not return early: it has to
    // reach the unlock below.
    if (!LockSurface(surface, &from)) {
        result = Report("サーフェイスのロックに失敗");
    } else {
        // Nearest neighbour in 16.16 steps; the surface is taken to be in the texture's layout,
        // and only pixels inside both are touched. A surface whose pixels are narrower than the
        // texture's is not read (its rows would be read past), and the update's error stands.
        uint32_t bytes = (m_format == D3DFMT_A8R8G8B8 || m_format == D3DFMT_X8R8G8B8) ? 4
                         : (m_format == D3DFMT_R5G6B5 || m_format == D3DFMT_X1R5G5B5 || m_format == D3DFMT_A1R5G5B5 ||
                            m_format == D3DFMT_A4R4G4B4)
                             ? 2
                             : 0;
        if (bytes && GetFormatInfo(surface->GetFormat()).bytesPerPixel < bytes)
            bytes = 0;
        else
            result = nullptr;
        // Source pixels per texture pixel, in 16.16 fixed point. An image 100 wide in a texture
        // 128 wide gives a step of 51200; the last column, 127, gives 6502400 >> 16 = 99, the
        // image's last pixel. The 64-bit type keeps the products from overflowing.
        uint64_t stepX = uint64_t(m_imageWidth) * 65536 / uint32_t(m_width);
        uint64_t stepY = uint64_t(m_imageHeight) * 65536 / uint32_t(m_height);
        for (int32_t y = 0; bytes && y < m_height; ++y) {
            uint64_t sy = (uint64_t(y) * stepY) >> 16;
            // The source row never decreases as y grows, so the first one outside the surface ends
            // the loop. The column test below works the same way.
            if (sy >= surface->GetHeight()) break;
            for (int32_t x = 0; x < m_width; ++x) {
                uint64_t sx = (uint64_t(x) * stepX) >> 16;
                if (sx >= surface->GetWidth()) break;
                // Rows are found through each surface's own pitch, since a row may be longer than
                // its pixels need.
                std::memcpy(static_cast<uint8_t*>(to.pBits) + size_t(y) * to.Pitch + size_t(x) * bytes,
                            static_cast<const uint8_t*>(from.pBits) + size_t(sy) * from.Pitch + size_t(sx) * bytes, bytes);
            }
        }
        surface->UnlockRect();
    }
    dest->UnlockRect();
    UpdateFromBackup();
    return result;
}

// The rectangle clipping of the copies, then the device's surface update.
void CTexture::CopyRect(Surface* from, Surface* to, int32_t destWidth, int32_t destHeight, int32_t x, int32_t y,
                        int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // With a surface missing nothing changes; otherwise the revision rises before the copy,
    // whatever the device then answers.
    if (!from || !to) return;
    ++m_revision;
    // Clips against the destination alone. With a destination 256 wide, x 200 and source columns 0
    // to 100, right becomes 0 + 256 - 200 = 56.
    if (x + right - left > destWidth) right = left + destWidth - x;
    if (y + bottom - top > destHeight) bottom = top + destHeight - y;
    // A negative position drops the source columns that would land outside: x -10 with left 0
    // becomes x 0 with left 10. The difference left - x stays the same, so the right edge computed
    // above still holds.
    if (x < 0) left -= x, x = 0;
    if (y < 0) top -= y, y = 0;
    RECT rect{left, top, right, bottom};
    POINT point{x, y};
    // The device refuses rectangles outside either surface.
    m_context->GetDevice()->UpdateSurface(from, &rect, to, &point);
}

// The texture is the source here, so m_textureAhead is left alone. The target obtained from the
// device carries a reference that must be released after the copy.
void CTexture::CopyToRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!m_created || !m_texture) return;
    Surface* target = nullptr;
    if (FAILED(m_context->GetDevice()->GetRenderTarget(0, &target))) return;
    CopyRect(m_texture->GetLevel(0), target, int32_t(target->GetWidth()), int32_t(target->GetHeight()), x, y, left,
             top, right, bottom);
    target->Release();
}

void CTexture::CopyFromRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!m_created || !m_texture) return;
    Surface* target = nullptr;
    if (FAILED(m_context->GetDevice()->GetRenderTarget(0, &target))) return;
    CopyRect(target, m_texture->GetLevel(0), m_width, m_height, x, y, left, top, right, bottom);
    target->Release();
    // The pixels went into the device texture and not into the backup; the flag records that the
    // two differ.
    m_textureAhead = true;
}

void CTexture::CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!m_created || !m_texture) return;
    Surface* back = nullptr;
    // Both the result and the pointer are checked before the surface is used.
    if (!m_context->GetBackBuffer(&back) || !back) return;
    CopyRect(back, m_texture->GetLevel(0), m_width, m_height, x, y, left, top, right, bottom);
    back->Release();
    m_textureAhead = true;
}

void CTexture::CopyFromOffscreenSurface(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom, CSurface* surface) {
    if (!m_created || !m_backup || !surface || !surface->GetD3DSurface()) return;
    // The copy covers just a part of the backup, so the catch-up has to come before it, not after,
    // or it could not serve the pixels around the rectangle.
    CatchUpBackup();
    CopyRect(surface->GetD3DSurface(), m_backup->GetLevel(0), m_width, m_height, x, y, left, top, right, bottom);
}

// Completes four vertices whose x and y the caller has already set. They must run top left, top
// right, bottom right, bottom left, because the texture coordinates are assigned by index in that
// order.
void CTexture::FillQuad(QuadVertex* v, float layer, const RECT* source, uint32_t colour) const {
    TextureMgr* manager = m_context->GetTextureMgr();
    float uvBias = manager->GetUVBias(), pixelBias = manager->GetPixelBias();
    // Layers map to depth in steps of 1/65536, so layer 32768 gets z 0.5.
    float z = layer * (1.0f / 65536.0f);
    // Without a source rectangle the whole image is used, measured by the image size and not the
    // texture size.
    RECT s = source ? *source : RECT{0, 0, m_imageWidth, m_imageHeight};
    // A positive bias moves all four edges inwards. With no bias and an m_invWidth of 1/256, a
    // left edge of 64 gives u 0.25.
    float uLeft = (float(s.left) + uvBias) * m_invWidth, vTop = (float(s.top) + uvBias) * m_invHeight;
    float uRight = (float(s.right) - uvBias) * m_invWidth, vBottom = (float(s.bottom) - uvBias) * m_invHeight;
    const float uv[4][2] = {{uLeft, vTop}, {uRight, vTop}, {uRight, vBottom}, {uLeft, vBottom}};
    for (int i = 0; i < 4; ++i) {
        // Added to the positions already there, so this method must run once per set of vertices.
        // The manager's default of -0.5 lines texels up with pixel centres in Direct3D 9.
        v[i].x += pixelBias;
        v[i].y += pixelBias;
        v[i].z = z;
        v[i].rhw = 1.0f;
        v[i].colour = colour;
        v[i].u = uv[i][0];
        v[i].v = uv[i][1];
    }
}

// Draws the four vertices as a fan of two triangles, 0-1-2 and 0-2-3, which share the first
// corner.
void CTexture::DrawFan(const QuadVertex* v, uint32_t blendType) {
    Device* device = m_context->GetDevice();
    m_context->SetTexture(0, this);
    // The vertices are already in screen space, so the vertex shader is unbound and the fixed
    // vertex format is used.
    device->SetVertexShader(nullptr);
    device->SetFVF(kQuadFVF);
    // Type 3 is not passed on as a blend mode: it draws with mode 2 between Begin2D and End2D,
    // which must stay paired around the draw call.
    if (blendType == 3) {
        m_context->Begin2D(3);
        m_context->SetBlendMode(2);
    } else {
        m_context->SetBlendMode(blendType);
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(QuadVertex));
    m_context->AddTriangleCount(2);
    if (blendType == 3) m_context->End2D();
}

void CTexture::DrawQuad(const RECT* dest, float layer, const RECT* source, uint32_t colour, uint32_t blendType) {
    if (!m_created || !dest) return;
    QuadVertex v[4] = {};
    const float corners[4][2] = {{float(dest->left), float(dest->top)}, {float(dest->right), float(dest->top)},
                                 {float(dest->right), float(dest->bottom)}, {float(dest->left), float(dest->bottom)}};
    for (int i = 0; i < 4; ++i) v[i].x = corners[i][0], v[i].y = corners[i][1];
    FillQuad(v, layer, source, colour);
    DrawFan(v, blendType);
}

// Turns the corners about the centre of the rectangle. Each corner keeps its texture coordinates,
// so the image turns with the quad.
void CTexture::DrawQuadRotated(const RECT* dest, float layer, const RECT* source, int32_t angle, uint32_t colour,
                               uint32_t blendType) {
    if (!m_created || !dest) return;
    float cx = float(dest->left + dest->right) * 0.5f, cy = float(dest->top + dest->bottom) * 0.5f;
    float s = GetSin(angle), c = GetCos(angle);
    const float corners[4][2] = {{float(dest->left), float(dest->top)}, {float(dest->right), float(dest->top)},
                                 {float(dest->right), float(dest->bottom)}, {float(dest->left), float(dest->bottom)}};
    QuadVertex v[4] = {};
    for (int i = 0; i < 4; ++i) {
        float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
        // For a quarter turn, sine 1 and cosine 0, an offset of (10, 0) becomes (0, 10), which is
        // clockwise on screen because y grows downwards.
        v[i].x = dx * c - dy * s + cx;
        v[i].y = dx * s + dy * c + cy;
    }
    // Called after the rotation so that the pixel bias stays a plain screen offset and is not
    // turned with the corners.
    FillQuad(v, layer, source, colour);
    DrawFan(v, blendType);
}

// Takes four points in the order top left, top right, bottom right, bottom left of the image. They
// need not form a rectangle.
void CTexture::DrawQuadCorners(const POINT* corners, float layer, const RECT* source, uint32_t colour,
                               uint32_t blendType) {
    if (!m_created || !corners) return;
    QuadVertex v[4] = {};
    for (int i = 0; i < 4; ++i) v[i].x = float(corners[i].x), v[i].y = float(corners[i].y);
    FillQuad(v, layer, source, colour);
    DrawFan(v, blendType);
}
