/*
 * Makes Direct3D 9 textures from images, height maps or plain sizes and gives the CPU access to
 * their pixels. Loaded images, bump maps and normal maps are created in the managed pool without a
 * backup; blank textures and render targets go to the default pool and get a system-memory copy in
 * m_backup. Lock hands out that copy when there is one, so a change shows only after Unlock and
 * then UpdateFromBackup. m_textureAhead marks the opposite case, a device texture newer than its
 * backup, and m_revision counts pixel changes for callers.
 */
#include "engine/render/Texture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/core/PackFile.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/BmpWriter.h"
#include "platform/d3dx/TextureFunctions.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

using namespace gfx;

namespace {

// Keeps the low 32 bits of the address to fit the %08X of the log lines, so in a 64-bit process it
// is no unique key.
uint32_t ObjectId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

// The DXT formats are not listed, because LoadImage decides their alpha through IsCompressedImage.
bool IsAlphaFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8:
        case D3DFMT_A8R3G3B2: case D3DFMT_A2B10G10R10: case D3DFMT_A2R10G10B10: case D3DFMT_A16B16G16R16:
        case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_A4L4: case D3DFMT_A2W10V10U10:
            return true;
        default:
            return false;
    }
}

bool IsCompressedImage(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

bool Is32Bit(uint32_t format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }
// X4R4G4B4 is not in the list: SaveBitmap refuses it, and Fill tests for it separately.
bool Is16Bit(uint32_t format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_A4R4G4B4;
}

void LogCreateError(HRESULT hr) {
    DebugPrint("エラー : テクスチャ生成に失敗 [%s]\n", CY3DVisualContext::GetD3DErrorText(hr));
}

}  // namespace

CTexture::CTexture(CY3DVisualContext* context) : m_context(context) {}

CTexture::~CTexture() { ReleaseSurfaces(); }

// The log lines come before the base call, so that m_name and the count are not read after the
// reference has been given up. The count shown is the one after this release.
int32_t CTexture::Release() {
    DebugPrint("        ● ReleaseTexture / ID [0x%08X] (%s) (%d)", ObjectId(this), m_name, GetRefCount() - 1);
    if (GetRefCount() == 1)
        DebugPrint("          ● ReleaseTextureObject / ID [0x%08X] (%s)", ObjectId(this), m_name);
    return CRefObject::Release();
}

// Clearing the pointers keeps a second call, such as the destructor's after FitToVideoMemory, from
// releasing the same object twice.
void CTexture::ReleaseSurfaces() {
    if (m_texture) m_texture->Release();
    if (m_backup) m_backup->Release();
    m_texture = m_backup = nullptr;
}

// A null name is accepted and stored as an empty one. snprintf returns the length it wanted to
// write, so a name of 259 bytes fits with its terminator and one of 260 is cut off and reported as
// a failure.
bool CTexture::SetName(const char* name) {
    m_name[0] = '\0';
    if (!name) return true;
    int n = std::snprintf(m_name, kNameSize, "%s", name);
    return n >= 0 && size_t(n) < kNameSize;
}

bool CTexture::SetPackName(const CPackFile* pack, const char* entryName) {
    int n = std::snprintf(m_name, kNameSize, "%s\\%s", pack->GetName(), entryName ? entryName : "");
    return n >= 0 && size_t(n) < kNameSize;
}

// The texture may be used; texel coordinates scale by the image size.
void CTexture::MarkCreated() {
    // The sizes must be set and above zero by now, since they are divisors. The image size is
    // used, not m_width: a blank texture asked for at 1024 and halved to 512 keeps 1/1024, so
    // coordinates counted in requested pixels still span 0 to 1.
    m_created = true;
    m_invWidth = 1.0f / float(m_imageWidth);
    m_invHeight = 1.0f / float(m_imageHeight);
}

void CTexture::TakeImageSize(int32_t width, int32_t height) {
    m_width = m_imageWidth = width;
    m_height = m_imageHeight = height;
}

