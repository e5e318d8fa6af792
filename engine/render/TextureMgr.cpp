/*
 * Keeps a list of the textures it has made and hands them out by reference count. A request first
 * looks for a shareable texture of the same name; failing that, a new one is loaded and, on
 * success, added to the list. Files and pack entries differ just in the name they build and the
 * load function they pass.
 */
#include "engine/render/TextureMgr.h"

#include <cstdio>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/core/PackFile.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Texture.h"
#include "platform/gfx/Texture.h"

TextureMgr::TextureMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize TextureMgr"); }

TextureMgr::~TextureMgr() {
    LogRenderBanner("Destroy TextureMgr");
    m_textures.ReleaseAllAndUnlink();
}

void TextureMgr::PreloadAll() const {
    for (CRefObject* object = m_textures.GetHead(); object; object = object->GetNext()) {
        // Textures without a device texture are skipped.
        if (gfx::Texture* texture = static_cast<CTexture*>(object)->GetD3DTexture()) texture->PreLoad();
    }
}

CTexture* TextureMgr::FindShared(const char* name) const {
    for (CRefObject* object = m_textures.GetHead(); object; object = object->GetNext()) {
        auto* texture = static_cast<CTexture*>(object);
        // Textures created as unique stay in the list but are never matched here.
        if (!texture->IsUnique() && std::strcmp(texture->GetName(), name) == 0) return texture;
    }
    return nullptr;
}

template <class Load>
CTexture* TextureMgr::Create(const char* name, bool unique, Load load) {
    DebugPrint("        ○ CreateTexture / (%s) Start", name);
    if (!unique) {
        // A hit adds a reference for the caller, who releases it like a new texture.
        if (CTexture* shared = FindShared(name)) {
            shared->AddRef();
            return shared;
        }
    }
    auto* texture = new CTexture(m_context);
    if (!load(texture)) {
        // The texture is not in the list yet, so it can be deleted directly and a failed load is
        // never found by name.
        delete texture;
        DebugPrint("        ○ CreateTexture(%s) エラー", name);
        return nullptr;
    }
    m_textures.AddTail(texture);
    DebugPrint("        ○ CreateTexture / ID [0x%08X] (%s) (%d) Finish", uint32_t(reinterpret_cast<uintptr_t>(texture)),
               name, texture->GetRefCount());
    return texture;
}

CTexture* TextureMgr::CreateTexture(const char* fileName, bool flag, bool unique) {
    if (!fileName) return nullptr;
    return Create(fileName, unique, [&](CTexture* t) { return t->LoadFromFile(fileName, flag, unique); });
}

CTexture* TextureMgr::CreateTexture(CPackFile* pack, const char* entryName, bool flag, bool unique) {
    if (!pack || !entryName) return nullptr;
    char name[260];
    int n = std::snprintf(name, sizeof(name), "%s\\%s", pack->GetName(), entryName);
    // A cut-off name could match another entry's, so names of 260 characters or more are refused.
    if (n < 0 || size_t(n) >= sizeof(name)) return nullptr;
    return Create(name, unique, [&](CTexture* t) { return t->LoadFromPack(pack, entryName, flag, unique); });
}
