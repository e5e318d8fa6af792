#pragma once
// A texture of the texture manager: loaded from an image file or a pack entry, or made
// blank (with a system-memory backup), as a bump or normal map, or as a render target; it
// locks and fills, exchanges rectangles with surfaces, draws itself as a screen quad and
// writes itself as a 24-bit bitmap.
#include <cstddef>
#include <cstdint>

#include "engine/core/RefObject.h"
#include "platform/gfx/D3D9Types.h"

namespace gfx {
class Surface;
class Texture;
}  // namespace gfx

class CPackFile;
class CSurface;
class CY3DVisualContext;

class CTexture : public CRefObject {
public:
    static constexpr size_t kNameSize = 260;

    explicit CTexture(CY3DVisualContext* context);

    int32_t Release() override;
    virtual void ReleaseSurfaces();
    virtual void Restore();
    virtual bool LoadFromFile(const char* fileName, bool flag, bool unique);
    virtual bool LoadFromPack(CPackFile* pack, const char* entryName, bool flag, bool unique);
    virtual bool CreateBlank(const char* name, int32_t width, int32_t height, bool alpha, bool compressed,
                             bool unique);
    virtual bool CreateBumpMap(const char* fileName, bool unique);
    virtual bool CreateBlankBumpMap(const char* name, int32_t width, int32_t height, bool unique);
    virtual bool CreateNormalMap(const char* fileName, bool unique);
    virtual bool CreateBlankARGB(const char* name, int32_t width, int32_t height, bool unique);
    virtual bool CreateBlankScreenFormat(const char* name, int32_t width, int32_t height, bool unique);
    virtual bool CreateRenderTargetTexture(const char* name, int32_t width, int32_t height, bool alpha, bool unique);
    virtual bool CreateBackup();
    // Null on success, else an error text.
    virtual const char* CopyFromSurface(gfx::Surface* surface);
    virtual const char* GetName() const { return m_name; }
    virtual int32_t GetWidth() const { return m_width; }
    virtual int32_t GetHeight() const { return m_height; }
    virtual int32_t GetImageWidth() const { return m_imageWidth; }
    virtual int32_t GetImageHeight() const { return m_imageHeight; }
    virtual float GetInvWidth() const { return m_invWidth; }
    virtual float GetInvHeight() const { return m_invHeight; }
    virtual uint32_t GetFormat() const { return m_format; }
    // The device texture (no new reference).
    virtual gfx::Texture* GetD3DTexture() const { return m_texture; }
    virtual bool SetAsRenderTarget();
    // Locks level 0 of the system-memory backup when there is one, else of the texture. The
    // backup first takes in what the device wrote into the texture since it was last brought up
    // to date (copies from the back buffer or a render target, drawing into a render target).
    virtual bool Lock(void** bits, int32_t* pitch);
    virtual void Unlock();
    virtual void UpdateFromBackup();
    virtual void CopyToRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void CopyFromRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void CopyFromOffscreenSurface(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom, CSurface* surface);
    virtual void DrawQuad(const gfx::RECT* dest, float layer, const gfx::RECT* source, uint32_t colour,
                          uint32_t blendType);
    virtual void DrawQuadRotated(const gfx::RECT* dest, float layer, const gfx::RECT* source, int32_t angle,
                                 uint32_t colour, uint32_t blendType);
    virtual void DrawQuadCorners(const gfx::POINT* corners, float layer, const gfx::RECT* source, uint32_t colour,
                                 uint32_t blendType);
    virtual uint32_t GetMemorySize() const;
    virtual bool IsCreated() const { return m_created; }
    virtual bool SaveBitmap(const char* fileName);
    virtual void Fill(uint32_t colour);

    bool IsUnique() const { return m_unique; }
    bool HasAlpha() const { return m_alpha; }
    bool IsCompressed() const { return m_compressed; }
    bool IsRenderTarget() const { return m_renderTarget; }
    // Counts the changes of the pixels (locks, updates, copies, drawing into it as a target).
    uint32_t GetRevision() const { return m_revision; }
    gfx::Texture* GetBackup() const { return m_backup; }

protected:
    ~CTexture() override;

private:
    friend class TextureMgr;  // deletes a texture whose load failed

    struct QuadVertex;

    bool SetName(const char* name);
    bool SetPackName(const CPackFile* pack, const char* entryName);
    bool LoadImage(const void* data, uint32_t size, const char* fileName);
    bool LoadImageFile(const char* fileName);
    void TakeImageSize(int32_t width, int32_t height);
    void MarkCreated();
    bool StartBlank(const char* name, int32_t width, int32_t height, bool unique);
    bool CreateDeviceTexture(gfx::D3DFORMAT format, uint32_t usage);
    bool FinishBlank(bool withBackup);
    bool FitToVideoMemory(gfx::D3DFORMAT format);
    bool LoadHeightImage(const char* fileName, gfx::Texture** source);
    void WriteBumpPixels(gfx::Texture* source, gfx::Texture* bump) const;
    void FillQuad(QuadVertex* v, float layer, const gfx::RECT* source, uint32_t colour) const;
    void DrawFan(const QuadVertex* v, uint32_t blendType);
    void CopyRect(gfx::Surface* from, gfx::Surface* to, int32_t destWidth, int32_t destHeight, int32_t x, int32_t y,
                  int32_t left, int32_t top, int32_t right, int32_t bottom);
    gfx::Surface* LockTarget() const;
    void CatchUpBackup();

    char m_name[kNameSize] = {};
    bool m_unique = false;
    bool m_alpha = false;
    bool m_compressed = false;
    bool m_renderTarget = false;
    bool m_locked = false;
    bool m_created = false;
    bool m_textureAhead = false;  // the device wrote into the texture after the backup was taken
    gfx::Texture* m_texture = nullptr;
    gfx::Texture* m_backup = nullptr;
    gfx::Texture* m_lockedTexture = nullptr;
    uint32_t m_revision = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_format = 0;
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    float m_invWidth = 0.0f;
    float m_invHeight = 0.0f;
    CY3DVisualContext* m_context;
};