// Steps 3 to 7 of loading, from the image description onwards.
bool CTexture::LoadImage(const void* data, uint32_t size, const char* fileName) {
    d3dx::D3DXIMAGE_INFO info;
    HRESULT hr = data ? d3dx::D3DXGetImageInfoFromFileInMemory(data, size, &info)
                      : d3dx::D3DXGetImageInfoFromFileA(fileName, &info);
    if (FAILED(hr)) {
        DebugPrint("エラー : ファイルが見つかりません\n");
        return false;
    }
    m_compressed = IsCompressedImage(info.Format);
    // DXT1 is treated as opaque, the other DXT formats as having alpha. A DXT5 file therefore gets
    // the context's compressed alpha format and a DXT1 file its compressed normal format; the
    // file's own format is not taken over.
    m_alpha = (m_compressed && info.Format != D3DFMT_DXT1) || IsAlphaFormat(info.Format);
    TakeImageSize(int32_t(info.Width), int32_t(info.Height));
    m_format = m_alpha ? m_context->GetAlphaTextureFormat(m_compressed) : m_context->GetNormalTextureFormat(m_compressed);
    Device* device = m_context->GetDevice();
    // Both branches ask for a full mip chain in the managed pool. Direct3D restores managed
    // textures after a device reset, which is why no backup is created here.
    if (data)
        hr = d3dx::D3DXCreateTextureFromFileInMemoryEx(device, data, size, info.Width, info.Height, d3dx::D3DX_DEFAULT,
                                                       0, m_format, D3DPOOL_MANAGED, d3dx::D3DX_FILTER_LINEAR,
                                                       d3dx::D3DX_DEFAULT, 0, nullptr, nullptr, &m_texture);
    else
        hr = d3dx::D3DXCreateTextureFromFileExA(device, fileName, info.Width, info.Height, d3dx::D3DX_DEFAULT, 0,
                                                m_format, D3DPOOL_MANAGED, d3dx::D3DX_FILTER_LINEAR,
                                                d3dx::D3DX_DEFAULT, 0, nullptr, nullptr, &m_texture);
    if (FAILED(hr)) {
        m_texture = nullptr;
        LogCreateError(hr);
        return false;
    }
    MarkCreated();
    return true;
}

bool CTexture::LoadFromFile(const char* fileName, bool, bool unique) {
    m_unique = unique;
    if (!fileName || !SetName(fileName)) return false;
    return LoadImage(nullptr, 0, fileName);
}

bool CTexture::LoadFromPack(CPackFile* pack, const char* entryName, bool, bool unique) {
    m_unique = unique;
    if (!pack || !entryName || !SetPackName(pack, entryName)) return false;
    char* data = nullptr;
    unsigned size = 0;
    if (!pack->Read(entryName, &data, &size)) {
        DebugPrint("エラー : ファイルが見つかりません\n");
        return false;
    }
    // Takes over the array Read returned, so it is freed on each path after D3DX has decoded it.
    // An empty entry is refused before LoadImage.
    std::unique_ptr<char[]> buffer(data);
    return size > 0 ? LoadImage(buffer.get(), size, nullptr) : (DebugPrint("エラー : ファイルが見つかりません\n"), false);
}

// Common start of the blank textures. Sizes of zero or less are refused here because MarkCreated
// divides by them and the device call casts them to unsigned.
bool CTexture::StartBlank(const char* name, int32_t width, int32_t height, bool unique) {
    m_unique = unique;
    if (!SetName(name) || width <= 0 || height <= 0) return false;
    TakeImageSize(width, height);
    return true;
}

// Default-pool textures are lost on a device reset, so the contents have to come from m_backup in
// Restore. m_texture is nulled on failure so that later release calls skip it.
bool CTexture::CreateDeviceTexture(D3DFORMAT format, uint32_t usage) {
    HRESULT hr = d3dx::D3DXCreateTexture(m_context->GetDevice(), uint32_t(m_width), uint32_t(m_height), 1, usage,
                                         format, D3DPOOL_DEFAULT, &m_texture);
    if (FAILED(hr)) {
        m_texture = nullptr;
        LogCreateError(hr);
        return false;
    }
    return true;
}

