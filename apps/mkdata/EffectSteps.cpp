#include "apps/mkdata/EffectSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/Picture.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelCache.h"
#include "game/data/BulletData.h"
#include "game/data/EffectData.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

namespace fs = std::filesystem;

namespace {
namespace fxmk {

// Sections of the effect list.
enum : int { kFlash = 0, kImpact = 1, kTrail = 2, kExplosion = 3, kSmoke = 4, kDust = 5 };

constexpr int32_t kFaceCamera = 1;  // frame billboard mode

// ---- Pictures

struct Rgb {
    float r, g, b;
};

Rgb Lerp(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Argb(const Rgb& c, float alpha) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Repeatable noise in [0, 1) for a lattice point.
float Noise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// Noise that varies smoothly between lattice points one unit apart.
float SmoothNoise(float x, float y, int seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    const float top = Noise(ix, iy, seed) + (Noise(ix + 1, iy, seed) - Noise(ix, iy, seed)) * fx;
    const float bottom = Noise(ix, iy + 1, seed) + (Noise(ix + 1, iy + 1, seed) - Noise(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// Colours of a fire from its first cell to its last.
struct Palette {
    Rgb hot, warm, smoke;
    Rgb At(float t) const { return t < 0.4f ? Lerp(hot, warm, t / 0.4f) : Lerp(warm, smoke, (t - 0.4f) / 0.6f); }
};

constexpr Palette kFire{{1.0f, 0.95f, 0.7f}, {1.0f, 0.5f, 0.1f}, {0.35f, 0.3f, 0.28f}};
constexpr Palette kSpark{{1.0f, 1.0f, 0.85f}, {0.9f, 0.7f, 0.3f}, {0.45f, 0.4f, 0.35f}};
constexpr Palette kSmokeGrey{{0.9f, 0.85f, 0.7f}, {0.6f, 0.58f, 0.55f}, {0.3f, 0.3f, 0.3f}};
constexpr Palette kTracer{{1.0f, 1.0f, 0.7f}, {1.0f, 0.6f, 0.15f}, {0.5f, 0.1f, 0.0f}};
constexpr Palette kDustBrown{{0.7f, 0.6f, 0.45f}, {0.55f, 0.45f, 0.35f}, {0.3f, 0.25f, 0.2f}};

// A cell of a picture: its pixels (left, top, width, height). Its outer ring of pixels stays
// empty, so that filtering never brings a neighbour's colour in.
struct Cell {
    int left, top, width, height;
};

// A ragged glowing ball: strength at the centre (cx, cy in cell units), fading to nothing at
// the radius (in units of the cell's smaller side).
void Ball(Picture& p, const Cell& c, float cx, float cy, float radius, const Rgb& core, const Rgb& rim,
          float strength, int seed) {
    const float side = float(std::min(c.width, c.height));
    for (int y = 1; y < c.height - 1; ++y) {
        for (int x = 1; x < c.width - 1; ++x) {
            const float dx = (float(x) + 0.5f - cx * float(c.width)) / side;
            const float dy = (float(y) + 0.5f - cy * float(c.height)) / side;
            const float ragged = 0.7f + 0.3f * SmoothNoise(dx * 6.0f, dy * 6.0f, seed);
            const float d = std::sqrt(dx * dx + dy * dy) / (radius * ragged);
            if (d >= 1.0f) continue;
            p.pixels[size_t(c.top + y) * size_t(p.width) + size_t(c.left + x)] =
                Argb(Lerp(core, rim, d), std::min(1.0f, 1.5f * (1.0f - d * d)) * strength);
        }
    }
}

// A square atlas of columns x columns cells: a flash that swells into fire and fades to smoke.
Picture FireAtlas(int columns, int cellPixels, const Palette& palette) {
    Picture p(columns * cellPixels, columns * cellPixels);
    const int cells = columns * columns;
    for (int i = 0; i < cells; ++i) {
        const float t = float(i) / float(cells - 1);
        const Cell cell{(i % columns) * cellPixels, (i / columns) * cellPixels, cellPixels, cellPixels};
        const Rgb colour = palette.At(t);
        Ball(p, cell, 0.5f, 0.5f, 0.3f + 0.2f * std::sqrt(t), Lerp(colour, palette.hot, 0.5f * (1.0f - t)), colour,
             1.0f - 0.75f * t, i);
    }
    return p;
}

// A row of 8 cells: a puff that grows and fades, starting at `opacity`.
Picture TrailStrip(int cellPixels, const Palette& palette, float opacity) {
    Picture p(8 * cellPixels, cellPixels);
    for (int i = 0; i < 8; ++i) {
        const float t = float(i) / 7.0f;
        const Rgb colour = palette.At(t);
        Ball(p, {i * cellPixels, 0, cellPixels, cellPixels}, 0.5f, 0.5f, 0.3f + 0.18f * t, colour, colour,
             opacity * (1.0f - 0.85f * t), 100 + i);
    }
    return p;
}

// A column of flame cells, each cellHeight of the picture high; the flame starts at the top of
// its cell (the muzzle) and points down the cell.
Picture FlameStrip(float cellHeight, const Palette& palette) {
    Picture p(32, 128);
    const int pixels = int(std::lround(cellHeight * 128.0f));
    for (int i = 0; (i + 1) * pixels <= 128; ++i) {
        const float reach = 1.0f - 0.15f * float(i % 3);
        for (int y = 1; y < pixels - 1; ++y) {
            const float along = float(y) / float(pixels) / reach;
            const float half = 0.95f * std::sqrt(along) * (1.0f - along) * 2.0f;
            for (int x = 1; x < 31 && along < 1.0f; ++x) {
                const float across = std::fabs(float(x) + 0.5f - 16.0f) / 16.0f;
                if (half <= 0.0f || across >= half) continue;
                const float strength = (1.0f - across / half) * std::sqrt(1.0f - along);
                p.pixels[size_t(i * pixels + y) * 32 + size_t(x)] =
                    Argb(Lerp(palette.hot, palette.warm, along), std::min(1.0f, 1.4f * strength));
            }
        }
    }
    return p;
}

// ---- Meshes

struct Corner {
    float x, y, z, u, v;
};

CModelCache::Material TexturedMaterial(const std::string& texture) {
    CModelCache::Material m;
    std::snprintf(m.name, sizeof m.name, "Effect");
    for (auto& name : m.textures) std::snprintf(name, CModelCache::kTextureNameSize, "NONE");
    std::snprintf(m.textures[0], CModelCache::kTextureNameSize, "%s", texture.c_str());
    m.blendTypes[0] = 1;  // the texture times the diffuse colour, which the emissive white saturates
    m.material.Diffuse = m.material.Ambient = m.material.Emissive = {1.0f, 1.0f, 1.0f, 1.0f};
    m.material.Power = 1.0f;
    return m;
}

// A quad of four corners in order round its rim, seen from both sides.
void AddQuad(CModelCache::Level& level, const std::array<Corner, 4>& corners) {
    const auto first = uint16_t(level.vertexCount);
    for (const Corner& c : corners) {
        MeshVertex vertex = {};
        vertex.position[0] = c.x, vertex.position[1] = c.y, vertex.position[2] = c.z;
        vertex.normal[2] = -1.0f;
        vertex.diffuse = 0xFFFFFFFF;
        vertex.tex0[0] = vertex.tex1[0] = c.u;
        vertex.tex0[1] = vertex.tex1[1] = c.v;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&vertex);
        level.vertices.insert(level.vertices.end(), bytes, bytes + sizeof vertex);
    }
    for (int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) level.indices.push_back(uint16_t(first + i));
    level.vertexCount += 4;
}

// A mesh level of quads with one textured material; its box is a cube of the half extent.
CModelCache::Level QuadLevel(const char* name, const std::vector<std::array<Corner, 4>>& quads,
                             const std::string& texture, float halfExtent) {
    CModelCache::Level level;
    std::snprintf(level.name, sizeof level.name, "%s", name);
    level.kinds = 1;  // position, normal, colour and two texture coordinate pairs
    level.vertexSize = CModelCache::kVertexSize;
    for (const auto& quad : quads) AddQuad(level, quad);
    level.materials.push_back(TexturedMaterial(texture));
    level.materials.back().primitiveCount = uint32_t(level.indices.size() / 3);
    level.radius = halfExtent * std::sqrt(3.0f);
    for (int axis = 0; axis < 3; ++axis) level.boxMin[axis] = -halfExtent, level.boxMax[axis] = halfExtent;
    return level;
}

void AddFrame(CModelCache& image, const char* name, int32_t parent, int32_t billboard = 0,
              const CModelCache::Level* mesh = nullptr) {
    CModelCache::Frame frame;
    std::snprintf(frame.name, sizeof frame.name, "%s", name);
    frame.parent = parent;
    frame.billboard = billboard;
    frame.matrix.Identity();
    if (mesh != nullptr) {
        frame.mesh = int32_t(image.groups.size());
        image.groups.emplace_back().levels.push_back(*mesh);
    }
    image.frames.push_back(frame);
}

// A quad across x and y facing -z (the viewer, when it faces the camera), raised by lift and
// brought forward by near, the cell (u, v) to (u + du, v + dv) on it.
std::array<Corner, 4> FacingQuad(float half, float lift, float near, float du, float dv) {
    return {{{-half, lift + half, -near, 0, 0}, {half, lift + half, -near, du, 0}, {half, lift - half, -near, du, dv},
             {-half, lift - half, -near, 0, dv}}};
}

// Two crossed quads along +z from the origin, the cell's top edge at the muzzle.
void FillFlashModel(CModelCache& image, const std::string& texture, float length, float width, float cellHeight) {
    const float h = width / 2;
    const std::vector<std::array<Corner, 4>> quads = {
        {{{-h, 0, 0, 0, 0}, {h, 0, 0, 1, 0}, {h, 0, length, 1, cellHeight}, {-h, 0, length, 0, cellHeight}}},
        {{{0, -h, 0, 0, 0}, {0, h, 0, 1, 0}, {0, h, length, 1, cellHeight}, {0, -h, length, 0, cellHeight}}},
    };
    AddFrame(image, "Root", -1);
    const CModelCache::Level level = QuadLevel("Flash", quads, texture, std::max(length, h));
    AddFrame(image, "Flash", 0, 0, &level);
}

// A camera-facing fire, raised by lift and brought forward by 0.3 of its size so that it shows
// in front of the unit it bursts on.
void FillBillboardModel(CModelCache& image, const std::string& texture, float size, float lift, float cell) {
    const float near = size * 0.3f;
    const CModelCache::Level level =
        QuadLevel("Fire", {FacingQuad(size / 2, lift, near, cell, cell)}, texture, size / 2 + lift + near);
    AddFrame(image, "Root", -1);
    AddFrame(image, "Fire", 0, kFaceCamera, &level);
}

// One segment moves up to the projectile in each frame of the trail's 32-frame cycle, so 32
// segments leave no gaps. They stand under a root whose matrix the trail keeps at identity.
constexpr int kTrailSegments = 32;

void FillTrailModel(CModelCache& image, const std::string& texture, float size) {
    const CModelCache::Level level = QuadLevel("Puff", {FacingQuad(size / 2, 0, 0, 0.125f, 1.0f)}, texture, size / 2);
    AddFrame(image, "Root", -1);
    for (int k = 0; k < kTrailSegments; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Segment%02d", k);
        AddFrame(image, name, 0, kFaceCamera, &level);
    }
}

// ---- The sample's looks, by section and record (records past a table take its last look)

struct FlashLook {
    float length, width;
};
const FlashLook kFlashLooks[] = {{1.6f, 0.9f}, {1.4f, 0.8f}, {2.0f, 1.2f}, {1.2f, 0.8f}};

struct FireLook {
    float size;
    const Palette* palette;
};
const FireLook kImpactLooks[] = {{1.5f, &kSpark}, {4.0f, &kFire}, {12.0f, &kFire}};
const FireLook kExplosionLooks[] = {{6.0f, &kFire}, {10.0f, &kFire}, {16.0f, &kFire}};

struct TrailLook {
    float size;
    const Palette* palette;
    float opacity;  // of the youngest puff
};
// Trails are drawn adding their light to what lies behind. A smoke trail's puffs overlap many
// times over along its length, the more so seen along the flight from close by, so each one
// is faint: together they make a pale plume, not a wall. Smoke puffs stay small: a trail
// starts laid out behind its projectile, so a launch close to the camera stacks some twenty
// of them over the view.
const TrailLook kTrailLooks[] = {{0.35f, &kTracer, 1.0f}, {1.6f, &kSmokeGrey, 0.2f}, {1.4f, &kSmokeGrey, 0.2f}};

template <class T, size_t N>
const T& LookOf(const T (&looks)[N], size_t index) {
    return looks[std::min(index, N - 1)];
}

// The cell height of a muzzle flash's strip: the flash of the second record steps through six
// cells of 0.1640625, every other through cells of 0.25.
float FlashCellHeight(size_t index) { return index == 1 ? 0.1640625f : 0.25f; }

std::string TextureName(const std::string& model) {
    const size_t dot = model.find_last_of('.');
    return (dot == std::string::npos ? model : model.substr(0, dot)) + ".tga";
}

// The model and texture of one record; false when a file cannot be written.
bool WriteEffect(const fs::path& folder, int section, size_t index, const std::string& model) {
    const std::string texture = TextureName(model);
    CModelCache image;
    Picture picture(1, 1);
    switch (section) {
        case kFlash: {
            const FlashLook& look = LookOf(kFlashLooks, index);
            FillFlashModel(image, texture, look.length, look.width, FlashCellHeight(index));
            picture = FlameStrip(FlashCellHeight(index), index == 1 ? kTracer : kSpark);
            break;
        }
        case kTrail: {
            const TrailLook& look = LookOf(kTrailLooks, index);
            FillTrailModel(image, texture, look.size);
            picture = TrailStrip(16, *look.palette, look.opacity);
            break;
        }
        case kExplosion: {
            const FireLook& look = LookOf(kExplosionLooks, index);
            FillBillboardModel(image, texture, look.size, look.size * 0.35f, 0.125f);
            picture = FireAtlas(8, 16, *look.palette);
            break;
        }
        default: {  // impacts, and the smoke and dust no effect class shows
            const FireLook look = section == kImpact ? LookOf(kImpactLooks, index)
                                                     : FireLook{section == kSmoke ? 6.0f : 2.0f,
                                                                section == kSmoke ? &kSmokeGrey : &kDustBrown};
            FillBillboardModel(image, texture, look.size, look.size * 0.3f, 0.25f);
            picture = FireAtlas(4, 32, *look.palette);
            break;
        }
    }
    image.SetValid(true);
    return WriteSampleFile(folder / model, image.Serialize()) &&
           WriteSampleFile(folder / texture, EncodeTga32(picture));
}

// A list's file name as one UTF-8 path component; empty for "なし" and names leaving the folder.
std::string ModelFileName(const char* cp932) {
    const std::string name = platform::Cp932ToUtf8(cp932);
    if (name.empty() || name == "なし" || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos) {
        return {};
    }
    return name;
}

bool BuildEffectModels(const BuildContext& context) {
    platform::SetProgramFolder(context.out);
    CEffectData list;
    if (!list.Load(SJIS("Data\\Effect\\エフェクトリスト.dat"))) {
        std::fprintf(stderr, "mkdata: no compiled effect list\n");
        return false;
    }
    bool ok = true;
    for (int section = 0; section < CEffectData::kSectionCount; ++section) {
        size_t index = 0;
        for (const EffectRecord& record : list.GetSection(section)) {
            const std::string model = ModelFileName(record.FileName);
            if (!model.empty()) ok = WriteEffect(context.out / "Data" / "Effect", section, index, model) && ok;
            ++index;
        }
    }
    return ok;
}

// ---- Projectiles

// Sections of the bullet list that fly as models.
enum : int { kCannonShells = 1, kGrenades = 2, kMissiles = 3, kRockets = 4 };

struct ProjectileLook {
    float width, length;
    uint32_t body, nose;
    float fin;  // fin span; 0: none
};

ProjectileLook LookOfProjectile(int section) {
    switch (section) {
        case kCannonShells: return {0.12f, 0.4f, 0xFFB08840, 0xFF404040, 0.0f};
        case kGrenades: return {0.16f, 0.24f, 0xFF4A5A3A, 0xFF303030, 0.0f};
        case kMissiles: return {0.18f, 1.4f, 0xFFD8D8D0, 0xFFC03020, 0.5f};
        default: return {0.14f, 1.0f, 0xFF707850, 0xFF505050, 0.34f};
    }
}

// Root, Body (centred on the forward axis), the tail flame (third frame), nose and fins.
void FillProjectileModel(CModelCache& image, const ProjectileLook& look) {
    const float w = look.width, l = look.length, flame = w * 0.7f;
    std::vector<ModelPart> parts = {
        BoxPart("Root", -1, 0, 0, 0),
        BoxPart("Body", 0, 0, -w / 2, 0, w, w, l, look.body),
        BoxPart("Frame3_000bMFlare_Layer1", 1, 0, (w - flame) / 2, -l / 2 - 0.02f, flame, flame, 0.04f, 0xFFFFD060),
        BoxPart("Nose", 1, 0, w * 0.15f, l / 2 + w * 0.35f, w * 0.7f, w * 0.7f, w * 0.7f, look.nose),
    };
    if (look.fin > 0) {
        parts.push_back(BoxPart("FinV", 1, 0, (w - look.fin) / 2, -l * 0.4f, 0.02f, look.fin, l * 0.18f, look.body));
        parts.push_back(BoxPart("FinH", 1, 0, w / 2 - 0.01f, -l * 0.4f, look.fin, 0.02f, l * 0.18f, look.body));
    }
    FillModelParts(image, parts);
}

bool BuildProjectileModels(const BuildContext& context) {
    platform::SetProgramFolder(context.out);
    CBulletData list;
    if (!list.Load(SJIS("Data\\Bullet\\弾リスト.dat"))) {
        std::fprintf(stderr, "mkdata: no compiled bullet list\n");
        return false;
    }
    bool ok = true;
    for (int section : {kCannonShells, kGrenades, kMissiles, kRockets}) {
        CModelCache image;
        FillProjectileModel(image, LookOfProjectile(section));
        for (const BulletRecord& record : list.GetSection(section)) {
            const std::string model = ModelFileName(record.FileName);
            if (!model.empty()) ok = WriteModelImage(context.out / "Data" / "Bullet" / model, image) && ok;
        }
    }
    return ok;
}

}  // namespace fxmk
}  // namespace

std::vector<BuildStep> EffectBuildSteps() {
    return {{"effect models", fxmk::BuildEffectModels}, {"projectile models", fxmk::BuildProjectileModels}};
}
