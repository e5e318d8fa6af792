// Where the drawn ground hides everything below a height: the shadow volumes' bound.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/LandScape.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShadowBounds.h"
#include "engine/render/Texture.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

namespace {

// The depth margin holds for a near plane at least this far from the eye.
constexpr float kLeastNear = 0.5f;
// Wider than this many cells, the eye's surroundings are looked up by blocks.
constexpr int32_t kMaxCellSpan = 16;

// Every texel of every level has full alpha (formats without alpha have it by definition).
bool TextureOpaque(gfx::Texture* texture) {
    if (!texture) return true;
    const gfx::D3DFORMAT format = texture->GetFormat();
    if (format == gfx::D3DFMT_X8R8G8B8 || format == gfx::D3DFMT_R5G6B5) return true;
    if (format != gfx::D3DFMT_A8R8G8B8) return false;
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
        gfx::D3DLOCKED_RECT locked;
        if (gfx::FAILED(texture->LockRect(level, &locked, nullptr, gfx::D3DLOCK_READONLY))) return false;
        const gfx::Surface* surface = texture->GetLevel(level);
        bool opaque = true;
        for (uint32_t y = 0; opaque && y < surface->GetHeight(); ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
            for (uint32_t x = 0; opaque && x < surface->GetWidth(); ++x) opaque = row[x * 4 + 3] == 0xFF;
        }
        texture->UnlockRect(level);
        if (!opaque) return false;
    }
    return true;
}

}  // namespace

bool CLandScape::PassesAlphaTest() {
    gfx::Device* device = m_landContext->GetDevice();
    uint32_t enabled = 0, func = 0, ref = 0;
    device->GetRenderState(gfx::D3DRS_ALPHATESTENABLE, &enabled);
    device->GetRenderState(gfx::D3DRS_ALPHAFUNC, &func);
    device->GetRenderState(gfx::D3DRS_ALPHAREF, &ref);
    if (!enabled) return true;
    ref &= 0xFF;
    bool passesFull = false;
    switch (func) {
    case gfx::D3DCMP_ALWAYS:
    case gfx::D3DCMP_GREATEREQUAL: passesFull = true; break;
    case gfx::D3DCMP_GREATER:
    case gfx::D3DCMP_NOTEQUAL: passesFull = ref < 0xFF; break;
    case gfx::D3DCMP_EQUAL:
    case gfx::D3DCMP_LESSEQUAL: passesFull = ref == 0xFF; break;
    default: break;
    }
    if (!passesFull || (m_vertexColour >> 24) != 0xFF) return false;
    // The textures are looked at again only when one of them changed.
    m_textureScratch.clear();
    for (int32_t m = 0; m < GetMeshCount(); ++m)
        for (CMaterial* material = GetMesh(m)->GetFirstMaterial(); material;
             material = static_cast<CMaterial*>(material->GetNext()))
            for (uint32_t stage = 0; stage < CMaterial::kStages; ++stage)
                if (const CTexture* texture = material->GetTexture(stage))
                    m_textureScratch.emplace_back(texture, texture->GetRevision());
    if (m_textureScratch == m_texturesChecked) return m_texturesOpaque;
    m_texturesChecked = m_textureScratch;
    m_texturesOpaque = true;
    for (const auto& [texture, revision] : m_texturesChecked)
        if (m_texturesOpaque) m_texturesOpaque = TextureOpaque(texture->GetD3DTexture());
    return m_texturesOpaque;
}