// Halves the texture until the estimate of its memory is below the free video memory.
bool CTexture::FitToVideoMemory(D3DFORMAT format) {
    for (;;) {
        double bytes = Is32Bit(format) ? 4.0 : Is16Bit(format) ? 2.0 : 0.0;
        // The factor 1.1 adds a tenth as reserve. A 1024x1024 texture of 32 bits gives 4613734
        // bytes: 4 MB free (4194304) is too little, 5 MB is enough. Formats that are neither 32
        // nor 16 bits wide count as 0 and pass as soon as 1 MB is free.
        uint64_t estimate = uint64_t(double(m_width) * m_height * bytes * 1.1);
        if (estimate < uint64_t(m_context->GetFreeVideoMemoryMB()) << 20) return true;
        // The too large texture goes first, so its memory is free again for the smaller one. Only
        // m_width and m_height shrink; the image size stays as requested.
        ReleaseSurfaces();
        m_width >>= 1;
        m_height >>= 1;
        // Integer halving ends at 0 for the shorter side, which bounds the loop: 256x4 fails after
        // the third halving.
        if (m_width == 0 || m_height == 0) {
            DebugPrint("エラー : ビデオメモリが足りないようです\n");
            return false;
        }
        if (!CreateDeviceTexture(format, 0)) return false;
    }
}

bool CTexture::FinishBlank(bool withBackup) {
    D3DSURFACE_DESC desc;
    // D3DXCreateTexture may adjust size and format to what the device supports, so the real values
    // are read back. This has to precede CreateBackup, which builds its copy from these three
    // members.
    m_texture->GetLevelDesc(0, &desc);
    m_width = int32_t(desc.Width);
    m_height = int32_t(desc.Height);
    m_format = desc.Format;
    if (withBackup && !CreateBackup()) {
        DebugPrint("エラー : バックアップ用テクスチャの生成に失敗\n");
        return false;
    }
    MarkCreated();
    DebugPrint("[%s] / [%dx%d] / %u KByteUse / Complete! [Free VideoMemory (%dMB)]\n",
               CY3DVisualContext::GetFormatName(m_format), m_width, m_height, GetMemorySize() / 1024,
               int(m_context->GetFreeVideoMemoryMB()));
    return true;
}

bool CTexture::CreateBlank(const char* name, int32_t width, int32_t height, bool alpha, bool compressed,
                           bool unique) {
    if (!StartBlank(name, width, height, unique)) return false;
    m_alpha = alpha;
    m_compressed = compressed;
    D3DFORMAT format = alpha ? m_context->GetAlphaTextureFormat(compressed) : m_context->GetNormalTextureFormat(compressed);
    // The steps depend on each other from left to right: fitting may replace the texture, and the
    // backup must match the final one. The other blank variants do not shrink to fit.
    return CreateDeviceTexture(format, 0) && FitToVideoMemory(format) && FinishBlank(true);
}

bool CTexture::CreateBlankBumpMap(const char* name, int32_t width, int32_t height, bool unique) {
    return StartBlank(name, width, height, unique) && CreateDeviceTexture(m_context->GetBumpTextureFormat(), 0) &&
           FinishBlank(true);
}

bool CTexture::CreateBlankARGB(const char* name, int32_t width, int32_t height, bool unique) {
    return StartBlank(name, width, height, unique) && CreateDeviceTexture(D3DFMT_A8R8G8B8, 0) && FinishBlank(true);
}

bool CTexture::CreateBlankScreenFormat(const char* name, int32_t width, int32_t height, bool unique) {
    return StartBlank(name, width, height, unique) && CreateDeviceTexture(m_context->GetBackBufferFormat(), 0) &&
           FinishBlank(true);
}

