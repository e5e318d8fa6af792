#pragma once
// Texture manager: makes the textures from image files and pack entries and shares them by
// name (exact, case-sensitive) unless a texture of one's own is asked for.
#include "engine/core/RefList.h"

class CPackFile;
class CTexture;
class CY3DVisualContext;

class TextureMgr {
public:
    explicit TextureMgr(CY3DVisualContext* context);
    virtual ~TextureMgr();
    TextureMgr(const TextureMgr&) = delete;
    TextureMgr& operator=(const TextureMgr&) = delete;

    // Added to the left and top texel coordinates of a source rectangle and taken from the
    // right and bottom ones.
    float GetUVBias() const { return m_uvBias; }
    // Added to the screen x and y of pre-transformed vertices.
    float GetPixelBias() const { return m_pixelBias; }

    // The texture of an image file, or null; the caller owns one reference. The flag is
    // passed to the loader, which does not use it.
    CTexture* CreateTexture(const char* fileName, bool flag, bool unique);
    // The same for an entry of an open pack file, named "<pack path without extension>\<entry>".
    CTexture* CreateTexture(CPackFile* pack, const char* entryName, bool flag, bool unique);

    const CRefList& GetTextures() const { return m_textures; }
    // Hands every texture made so far to the renderer now (gfx::Texture::PreLoad), so that a
    // scene's first frames do not wait for it.
    void PreloadAll() const;

private:
    CTexture* FindShared(const char* name) const;
    template <class Load>
    CTexture* Create(const char* name, bool unique, Load load);

    CRefList m_textures;
    float m_uvBias = 0.0f;
    float m_pixelBias = -0.5f;
    CY3DVisualContext* m_context;
};
