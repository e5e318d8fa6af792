/*
 * Turns image files into textures and height images into normal maps. The file and in-memory entry
 * points share one path: the bytes are decoded into an Image, the size and format are settled, the
 * texture is created, and its levels are filled from the image's own levels or box-filtered ones.
 * A level whose layout already matches is handed over whole, and otherwise it is converted row by
 * row under a lock. The normal map code first reads one channel into a float array, then computes
 * all normals in memory, and locks the destination last. Failures come back as HRESULT codes.
 */
#include "platform/d3dx/TextureFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/Image.h"
#include "platform/d3dx/MipChain.h"
#include "platform/d3dx/PixelFormat.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

namespace d3dx {

using namespace gfx;

namespace {

// False for a null path, a path that does not resolve, or a failed read; the callers turn each of
// these into D3DERR_INVALIDCALL, while bytes that cannot be decoded give D3DXERR_INVALIDDATA.
bool ReadGameFile(const char* path, std::string& bytes) {
    if (!path) return false;
    auto native = platform::ResolveGamePath(path, platform::PathUse::Read);
    return native && platform::ReadWholeFile(*native, kMaxImageFileBytes, bytes);
}

// The three values that mean the caller asks for no particular size. What they become is the
// caller's choice: the image's own size for files, 256 for an empty texture.
bool IsDefaultSize(uint32_t value) { return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2; }

// Three formats are answered by name before the channel masks are asked. DXT1 counts as having no
// alpha and the other DXT formats as having it; a format without masks counts as having none.
bool HasAlpha(D3DFORMAT format) {
    PixelMasks masks;
    if (format == D3DFMT_A16B16G16R16 || format == D3DFMT_A2W10V10U10 || format == D3DFMT_A8P8) return true;
    return IsDxtFormat(format) ? format != D3DFMT_DXT1 : (GetPixelMasks(format, &masks) && masks.a != 0);
}

// Level pixels as A8R8G8B8, decoding DXT blocks when the image keeps them.
ImageLevel ToArgb(const ImageLevel& level, D3DFORMAT storage) {
    // A level that is not DXT comes back as a full copy, so callers test the storage first when
    // they can use the level in place.
    if (!IsDxtFormat(storage)) return level;
    ImageLevel out = Image::MakeLevel(level.width, level.height);
    DecodeDxtLevel(storage, level.bytes.data(), level.width, level.height, out.Pixels());
    return out;
}

// The whole pixel word is compared, alpha included: the key 0xFFFF00FF clears opaque magenta but
// leaves 0x80FF00FF alone. The level must already hold 32-bit pixels, not DXT blocks.
void ApplyColorKey(ImageLevel& level, uint32_t key) {
    uint32_t* p = level.Pixels();
    for (size_t i = 0; i < size_t(level.width) * level.height; ++i)
        if (p[i] == key) p[i] = 0;
}

// Writes one level of the image (pixels in `storage`) into the locked texture level.
HRESULT WriteLevel(Texture* texture, uint32_t index, const ImageLevel& level, D3DFORMAT storage) {
    D3DFORMAT target = texture->GetFormat();
    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(index, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    uint8_t* bits = static_cast<uint8_t*>(locked.pBits);
    if (IsDxtFormat(target)) {
        // DXT data is stored in 4x4 blocks, so heights round up: a level 10 pixels high has (10 +
        // 3) / 4 = 3 block rows. A level 1 pixel high still takes one.
        uint32_t blockRows = std::max(1u, (level.height + 3) / 4);
        // The size of a level four pixels high is the size of one row of blocks.
        size_t rowBytes = DxtLevelBytes(target, level.width, 4);
        std::vector<uint8_t> blocks;
        const uint8_t* source = level.bytes.data();
        if (storage != target) {
            blocks.resize(DxtLevelBytes(target, level.width, level.height));
            size_t count = blocks.size() / DxtBlockBytes(target);
            // The direct block conversion is tried first. Only when it declines the pair of
            // formats are the pixels decoded and compressed again, which costs time and loses
            // quality.
            if (!TranscodeDxtAlpha(storage, target, source, count, blocks.data())) {
                ImageLevel argb = ToArgb(level, storage);
                EncodeDxtLevel(target, argb.Pixels(), level.width, level.height, blocks.data());
            }
            source = blocks.data();
        }
        // Copied one block row at a time because the locked pitch may be larger than the bytes in
        // a row.
        for (uint32_t row = 0; row < blockRows; ++row)
            std::memcpy(bits + size_t(row) * locked.Pitch, source + row * rowBytes, rowBytes);
    } else {
        ImageLevel decoded;
        const ImageLevel* argb = &level;
        // The pointer goes to the decoded copy only for DXT storage; otherwise the level is read
        // where it is. The copy is declared outside the condition so that it outlives the loop
        // below.
        if (IsDxtFormat(storage)) argb = &(decoded = ToArgb(level, storage));
        for (uint32_t y = 0; y < level.height; ++y) {
            if (!ConvertRowFromArgb(target, argb->Pixels() + size_t(y) * level.width, bits + size_t(y) * locked.Pitch,
                                    level.width)) {
                // The level is locked at this point, so this early return has to unlock it too.
                texture->UnlockRect(index);
                return D3DERR_WRONGTEXTUREFORMAT;
            }
        }
    }
    return texture->UnlockRect(index);
}

// Hands a decoded level to the texture as its pixels when they are laid out as the texture
// keeps them (A8R8G8B8 pixels into an A8R8G8B8 or X8R8G8B8 level, whose alpha is then set),
// so that they are neither copied nor converted; false leaves the level as it was.
bool AdoptLevel(Texture* texture, uint32_t index, ImageLevel& level, D3DFORMAT storage) {
    const D3DFORMAT target = texture->GetFormat();
    Surface* surface = texture->GetLevel(index);
    // Every condition must hold, down to the byte count, because the buffer replaces the surface's
    // own without any conversion. When one fails, FillLevels falls back to WriteLevel.
    if (storage != D3DFMT_A8R8G8B8 || (target != D3DFMT_A8R8G8B8 && target != D3DFMT_X8R8G8B8) || !surface ||
        Device::IsRenderTarget(surface) || surface->GetWidth() != level.width ||
        surface->GetHeight() != level.height || level.bytes.size() != surface->GetByteSize() ||
        surface->IsLocked())
        return false;
    if (target == D3DFMT_X8R8G8B8) {
        uint32_t* p = level.Pixels();
        for (size_t i = 0; i < size_t(level.width) * level.height; ++i) p[i] |= 0xFF000000u;
    }
    if (!surface->AdoptBits(std::move(level.bytes))) return false;
    // This path has no lock and unlock around the change, so the texture is told here that its
    // pixels are new.
    texture->MarkDirty();
    return true;
}

// Every level of the texture: the image's own levels first, then box-filtered ones, each made
// from the level before it is handed over.
HRESULT FillLevels(Texture* texture, Image& image) {
    ImageLevel filtered;
    for (uint32_t i = 0; i < texture->GetLevelCount(); ++i) {
        const bool own = i < image.levels.size();
        ImageLevel& level = own ? image.levels[i] : filtered;
        const D3DFORMAT storage = own ? image.storage : D3DFMT_A8R8G8B8;
        ImageLevel next;
        // The next level is built before this one is handed over, since AdoptLevel may move the
        // pixels away. It is needed only where the image has no level of its own: with 3 image
        // levels and a 5-level texture, step 2 makes level 3 from the image's last level, and step
        // 3 makes level 4 from the filtered level 3.
        if (i + 1 < texture->GetLevelCount() && i + 1 >= image.levels.size())
            next = IsDxtFormat(storage) ? DownsampleBox(ToArgb(level, storage)) : DownsampleBox(level);
        if (!AdoptLevel(texture, i, level, storage)) {
            HRESULT hr = WriteLevel(texture, i, level, storage);
            if (FAILED(hr)) return hr;
        }
        // Done last because level may refer to filtered until here.
        filtered = std::move(next);
    }
    return D3D_OK;
}

// The size cut to the device's largest texture.
void FitDevice(Device* device, uint32_t& width, uint32_t& height) {
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    // A limit of zero is taken as no limit. Each side is cut on its own, so the proportions can
    // change: with a limit of 2048, 4096 x 1024 becomes 2048 x 1024.
    if (caps.MaxTextureWidth) width = std::min(width, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) height = std::min(height, caps.MaxTextureHeight);
}

// The level stretched to width x height, each pixel the one under it.
ImageLevel StretchLevel(const ImageLevel& source, uint32_t width, uint32_t height) {
    ImageLevel level = Image::MakeLevel(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        // Integer division picks the source row: from 8 rows to 3, rows 0, 2 and 5 are taken. The
        // product is formed in 64 bits so that it cannot overflow for large sizes.
        const uint32_t* in = source.Pixels() + size_t(uint64_t(y) * source.height / height) * source.width;
        uint32_t* out = level.Pixels() + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) out[x] = in[uint64_t(x) * source.width / width];
    }
    return level;
}

HRESULT CreateFromImage(Device* device, Image& image, uint32_t width, uint32_t height, uint32_t mipLevels,
                        uint32_t usage, D3DFORMAT format, uint32_t pool, uint32_t colorKey, Texture** texture) {
    const D3DXIMAGE_INFO& info = image.info;
    // A size may be given only if it is the image's own. From here on the parameters are replaced
    // by the image's size, cut to the device's limits.
    if ((!IsDefaultSize(width) && width != info.Width) || (!IsDefaultSize(height) && height != info.Height))
        return D3DERR_INVALIDCALL;
    // Settled before the stretch below changes the storage to A8R8G8B8, so a DXT image that is
    // stretched still gets a texture in its DXT format.
    if (format == D3DFMT_UNKNOWN || format == D3DX_DEFAULT)
        format = IsDxtFormat(image.storage) ? image.storage
                                             : (HasAlpha(info.Format) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    // An image larger than the device's largest texture is stretched down to it, its own
    // smaller levels left for the filtered ones.
    width = info.Width, height = info.Height;
    FitDevice(device, width, height);
    if (width != info.Width || height != info.Height) {
        ImageLevel decoded;
        const ImageLevel* source = &image.levels[0];
        if (IsDxtFormat(image.storage)) source = &(decoded = ToArgb(image.levels[0], image.storage));
        ImageLevel top = StretchLevel(*source, width, height);
        decoded = ImageLevel();
        image.levels.assign(1, std::move(top));
        image.storage = D3DFMT_A8R8G8B8;
    }
    uint32_t chain = FullMipCount(width, height);
    // Counted after any stretch, so D3DX_FROM_FILE gives one level for a stretched image. An
    // explicit count above the full chain is cut to it.
    uint32_t levels = mipLevels == D3DX_FROM_FILE ? uint32_t(image.levels.size())
                      : (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? chain
                                                                      : std::min(mipLevels, chain);
    if (colorKey != 0 && !IsDxtFormat(image.storage))
        for (ImageLevel& level : image.levels) ApplyColorKey(level, colorKey);
    Texture* created = nullptr;
    HRESULT hr = device->CreateTexture(width, height, levels, usage, format, pool, &created);
    if (FAILED(hr)) return hr;
    hr = FillLevels(created, image);
    if (FAILED(hr)) {
        // The caller's pointer is set only on success, so a texture that could not be filled must
        // be released here.
        created->Release();
        return hr;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT DecodeFile(const void* data, size_t size, D3DXIMAGE_INFO* sourceInfo, Image* image) {
    if (!DecodeImage(data, size, image)) return D3DXERR_INVALIDDATA;
    // Copied straight after decoding, so the caller sees the file's own size even when the texture
    // is later made smaller. It is left untouched when decoding fails.
    if (sourceInfo) *sourceInfo = image->info;
    return D3D_OK;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info) {
    std::string bytes;
    if (!ReadGameFile(path, bytes)) return D3DERR_INVALIDCALL;
    return D3DXGetImageInfoFromFileInMemory(bytes.data(), uint32_t(bytes.size()), info);
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info) {
    if (!data || size == 0) return D3DERR_INVALIDCALL;
    return ReadImageInfo(data, size, info) ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT D3DXCreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                          D3DFORMAT format, uint32_t pool, Texture** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    width = IsDefaultSize(width) ? 256 : width;
    height = IsDefaultSize(height) ? 256 : height;
    // Comes after the defaults are put in, so that 256 is held to the device's limits as well, and
    // before the mip chain is counted from the final size.
    FitDevice(device, width, height);
    if (format == D3DFMT_UNKNOWN || format == D3DX_DEFAULT) format = D3DFMT_A8R8G8B8;
    uint32_t chain = FullMipCount(width, height);
    uint32_t levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? chain : std::min(mipLevels, chain);
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

// The unnamed parameters are the two filters and the palette; they have no effect, and missing mip
// levels are box-filtered whatever the caller passes.
HRESULT D3DXCreateTextureFromFileExA(Device* device, const char* path, uint32_t width, uint32_t height,
                                     uint32_t mipLevels, uint32_t usage, D3DFORMAT format, uint32_t pool, uint32_t,
                                     uint32_t, uint32_t colorKey, D3DXIMAGE_INFO* sourceInfo, void*,
                                     Texture** texture) {
    std::string bytes;
    if (!device || !ReadGameFile(path, bytes) || !texture) return D3DERR_INVALIDCALL;
    Image image;
    HRESULT hr = DecodeFile(bytes.data(), bytes.size(), sourceInfo, &image);
    // The file's bytes go before the texture is made: a large image's file may be as large as its pixels.
    std::string().swap(bytes);
    if (FAILED(hr)) return hr;
    return CreateFromImage(device, image, width, height, mipLevels, usage, format, pool, colorKey, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                            uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                            uint32_t pool, uint32_t, uint32_t, uint32_t colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, void*, Texture** texture) {
    if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
    Image image;
    HRESULT hr = DecodeFile(data, size, sourceInfo, &image);
    if (FAILED(hr)) return hr;
    return CreateFromImage(device, image, width, height, mipLevels, usage, format, pool, colorKey, texture);
}

namespace {

uint32_t ChannelValue(uint32_t argb, uint32_t channel) {
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (channel) {
        case D3DX_CHANNEL_BLUE: return b;
        case D3DX_CHANNEL_GREEN: return g;
        case D3DX_CHANNEL_ALPHA: return argb >> 24;
        // The weights add up to 256, so the shift by 8 keeps the result in 0..255: white gives
        // (255 * 256 + 128) >> 8 = 255. Red, and any channel value not listed, takes the default
        // branch.
        case D3DX_CHANNEL_LUMINANCE: return (r * 77 + g * 150 + b * 29 + 128) >> 8;
        default: return r;
    }
}

// Neighbour index: wrapped, or mirrored back into the image.
uint32_t Neighbour(int64_t i, uint32_t size, bool mirror) {
    // Takes indices at most one step outside the image. With mirroring, -1 becomes 1 and size
    // becomes size - 2, so an edge pixel has the same neighbour on both sides and no slope across
    // the edge. The min and max keep the index at 0 when the size is 1.
    if (i < 0) return mirror ? uint32_t(std::min<int64_t>(1, size - 1)) : size - 1;
    if (i >= size) return mirror ? uint32_t(std::max<int64_t>(0, int64_t(size) - 2)) : 0;
    return uint32_t(i);
}

// Fills heights row by row with values in 0..1. A format that cannot be converted stops the loops
// through ok, so the unlock at the end is still reached.
bool ReadHeights(Texture* source, uint32_t channel, std::vector<float>& heights) {
    uint32_t width = source->GetWidth(), height = source->GetHeight();
    D3DLOCKED_RECT locked;
    if (FAILED(source->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return false;
    std::vector<uint32_t> row(width);
    heights.resize(size_t(width) * height);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        ok = ConvertRowToArgb(source->GetFormat(), static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                              row.data(), width);
        for (uint32_t x = 0; x < width && ok; ++x) heights[size_t(y) * width + x] = ChannelValue(row[x], channel) / 255.0f;
    }
    source->UnlockRect(0);
    return ok;
}

uint32_t EncodeNormal(float nx, float ny, float nz) {
    // Maps -1..1 to 0..255, with 0 rounding up to 128, so a flat spot is stored as 0xFF8080FF.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | byte(nx) << 16 | byte(ny) << 8 | byte(nz);
}

}  // namespace

HRESULT D3DXComputeNormalMap(Texture* dest, Texture* source, const void*, uint32_t flags, uint32_t channel,
                             float amplitude) {
    if (!dest || !source || dest->GetWidth() != source->GetWidth() || dest->GetHeight() != source->GetHeight())
        return D3DERR_INVALIDCALL;
    uint32_t width = source->GetWidth(), height = source->GetHeight();
    std::vector<float> h;
    // The source is unlocked again when this returns, and the normals are gathered in their own
    // array, so dest and source may be the same texture.
    if (!ReadHeights(source, channel, h)) return D3DERR_INVALIDCALL;
    bool mirrorU = flags & D3DX_NORMALMAP_MIRROR_U, mirrorV = flags & D3DX_NORMALMAP_MIRROR_V;
    float sign = (flags & D3DX_NORMALMAP_INVERTSIGN) ? -1.0f : 1.0f;
    std::vector<uint32_t> normals(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t up = Neighbour(int64_t(y) - 1, height, mirrorV), down = Neighbour(int64_t(y) + 1, height, mirrorV);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t left = Neighbour(int64_t(x) - 1, width, mirrorU), right = Neighbour(int64_t(x) + 1, width, mirrorU);
            // Left minus right tilts the normal away from rising ground. With amplitude 1, left 1,
            // right 0 and no slope in y, dx is 1 and the length about 1.414; the normal (0.707, 0,
            // 0.707) is stored as 0xFFDA80DA.
            float dx = sign * amplitude * (h[size_t(y) * width + left] - h[size_t(y) * width + right]);
            float dy = sign * amplitude * (h[size_t(up) * width + x] - h[size_t(down) * width + x]);
            // The constant 1 is the squared z part, which keeps the length at 1 or more, so the
            // divisions below never meet zero.
            float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            normals[size_t(y) * width + x] = EncodeNormal(dx / length, dy / length, 1.0f / length);
        }
    }
    D3DLOCKED_RECT locked;
    HRESULT hr = dest->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y)
        ok = ConvertRowFromArgb(dest->GetFormat(), normals.data() + size_t(y) * width,
                                static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, width);
    dest->UnlockRect(0);
    return ok ? D3D_OK : D3DERR_WRONGTEXTUREFORMAT;
}

}  // namespace d3dx