bool CTexture::CreateRenderTargetTexture(const char* name, int32_t width, int32_t height, bool alpha, bool unique) {
    if (!StartBlank(name, width, height, unique)) return false;
    D3DFORMAT format = alpha ? D3DFMT_A8R8G8B8 : m_context->GetBackBufferFormat();
    if (!CreateDeviceTexture(format, D3DUSAGE_RENDERTARGET)) return false;
    // Set only once the texture exists. Restore reads it to recreate the texture with the same
    // usage, and SetAsRenderTarget refuses textures without it.
    m_renderTarget = true;
    return FinishBlank(true);
}

// Size and format equal the texture's, as UpdateTexture needs them to match. An older backup is
// released first, so calling this again replaces it. The pixels are not copied over here.
bool CTexture::CreateBackup() {
    if (m_backup) m_backup->Release();
    m_backup = nullptr;
    if (!m_texture) return false;
    HRESULT hr = m_context->GetDevice()->CreateTexture(uint32_t(m_width), uint32_t(m_height), 1, 0, m_format,
                                                       D3DPOOL_SYSTEMMEM, &m_backup);
    if (FAILED(hr)) m_backup = nullptr;
    return SUCCEEDED(hr);
}

// Steps 1 and 2 of the bump and normal maps: the height image in a one-level A8R8G8B8
// system-memory texture.
bool CTexture::LoadHeightImage(const char* fileName, Texture** source) {
    d3dx::D3DXIMAGE_INFO info;
    if (!fileName || !SetName(fileName) || FAILED(d3dx::D3DXGetImageInfoFromFileA(fileName, &info))) {
        DebugPrint("エラー : ファイルが見つかりません\n");
        return false;
    }
    TakeImageSize(int32_t(info.Width), int32_t(info.Height));
    // One level, no filtering and a fixed 32-bit format keep the heights as they are in the file
    // and let WriteBumpPixels step 4 bytes per pixel. The caller owns the returned texture and
    // must release it.
    HRESULT hr = d3dx::D3DXCreateTextureFromFileExA(m_context->GetDevice(), fileName, info.Width, info.Height, 1, 0,
                                                    D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, d3dx::D3DX_FILTER_NONE,
                                                    d3dx::D3DX_FILTER_NONE, 0, nullptr, nullptr, source);
    if (FAILED(hr)) {
        LogCreateError(hr);
        return false;
    }
    MarkCreated();
    return true;
}

// Turns heights into slopes: each pixel stores the difference of its left and right neighbours and
// of its upper and lower ones. Both textures must have the image size. If the second lock fails,
// the first is undone before leaving.
void CTexture::WriteBumpPixels(Texture* source, Texture* bump) const {
    D3DLOCKED_RECT from, to;
    if (FAILED(source->LockRect(0, &from, nullptr, D3DLOCK_READONLY))) return;
    if (FAILED(bump->LockRect(0, &to, nullptr, 0))) {
        source->UnlockRect(0);
        return;
    }
    int32_t w = m_imageWidth, h = m_imageHeight;
    auto height = [&](int32_t x, int32_t y) {
        // Adding the size before the modulo wraps the edges, so the map tiles: x = -1 reads column
        // w - 1 and x = w reads column 0.
        x = (x + w) % w;
        y = (y + h) % h;
        // Byte 0 of an A8R8G8B8 pixel in memory is blue; the other channels do not count as
        // height.
        return int32_t(static_cast<const uint8_t*>(from.pBits)[size_t(y) * from.Pitch + size_t(x) * 4]);
    };
    D3DFORMAT format = bump->GetFormat();
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(to.pBits) + size_t(y) * to.Pitch;
        for (int32_t x = 0; x < w; ++x) {
            // The byte is read by the device as a signed value. Left 100 and right 120 give -20,
            // stored as 236.
            uint8_t du = uint8_t(height(x - 1, y) - height(x + 1, y));
            uint8_t dv = uint8_t(height(x, y - 1) - height(x, y + 1));
            uint8_t l = height(x, y) <= 1 ? 127 : 63;
            if (format == D3DFMT_V8U8) {
                row[x * 2] = du;
                row[x * 2 + 1] = dv;
            } else if (format == D3DFMT_L6V5U5) {
                // Keeps the top bits of each value: du in bits 0 to 4, dv in 5 to 9, luminance in
                // 10 to 15. A du of 236 becomes 29, which is -3 in five signed bits; a luminance
                // of 127 becomes 31 and 63 becomes 15.
                uint16_t v = uint16_t(((du >> 3) & 0x1F) | ((dv >> 3) & 0x1F) << 5 | (l >> 2) << 10);
                row[x * 2] = uint8_t(v);
                row[x * 2 + 1] = uint8_t(v >> 8);
            } else if (format == D3DFMT_X8L8V8U8) {
                row[x * 4] = du;
                row[x * 4 + 1] = dv;
                row[x * 4 + 2] = l;
                row[x * 4 + 3] = 0;
            }
        }
    }
    bump->UnlockRect(0);
    source->UnlockRect(0);
}