bool CLandScape::HighestIn(float x0, float z0, float x1, float z1, float* height) const {
    const float side = float(m_patchCount) * kPatchSize;
    if (!(x0 >= 0.0f && z0 >= 0.0f && x1 < side && z1 < side)) return false;
    float highest = -INFINITY;
    const int32_t c0 = int32_t(x0 / kCellSize), c1 = int32_t(x1 / kCellSize);
    const int32_t r0 = int32_t(z0 / kCellSize), r1 = int32_t(z1 / kCellSize);
    if (c1 - c0 <= kMaxCellSpan && r1 - r0 <= kMaxCellSpan) {
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) highest = std::max(highest, GetHeight(c, r));
        *height = highest;
        return true;
    }
    constexpr float kBlock = float(kBlockCells) * kCellSize;
    constexpr int32_t kSide = kCellsPerPatch / kBlockCells;
    for (int32_t bz = int32_t(z0 / kBlock); bz <= int32_t(z1 / kBlock); ++bz)
        for (int32_t bx = int32_t(x0 / kBlock); bx <= int32_t(x1 / kBlock); ++bx) {
            const int32_t patch = (bz / kSide) * m_patchCount + bx / kSide;
            const int32_t block = (bz % kSide) * kSide + bx % kSide;
            highest = std::max(highest, m_blockHeights[size_t(patch) * kBlocksPerPatch + size_t(block)].second);
        }
    *height = highest;
    return true;
}

// A point P below the floor (the lowest ground less a margin) is hidden by the ground when the
// ray from the eye to it crosses the ground beyond the near plane. It does when the eye and the
// near plane lie above the ground under them and both the eye and P lie over the terrain: the
// ground, continuous between them, rises above the ray before P. The volumes check that their
// part below the floor within reach of the eye lies over the terrain.
void CLandScape::NoteShadowFloor() {
    CameraMgr* cameras = m_landContext->GetCameraMgr();
    if (!cameras || !cameras->GetCamera() || m_blockHeights.empty()) return;
    if (!(cameras->GetCamera()->GetNear() >= kLeastNear) || !PassesAlphaTest()) return;
    CMatrix identity;
    identity.Identity();
    if (std::memcmp(GetWorldMatrix()->GetData(), identity.GetData(), 16 * sizeof(float)) != 0) return;
    const CVector3* corners = cameras->GetFrustumCorners();
    CVector3 eye;
    cameras->GetPosition(&eye);
    float x0 = eye.x, x1 = eye.x, z0 = eye.z, z1 = eye.z, lowestOfView = eye.y;
    for (int i = 0; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        x1 = std::max(x1, corners[i].x);
        z0 = std::min(z0, corners[i].z);
        z1 = std::max(z1, corners[i].z);
        lowestOfView = std::min(lowestOfView, corners[i].y);
    }
    float highest = 0.0f;
    if (!HighestIn(x0, z0, x1, z1, &highest) || !(lowestOfView > highest)) return;
    constexpr int32_t kSide = kCellsPerPatch / kBlockCells;
    const int32_t blocks = m_patchCount * kSide;
    if (m_blockLowest.size() != size_t(blocks) * size_t(blocks)) {
        m_blockLowest.resize(size_t(blocks) * size_t(blocks));
        for (int32_t bz = 0; bz < blocks; ++bz)
            for (int32_t bx = 0; bx < blocks; ++bx) {
                const int32_t patch = (bz / kSide) * m_patchCount + bx / kSide;
                const int32_t block = (bz % kSide) * kSide + bx % kSide;
                m_blockLowest[size_t(bz) * size_t(blocks) + size_t(bx)] =
                    m_blockHeights[size_t(patch) * kBlocksPerPatch + size_t(block)].first;
            }
    }
    shadowbounds::Ground ground;
    ground.eye = eye;
    for (int i = 0; i < 8; ++i)
        ground.reach = std::max(ground.reach, std::hypot(corners[i].x - eye.x, corners[i].z - eye.z));
    ground.side = float(m_patchCount) * kPatchSize;
    ground.lowest = m_blockLowest.data();
    ground.blocks = blocks;
    ground.blockSize = float(kBlockCells) * kCellSize;
    ground.floor = *std::min_element(m_blockLowest.begin(), m_blockLowest.end()) - shadowbounds::kDepthMargin;
    m_landContext->SetShadowGround(ground);
}