bool CTexture::CreateBumpMap(const char* fileName, bool unique) {
    m_unique = unique;
    Texture* source = nullptr;
    if (!LoadHeightImage(fileName, &source)) return false;
    HRESULT hr = d3dx::D3DXCreateTexture(m_context->GetDevice(), uint32_t(m_imageWidth), uint32_t(m_imageHeight), 1, 0,
                                         m_context->GetBumpTextureFormat(), D3DPOOL_MANAGED, &m_texture);
    if (FAILED(hr)) {
        m_texture = nullptr;
        source->Release();
        LogCreateError(hr);
        return false;
    }
    // The format is asked from the texture, as D3DX may have replaced the requested one, and
    // WriteBumpPixels chooses its layout by it.
    m_format = m_texture->GetFormat();
    WriteBumpPixels(source, m_texture);
    source->Release();
    return true;
}

bool CTexture::CreateNormalMap(const char* fileName, bool unique) {
    m_unique = unique;
    Texture* source = nullptr;
    if (!LoadHeightImage(fileName, &source)) return false;
    HRESULT hr = d3dx::D3DXCreateTexture(m_context->GetDevice(), uint32_t(m_imageWidth), uint32_t(m_imageHeight), 1, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture);
    if (SUCCEEDED(hr)) hr = d3dx::D3DXComputeNormalMap(m_texture, source, nullptr, 0, d3dx::D3DX_CHANNEL_RED, 1.0f);
    // The height image is needed only for the computation, so it is released before the result is
    // checked and both outcomes are covered.
    source->Release();
    if (FAILED(hr)) {
        if (m_texture) m_texture->Release();
        m_texture = nullptr;
        // LoadHeightImage has already marked the texture as created, so a later failure has to
        // take that back, or Lock would accept it.
        m_created = false;
        LogCreateError(hr);
        return false;
    }
    m_format = D3DFMT_A8R8G8B8;
    return true;
}

void CTexture::Restore() {
    ++m_revision;
    // Has to run while the old texture still exists, because its pixels are the source of the
    // copy.
    CatchUpBackup();
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    HRESULT hr = d3dx::D3DXCreateTexture(m_context->GetDevice(), uint32_t(m_width), uint32_t(m_height), 1,
                                         m_renderTarget ? D3DUSAGE_RENDERTARGET : 0, m_format, D3DPOOL_DEFAULT,
                                         &m_texture);
    if (FAILED(hr)) {
        m_texture = nullptr;
        // With both flags off, Lock, Fill, SaveBitmap and SetAsRenderTarget refuse the object from
        // now on.
        m_created = false;
        m_renderTarget = false;
        DebugPrint("テクスチャの復帰に失敗 [%s]\n", CY3DVisualContext::GetD3DErrorText(hr));
        return;
    }
    // Other textures get their pixels back from the backup. A render target is not refilled and
    // has to be drawn again.
    if (!m_renderTarget) UpdateFromBackup();
}

bool CTexture::SetAsRenderTarget() {
    if (!m_renderTarget || !m_texture) return false;
    Surface* level = nullptr;
    HRESULT hr = m_texture->GetSurfaceLevel(0, &level);
    if (SUCCEEDED(hr)) {
        hr = m_context->GetDevice()->SetRenderTarget(0, level);
        // GetSurfaceLevel added a reference. The device keeps its own on the current target, so
        // this one can go at once.
        level->Release();
    }
    if (FAILED(hr)) {
        DebugPrint("  エラー : レンダリングターゲットに設定できませんでした [%s]\n", CY3DVisualContext::GetD3DErrorText(hr));
        return false;
    }
    // Drawing follows after this call and is not seen here, so the backup counts as outdated from
    // now on.
    m_textureAhead = true;
    ++m_revision;
    return true;
}

bool CTexture::Lock(void** bits, int32_t* pitch) {
    if (!m_created || !bits || !pitch) return m_locked;
    // The backup must be up to date before it is handed out, otherwise the caller would edit old
    // pixels and the next update would overwrite what the device drew.
    if (!m_locked) CatchUpBackup();
    Texture* target = m_backup ? m_backup : m_texture;
    D3DLOCKED_RECT locked{};
    m_locked = target && !m_locked && SUCCEEDED(target->LockRect(0, &locked, nullptr, 0));
    // bits and pitch are written only on success, so callers have to check the result before using
    // them.
    if (m_locked) {
        m_lockedTexture = target;
        *bits = locked.pBits;
        *pitch = locked.Pitch;
    }
    return m_locked;
}

// Does not upload anything: with a backup, the caller still has to call UpdateFromBackup.
// m_lockedTexture remembers which of the two textures was locked.
void CTexture::Unlock() {
    if (!m_locked) return;
    ++m_revision;
    m_lockedTexture->UnlockRect(0);
    m_lockedTexture = nullptr;
    m_locked = false;
}

void CTexture::UpdateFromBackup() {
    if (!m_texture || !m_backup) return;
    ++m_revision;
    CatchUpBackup();
    // UpdateTexture copies only the regions marked dirty, so the whole level is marked to get a
    // full copy.
    m_backup->AddDirtyRect(nullptr);
    m_texture->AddDirtyRect(nullptr);
    HRESULT hr = m_context->GetDevice()->UpdateTexture(m_backup, m_texture);
    if (FAILED(hr)) DebugPrint("テクスチャの更新に失敗 [%s]\n", CY3DVisualContext::GetD3DErrorText(hr));
}

// Copies the texture's level 0 into the backup when the device wrote into the texture since:
// whatever reads or refills from the backup then sees what the texture shows.
void CTexture::CatchUpBackup() {
    // Leaving early keeps the flag set, so the copy is still due once both textures exist.
    if (!m_textureAhead || !m_texture || !m_backup) return;
    m_textureAhead = false;
    HRESULT hr = m_context->GetDevice()->UpdateSurface(m_texture->GetLevel(0), nullptr, m_backup->GetLevel(0), nullptr);
    if (FAILED(hr)) DebugPrint("テクスチャの更新に失敗 [%s]\n", CY3DVisualContext::GetD3DErrorText(hr));
}

uint32_t CTexture::GetMemorySize() const {
    // Counts twice the pixel size, which matches a texture plus its backup: 256x256 at 32 bits
    // gives 65536 * 8 = 524288 bytes, logged as 512 KByte. Formats outside both groups count 2
    // bytes per pixel.
    uint32_t perPixel = Is32Bit(m_format) ? 8 : Is16Bit(m_format) ? 4 : 2;
    return uint32_t(m_width) * uint32_t(m_height) * perPixel;
}

void CTexture::Fill(uint32_t colour) {
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!m_created || !Lock(&bits, &pitch)) return;
    uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // Pitch times rows covers the padding at the row ends too. FormatRows supplies the number of
    // rows in memory for the format.
    size_t bytes = size_t(pitch) * FormatRows(m_format, uint32_t(m_height));
    // A grey level is one repeated byte. In the 16-bit formats that byte is the right pixel
    // only for black and white; other grey levels are packed there like any other colour.
    const bool sixteen = Is16Bit(m_format) || m_format == D3DFMT_X4R4G4B4;
    // For example, grey 0x80 repeated in R5G6B5 would be 0x8080, which is red 16, green 4 and blue
    // 0; packing gives 0x8410 instead.
    if (r == g && g == b && (!sixteen || r == 0 || r == 0xFF)) {
        std::memset(bits, int(r), bytes);
    } else {
        uint32_t word = 0;
        switch (m_format) {
            case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: word = colour | 0xFF000000u; break;
            case D3DFMT_R5G6B5: word = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3); break;
            case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: word = 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); break;
            case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: word = 0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4); break;
            default: break;
        }
        // A 16-bit pixel is doubled to fill four bytes: pure red in R5G6B5 is 0xF800 and becomes
        // 0xF800F800. The 32-bit words have their alpha bits set, so they are above the limit and
        // stay as they are.
        if (word <= 0xFFFF) word |= word << 16;
        uint8_t* p = static_cast<uint8_t*>(bits);
        for (size_t i = 0; i + 4 <= bytes; i += 4) std::memcpy(p + i, &word, 4);
    }
    Unlock();
    // Comes after Unlock, since the backup must not be locked while the device reads it.
    UpdateFromBackup();
}

bool CTexture::SaveBitmap(const char* fileName) {
    void* bits = nullptr;
    int32_t pitch = 0;
    // The format is tested before Lock, so a refused format leaves no lock behind.
    if (!m_created || !fileName || !(Is32Bit(m_format) || Is16Bit(m_format)) || !Lock(&bits, &pitch)) return false;
    std::vector<uint8_t> bgr(size_t(m_width) * m_height * 3);
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t(y) * pitch;
        uint8_t* out = bgr.data() + size_t(y) * m_width * 3;
        for (int32_t x = 0; x < m_width; ++x, out += 3) {
            if (Is32Bit(m_format)) {
                // The first three bytes of a 32-bit pixel are already blue, green and red, the
                // order of the output.
                std::memcpy(out, row + x * 4, 3);
                continue;
            }
            uint32_t v = row[x * 2] | row[x * 2 + 1] << 8;
            switch (m_format) {
                case D3DFMT_R5G6B5:
                    // Scales each field so that its maximum becomes 255: a 5-bit 31 gives 255 and
                    // 16 gives 131. A plain shift would leave white at 248.
                    out[0] = uint8_t((v & 0x1F) * 255 / 31), out[1] = uint8_t((v >> 5 & 0x3F) * 255 / 63),
                    out[2] = uint8_t((v >> 11 & 0x1F) * 255 / 31);
                    break;
                case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
                    out[0] = uint8_t((v & 0x1F) * 255 / 31), out[1] = uint8_t((v >> 5 & 0x1F) * 255 / 31),
                    out[2] = uint8_t((v >> 10 & 0x1F) * 255 / 31);
                    break;
                case D3DFMT_A4R4G4B4:
                    out[0] = uint8_t((v & 0xF) * 255 / 15), out[1] = uint8_t((v >> 4 & 0xF) * 255 / 15),
                    out[2] = uint8_t((v >> 8 & 0xF) * 255 / 15);
                    break;
                default:
                    break;
            }
        }
    }
    // The pixels are in bgr by now, so the lock does not last through the file write.
    Unlock();
    // A file that cannot be written is a failure.
    return d3dx::SaveBmp24(fileName, uint32_t(m_width), uint32_t(m_height), bgr.data());
}
