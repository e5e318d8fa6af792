/*
 * Turns a loaded model into a flat image that can be saved, and turns saved bytes back into that
 * image. Capture walks the model's frames, meshes and animations, replaces pointers by indices and
 * texture paths by names relative to the model's folder, then merges equal materials; Serialize
 * lays the result out and Write puts it on disk. In the other direction Read loads the bytes and
 * Parse rebuilds the records, checks them and works out the texture paths. The write and read
 * helpers must agree field by field, since the format carries no field tags. Capture and Parse
 * mark the image valid as their last step, and Write refuses an unmarked one.
 */
#include "engine/render/ModelCache.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/core/ShiftJis.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAnim.h"
#include "platform/d3dx/ByteReader.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

namespace {

// Bits of Level::kinds, which can be combined: 1 + 4 = 5 stores 44-byte vertices followed by
// 24-byte morph records.
constexpr uint32_t kBasic = 1;
constexpr uint32_t kBone = 2;
constexpr uint32_t kMorph = 4;
constexpr uint32_t kField = 16;
// Engine model files are read whole; none comes near this.
constexpr size_t kMaxFileBytes = size_t(1) << 30;
// The least bytes a level record takes (empty arrays, no collision counts).
constexpr size_t kMinLevelSize = 64 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 12 + 12 + 12;
// A set without keys still takes its 256-byte name and four key counts, 272 bytes.
constexpr size_t kMinAnimationSize = 256 + 4 * 4;
// Marks a stage without a texture. ReadMaterial compares it with case, so "none" would be taken
// for a file name.
constexpr char kNoTexture[] = "NONE";

// Appends little-endian fields.
class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(char(v)); }
    // Low byte first whatever the machine's own order: 0x1234 is stored as 34 12. U32 builds on
    // this, low half first.
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    // Stores the bits rather than a converted number, so Reader::F32 gives back the same value.
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Floats(const float* v, size_t count) {
        for (size_t i = 0; i < count; ++i) F32(v[i]);
    }
    void Bytes(const void* data, size_t size) { m_bytes.append(static_cast<const char*>(data), size); }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Reads little-endian fields; every count is checked against the bytes left before anything
// is allocated for it.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_in(bytes.data(), bytes.size()) {}
    bool Ok() const { return m_in.Ok(); }
    // Asks for more bytes than an input can hold, which puts the reader into its failed state. A
    // rule broken in the data is then reported through Ok just like a short file.
    void Fail() { m_in.Skip(SIZE_MAX); }
    uint8_t U8() { return m_in.U8(); }
    uint16_t U16() { return m_in.U16(); }
    uint32_t U32() { return m_in.U32(); }
    int32_t I32() { return m_in.I32(); }
    float F32() { return std::bit_cast<float>(m_in.U32()); }
    void Floats(float* out, size_t count) {
        for (size_t i = 0; i < count; ++i) out[i] = F32();
    }
    // A text field: its bytes must hold a terminator.
    void Text(char* out, size_t size) {
        const uint8_t* p = m_in.Take(size);
        // On failure out keeps what it held, so callers test Ok before they rely on the text. The
        // terminator is required because the fields are later handled as C strings, for instance
        // by strcmp in ReadMaterial.
        if (!p || !std::memchr(p, 0, size)) return Fail();
        std::memcpy(out, p, size);
    }
    void Bytes(std::vector<uint8_t>& out, size_t size) {
        const uint8_t* p = m_in.Take(size);
        if (p) out.assign(p, p + size);
    }
    // A count of records of at least recordSize bytes each that must fit in what is left.
    uint32_t Count(size_t recordSize) {
        uint32_t count = m_in.U32();
        // The product is taken in 64 bits so that a huge count cannot wrap to a small size. With
        // 20-byte records and 60 bytes left, 3 passes and 4 fails. A failed count comes back as 0,
        // so the caller's resize makes an empty array and its loop does not run.
        if (Ok() && uint64_t(count) * recordSize > m_in.Remaining()) Fail();
        return Ok() ? count : 0;
    }

private:
    d3dx::ByteReader m_in;
};

void WriteMatrix(Writer& out, const CMatrix& m) { out.Floats(m.GetData(), 16); }

CMatrix ReadMatrix(Reader& in) {
    float raw[16];
    in.Floats(raw, 16);
    CMatrix m;
    m.SetData(raw);
    return m;
}

// Each colour is passed as four floats starting at r, which relies on r, g, b and a lying next to
// each other. With the power the record takes 4 * 16 + 4 = 68 bytes.
void WriteD3DMaterial(Writer& out, const gfx::D3DMATERIAL9& m) {
    out.Floats(&m.Diffuse.r, 4);
    out.Floats(&m.Ambient.r, 4);
    out.Floats(&m.Specular.r, 4);
    out.Floats(&m.Emissive.r, 4);
    out.F32(m.Power);
}

void ReadD3DMaterial(Reader& in, gfx::D3DMATERIAL9& m) {
    in.Floats(&m.Diffuse.r, 4);
    in.Floats(&m.Ambient.r, 4);
    in.Floats(&m.Specular.r, 4);
    in.Floats(&m.Emissive.r, 4);
    m.Power = in.F32();
}

// The path components of CP932 text, split at "\" and "/" outside double-byte characters.
std::vector<std::string> SplitPath(std::string_view path) {
    // Starts with one empty part, so text without a separator gives one part and a separator at
    // the end leaves an empty last one: "a\b\" gives "a", "b" and "".
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        // The second byte of a double-byte character can be 0x5C, the code of "\". Copying both
        // bytes together keeps such a character from being split. A lead byte at the very end has
        // no partner and is handled as a single byte.
        if (IsSjisLeadByte(uint8_t(c)) && i + 1 < path.size()) {
            parts.back() += c;
            parts.back() += path[++i];
        } else if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Path components with "." and empty parts dropped and each ".." taking back the part before
// it (kept where there is none).
std::vector<std::string> NormalPath(std::string_view path) {
    std::vector<std::string> parts;
    for (std::string& part : SplitPath(path)) {
        if (part.empty() || part == ".") continue;
        // A ".." is kept only when nothing but other ".." parts stands before it, so kept ones
        // gather at the front. "data\chr\..\tex" becomes data, tex, while "a\..\..\b" becomes
        // "..", b.
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace

bool CModelCache::TexturePath(std::string_view folder, std::string_view name, std::string& out) {
    // The name joins the folder: only without a folder does a leading separator make it a root path.
    if (name.empty() || (folder.empty() && (name[0] == '\\' || name[0] == '/'))) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    // The extra separator does no harm when the folder already ends in one, as NormalPath drops
    // empty parts. Folder "data\chr\" with name "..\tex\a.dds" gives "data\tex\a.dds". Testing the
    // first part is enough afterwards, because NormalPath leaves ".." parts only at the front.
    const std::vector<std::string> parts = NormalPath(std::string(folder) + '\\' + std::string(name));
    // As every game path: no climb above the program folder.
    if (!parts.empty() && parts.front() == "..") return false;
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    // The limit leaves room for a terminator in a texture field. An overlong path is still left in
    // out when this returns false, so the caller has to discard it, as ReadMaterial does.
    return !out.empty() && out.size() < CModelCache::kTextureNameSize;
}

namespace {

bool SameMaterial(const CModelCache::Material& a, const CModelCache::Material& b) {
    if (a.value != b.value) return false;
    if (std::memcmp(a.textures, b.textures, sizeof a.textures) != 0) return false;
    if (std::memcmp(a.blendTypes, b.blendTypes, sizeof a.blendTypes) != 0) return false;
    if (std::memcmp(&a.material, &b.material, sizeof a.material) != 0) return false;
    if (a.textureAnims.size() != b.textureAnims.size()) return false;
    for (size_t i = 0; i < a.textureAnims.size(); ++i) {
        if (a.textureAnims[i].type != b.textureAnims[i].type) return false;
        if (a.textureAnims[i].parameters != b.textureAnims[i].parameters) return false;
    }
    return true;
}

// Appends a material's index range (the part that lies inside the index list).
void AppendRange(const std::vector<uint16_t>& indices, const CModelCache::Material& m, std::vector<uint16_t>& out) {
    uint64_t first = m.startIndex;
    // Worked out in 64 bits, as start plus three indices per triangle can exceed 32 bits. Start 6
    // with 2 triangles covers indices 6 to 11. A range that starts beyond the list adds nothing,
    // because last is then cut to below first.
    uint64_t last = first + uint64_t(m.primitiveCount) * 3;
    if (last > indices.size()) last = indices.size();
    for (uint64_t i = first; i < last; ++i) out.push_back(indices[size_t(i)]);
}

// Rebuilds the index list so that the triangles of equal materials lie together. With A at 0 (2
// triangles), B at 6 (1) and another A at 9 (3), the result is A at 0 with 5 triangles and B at 15
// with 1. Returns false, leaving the level as it was, when no two materials are equal.
bool MergeLevel(CModelCache::Level& level) {
    std::vector<CModelCache::Material>& materials = level.materials;
    std::vector<bool> taken(materials.size(), false);
    std::vector<uint16_t> indices;
    std::vector<CModelCache::Material> kept;
    for (size_t i = 0; i < materials.size(); ++i) {
        if (taken[i]) continue;
        // A copy takes the new range while materials[i] keeps the old one, which still refers to
        // the old index list being read. The copy also means that the first of several equal
        // materials gives the joined one its name.
        CModelCache::Material current = materials[i];
        current.startIndex = uint32_t(indices.size());
        AppendRange(level.indices, materials[i], indices);
        for (size_t j = i + 1; j < materials.size(); ++j) {
            if (taken[j] || !SameMaterial(materials[i], materials[j])) continue;
            taken[j] = true;
            AppendRange(level.indices, materials[j], indices);
            current.primitiveCount += materials[j].primitiveCount;
        }
        kept.push_back(std::move(current));
    }
    // The new list is dropped here if nothing was joined. Otherwise it replaces the old one, and
    // indices that belonged to no material are gone.
    if (kept.size() == materials.size()) return false;
    level.indices = std::move(indices);
    materials = std::move(kept);
    return true;
}

// ---- Writing

void WriteFrame(Writer& out, const CModelCache::Frame& f) {
    out.I32(f.parent);
    out.I32(f.mesh);
    out.I32(f.animation);
    out.Bytes(f.name, sizeof f.name);
    out.I32(f.id);
    out.I32(f.channel);
    out.I32(f.billboard);
    WriteMatrix(out, f.matrix);
    out.U8(f.drawFlag);
    out.U8(f.captured);
}

// Without texture animations the record takes 64 + 4 + 1040 + 16 + 68 + 12 = 1204 bytes, which is
// kMaterialSize. A new field here has to change that constant and ReadMaterial as well.
void WriteMaterial(Writer& out, const CModelCache::Material& m) {
    out.Bytes(m.name, sizeof m.name);
    out.U32(m.value);
    out.Bytes(m.textures, sizeof m.textures);
    for (uint32_t blend : m.blendTypes) out.U32(blend);
    WriteD3DMaterial(out, m.material);
    out.U32(m.startIndex);
    out.U32(m.primitiveCount);
    out.U32(uint32_t(m.textureAnims.size()));
    for (const CModelCache::TextureAnim& anim : m.textureAnims) {
        // Only the type goes before the words, not their number. The reader gets the length from
        // TextureAnimBlockSize, so the block must hold exactly that many bytes: 11 words for type
        // 1, 8 for type 2.
        out.U32(anim.type);
        for (uint32_t word : anim.parameters) out.U32(word);
    }
}

void WriteLevel(Writer& out, const CModelCache::Level& l, int32_t version) {
    out.Bytes(l.name, sizeof l.name);
    out.U32(l.skinned);
    out.F32(l.lodDistance);
    out.U32(uint32_t(l.materials.size()));
    for (const CModelCache::Material& m : l.materials) WriteMaterial(out, m);
    out.U32(l.kinds);
    out.U32(l.vertexSize);
    out.U32(l.vertexCount);
    // The three arrays carry no lengths of their own. ReadLevel works them out from kinds and
    // vertexCount, so an array of another size would shift everything after it. CaptureLevel
    // resizes the arrays to keep this rule.
    out.Bytes(l.vertices.data(), l.vertices.size());
    out.Bytes(l.boneWeights.data(), l.boneWeights.size());
    out.Bytes(l.morphVertices.data(), l.morphVertices.size());
    out.U32(uint32_t(l.indices.size()));
    for (uint16_t index : l.indices) out.U16(index);
    out.F32(l.radius);
    out.Floats(l.center, 3);
    out.Floats(l.boxMin, 3);
    out.Floats(l.boxMax, 3);
    // Collision data came with version 2; an image read from a version 1 file is written back
    // without it, in the layout its version number promises.
    if (version < 2) return;
    out.U32(uint32_t(l.collisionVertices.size() / 3));
    out.Floats(l.collisionVertices.data(), l.collisionVertices.size());
    out.U32(uint32_t(l.collisionFaces.size() / 3));
    for (uint16_t index : l.collisionFaces) out.U16(index);
}

void WriteAnimation(Writer& out, const CModelCache::AnimationSet& a) {
    out.Bytes(a.name, sizeof a.name);
    out.U32(uint32_t(a.rotationKeys.size()));
    for (const RotationKey& k : a.rotationKeys) {
        out.U32(k.time);
        out.F32(k.x), out.F32(k.y), out.F32(k.z), out.F32(k.w);
    }
    // The loop fixes the order as scale keys before position keys, the order ReadAnimation
    // expects. Both lists use the same 16-byte record, so a swap would go unnoticed when read.
    for (const std::vector<VectorKey>* keys : {&a.scaleKeys, &a.positionKeys}) {
        out.U32(uint32_t(keys->size()));
        for (const VectorKey& k : *keys) {
            out.U32(k.time);
            out.F32(k.x), out.F32(k.y), out.F32(k.z);
        }
    }
    out.U32(uint32_t(a.matrixKeys.size()));
    for (const MatrixKey& k : a.matrixKeys) {
        out.U32(k.time);
        WriteMatrix(out, k.matrix);
    }
}

// ---- Reading

void ReadFrame(Reader& in, CModelCache::Frame& f) {
    f.parent = in.I32();
    f.mesh = in.I32();
    f.animation = in.I32();
    in.Text(f.name, sizeof f.name);
    f.id = in.I32();
    f.channel = in.I32();
    f.billboard = in.I32();
    f.matrix = ReadMatrix(in);
    f.drawFlag = in.U8();
    f.captured = in.U8();
}

// Reads one material and resolves its texture names against the model's folder. Returns false as
// soon as the input fails, which stops the level and in turn the whole Parse.
bool ReadMaterial(Reader& in, CModelCache::Material& m, std::string_view folder) {
    in.Text(m.name, sizeof m.name);
    m.value = in.U32();
    for (uint32_t stage = 0; stage < CModelCache::kStages; ++stage) {
        in.Text(m.textures[stage], CModelCache::kTextureNameSize);
        if (!in.Ok()) return false;
        if (std::strcmp(m.textures[stage], kNoTexture) == 0) continue;
        // A name that names nothing or climbs above the program folder is never opened: its
        // stage loads empty, as a texture that cannot be made does. The stored name is kept.
        if (!CModelCache::TexturePath(folder, m.textures[stage], m.texturePaths[stage])) m.texturePaths[stage].clear();
    }
    for (uint32_t& blend : m.blendTypes) blend = in.U32();
    ReadD3DMaterial(in, m.material);
    m.startIndex = in.U32();
    m.primitiveCount = in.U32();
    // The least record is a type word alone, for types whose block size is 0, hence 4 bytes each
    // in the check.
    m.textureAnims.resize(in.Count(4));
    for (CModelCache::TextureAnim& anim : m.textureAnims) {
        anim.type = in.U32();
        uint32_t words = CModelCache::TextureAnimBlockSize(anim.type) / 4;
        if (!in.Ok() || uint64_t(words) * 4 > UINT32_MAX) return false;
        anim.parameters.resize(words);
        for (uint32_t& word : anim.parameters) word = in.U32();
        if (!in.Ok()) return false;
    }
    return in.Ok();
}

// An empty list passes even when count is 0, so a level without geometry is accepted.
bool IndicesBelow(const std::vector<uint16_t>& indices, uint32_t count) {
    for (uint16_t index : indices)
        if (index >= count) return false;
    return true;
}

// Mirrors WriteLevel and then checks the level as a whole. The index checks wait until the end
// because they need the vertex count, the collision vertices and the full index list.
bool ReadLevel(Reader& in, CModelCache::Level& l, int32_t version, std::string_view folder) {
    in.Text(l.name, sizeof l.name);
    l.skinned = in.U32();
    l.lodDistance = in.F32();
    l.materials.resize(in.Count(CModelCache::kMaterialSize));
    for (CModelCache::Material& m : l.materials)
        if (!ReadMaterial(in, m, folder)) return false;
    l.kinds = in.U32();
    l.vertexSize = in.U32();
    l.vertexCount = in.U32();
    size_t perVertex = l.MainArraySize() + ((l.kinds & kMorph) ? CModelCache::kMorphVertexSize : 0);
    // vertexCount comes straight from the file, so the size is worked out in 64 bits and limited
    // before it is used as a length. For kinds 5 and 100 vertices it is 100 * (44 + 24) = 6800
    // bytes.
    uint64_t vertexBytes = uint64_t(l.vertexCount) * perVertex;
    if (!in.Ok() || vertexBytes > kMaxFileBytes) return false;
    size_t main = size_t(l.vertexCount) * l.MainArraySize();
    // The main array is either vertices or bone weights, told apart by record size. Without a main
    // array the length is 0 and both stay empty.
    in.Bytes(l.MainArraySize() == CModelCache::kBoneWeightSize ? l.boneWeights : l.vertices, main);
    if (l.kinds & kMorph) in.Bytes(l.morphVertices, size_t(l.vertexCount) * CModelCache::kMorphVertexSize);
    l.indices.resize(in.Count(2));
    for (uint16_t& index : l.indices) index = in.U16();
    l.radius = in.F32();
    in.Floats(l.center, 3);
    in.Floats(l.boxMin, 3);
    in.Floats(l.boxMax, 3);
    if (version >= 2) {
        // Counts are stored per vertex and per face, while the arrays hold single values: 12 bytes
        // give three floats, 6 bytes give three indices.
        l.collisionVertices.resize(size_t(in.Count(12)) * 3);
        in.Floats(l.collisionVertices.data(), l.collisionVertices.size());
        l.collisionFaces.resize(size_t(in.Count(6)) * 3);
        for (uint16_t& index : l.collisionFaces) index = in.U16();
    }
    if (!in.Ok()) return false;
    // Every index must name a vertex, and every subset lie inside the index list.
    if (!IndicesBelow(l.indices, l.vertexCount)) return false;
    if (!IndicesBelow(l.collisionFaces, uint32_t(l.collisionVertices.size() / 3))) return false;
    for (const CModelCache::Material& m : l.materials)
        if (uint64_t(m.startIndex) + uint64_t(m.primitiveCount) * 3 > l.indices.size()) return false;
    return true;
}

// Reads the part common to all key types, the count and each key's time, and leaves the values to
// fill. keySize is the size in the file, not of Key in memory: 4 bytes of time plus 16, 12 or 64
// bytes of values.
template <class Key, class Fill>
void ReadKeys(Reader& in, std::vector<Key>& keys, size_t keySize, Fill fill) {
    keys.resize(in.Count(keySize));
    for (Key& key : keys) {
        key.time = in.U32();
        fill(key);
    }
}

void ReadAnimation(Reader& in, CModelCache::AnimationSet& a) {
    in.Text(a.name, sizeof a.name);
    ReadKeys(in, a.rotationKeys, 20, [&in](RotationKey& k) {
        k.x = in.F32();
        k.y = in.F32();
        k.z = in.F32();
        k.w = in.F32();
    });
    auto vector = [&in](VectorKey& k) {
        k.x = in.F32();
        k.y = in.F32();
        k.z = in.F32();
    };
    ReadKeys(in, a.scaleKeys, 16, vector);
    ReadKeys(in, a.positionKeys, 16, vector);
    ReadKeys(in, a.matrixKeys, 68, [&in](MatrixKey& k) { k.matrix = ReadMatrix(in); });
}

// -1 stands for no link and is accepted; lower values are refused. With an empty array -1 is the
// only value that passes.
bool InRange(int32_t index, size_t count) { return index >= -1 && (index < 0 || size_t(index) < count); }

// Frame indices inside their arrays, and parent links that reach a root without a loop.
bool LinksValid(const CModelCache& image) {
    const auto& frames = image.frames;
    for (const CModelCache::Frame& f : frames) {
        if (!InRange(f.parent, frames.size()) || !InRange(f.mesh, image.groups.size()) ||
            !InRange(f.animation, image.animations.size()))
            return false;
    }
    // Runs after the range check, which makes the indexing below valid. A chain without a loop
    // visits fewer parents than there are frames, so reaching frames.size() steps proves a loop.
    // Two frames that are each other's parent are refused at the third step.
    for (const CModelCache::Frame& f : frames) {
        int32_t parent = f.parent;
        for (size_t steps = 0; parent >= 0; ++steps) {
            if (steps >= frames.size()) return false;
            parent = frames[size_t(parent)].parent;
        }
    }
    return true;
}

// Keeps the last separator and gives an empty view when there is none: "data\chr\a.x" gives
// "data\chr\". The result points into path, so that text has to outlive it.
std::string_view FolderOf(std::string_view path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace

uint32_t CModelCache::TextureAnimBlockSize(uint32_t type) {
    if (type == 1) return 44;
    if (type == 2) return 32;
    return 0;
}

// The order of the tests matters when bits are combined: bit 1 wins over bit 2, so kinds 3 stores
// 44-byte vertices and no separate bone weights. Morph records are not counted, so kinds 4 alone
// gives 0.
size_t CModelCache::Level::MainArraySize() const {
    if (kinds & kBasic) return kVertexSize;
    if (kinds & kBone) return kBoneWeightSize;
    if (kinds & kField) return kVertexSize;
    return 0;
}

bool CModelCache::Level::HasVertexRecords() const { return MainArraySize() == kVertexSize; }

void CModelCache::Clear() {
    version = kVersion;
    modelValue = 0;
    frames.clear();
    groups.clear();
    animations.clear();
    m_valid = false;
}

// Each array is preceded by its count, which Parse checks before allocating. The stored version is
// written as it stands and also steers WriteLevel, so header and layout agree.
std::string CModelCache::Serialize() const {
    Writer out;
    out.I32(version);
    out.U32(modelValue);
    out.U32(uint32_t(frames.size()));
    for (const Frame& f : frames) WriteFrame(out, f);
    out.U32(uint32_t(groups.size()));
    for (const Group& g : groups) {
        out.U32(g.lodEnable);
        out.U32(uint32_t(g.levels.size()));
        for (const Level& l : g.levels) WriteLevel(out, l, version);
    }
    out.U32(uint32_t(animations.size()));
    for (const AnimationSet& a : animations) WriteAnimation(out, a);
    return out.Take();
}

bool CModelCache::Parse(std::string_view bytes, std::string_view folder) {
    Clear();
    Reader in(bytes);
    version = in.I32();
    modelValue = in.U32();
    // A failed read here needs no test of its own: Count gives 0 from then on, the loops below do
    // nothing and the Ok test at the end refuses the file.
    frames.resize(in.Count(kFrameSize));
    for (Frame& f : frames) ReadFrame(in, f);
    // A group takes at least 8 bytes, its flag and its level count.
    groups.resize(in.Count(8));
    for (Group& g : groups) {
        g.lodEnable = in.U32();
        g.levels.resize(in.Count(kMinLevelSize));
        for (Level& l : g.levels)
            if (!ReadLevel(in, l, version, folder)) return Clear(), false;
    }
    animations.resize(in.Count(kMinAnimationSize));
    for (AnimationSet& a : animations) ReadAnimation(in, a);
    if (!in.Ok() || !LinksValid(*this)) return Clear(), false;
    m_valid = true;
    return true;
}

// Clears first, so a file that cannot be opened also leaves an empty image. The bytes are needed
// only during Parse, which copies what it keeps.
bool CModelCache::Read(const char* path) {
    Clear();
    if (!path) return false;
    FILE* file = platform::OpenGameFile(path, "rb");
    if (!file) return false;
    std::string bytes;
    char buffer[65536];
    size_t got;
    // The size is tested between blocks, so the text can pass the limit by up to one buffer before
    // the loop ends; the test below then refuses it.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kMaxFileBytes)
        bytes.append(buffer, got);
    // A short read means either the end of the file or an error, and ferror tells them apart. It
    // has to be asked before the file is closed.
    bool failed = std::ferror(file) != 0 || bytes.size() > kMaxFileBytes;
    std::fclose(file);
    if (failed) return false;
    return Parse(bytes, FolderOf(path));
}

bool CModelCache::Write(const char* path) {
    if (!m_valid || !path) return false;
    auto native = platform::ResolveGamePath(path, platform::PathUse::Write);
    return native && platform::WriteFileReplacing(*native, Serialize());
}

// Returns true whether or not anything was joined.
bool CModelCache::MergeMaterials() {
    for (Group& g : groups)
        for (Level& l : g.levels)
            if (l.materials.size() > 1) MergeLevel(l);
    return true;
}

namespace {

// Copies at most size - 1 bytes, so a 64-byte field holds 63 characters and a terminator. Clearing
// the whole field first matters because SameMaterial and Serialize use all its bytes. Null text
// gives an empty field.
void CopyText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text) std::memcpy(field, text, strnlen(text, size - 1));
}

bool SamePart(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// The texture's name relative to the model's folder (parts compared without regard to case),
// climbing out of it with ".." where the texture lies beside it; the name whole when the two
// share no first folder.
std::string RelativeName(std::string_view name, std::string_view folder) {
    const std::vector<std::string> file = NormalPath(name), base = NormalPath(folder);
    // Counts the leading folders both paths share. The "+ 1" keeps the file name out of the count
    // even if a folder has the same name.
    size_t common = 0;
    while (common < base.size() && common + 1 < file.size() && SamePart(base[common], file[common])) ++common;
    std::string out;
    if (common == 0 && !base.empty()) {
        while (!name.empty() && (name[0] == '\\' || name[0] == '/')) name.remove_prefix(1);
        return std::string(name);
    }
    // One "..\" for each folder left in base, then the rest of the file's path. For
    // "data\tex\a.dds" seen from "data\chr\" one folder is shared, which gives "..\tex\a.dds";
    // TexturePath turns that back into the first path.
    for (size_t up = common; up < base.size(); ++up) out += "..\\";
    for (size_t i = common; i < file.size(); ++i) {
        if (i > common) out += '\\';
        out += file[i];
    }
    return out;
}

// Copies the records as they lie in memory, so T must be plain data whose size equals the record
// size in the file.
template <class T>
std::vector<uint8_t> RecordBytes(const std::vector<T>& records) {
    std::vector<uint8_t> out(records.size() * sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

CModelCache::Material CaptureMaterial(CMaterial* material, std::string_view folder) {
    CModelCache::Material m;
    CopyText(m.name, sizeof m.name, material->GetName());
    m.value = material->GetStoredValue();
    for (uint32_t stage = 0; stage < CModelCache::kStages; ++stage) {
        CTexture* texture = material->GetTexture(stage);
        std::string name = texture ? RelativeName(texture->GetName(), folder) : kNoTexture;
        CopyText(m.textures[stage], CModelCache::kTextureNameSize, name.c_str());
        m.blendTypes[stage] = material->GetBlendType(stage);
    }
    material->GetMaterial(&m.material);
    m.startIndex = material->GetStartIndex();
    m.primitiveCount = material->GetPrimitiveCount();
    for (CRefObject* o = material->GetFirstTextureAnim(); o; o = o->GetNext()) {
        auto* anim = static_cast<CTextureAnim*>(o);
        const uint32_t* block = anim->GetParameters();
        // The size is in bytes and the block is copied as 32-bit words, so 44 bytes become 11
        // words.
        m.textureAnims.push_back({anim->GetType(), std::vector<uint32_t>(block, block + anim->GetParameterSize() / 4)});
    }
    return m;
}

CModelCache::Level CaptureLevel(CMesh* mesh, std::string_view folder) {
    CModelCache::Level l;
    CopyText(l.name, sizeof l.name, mesh->GetName());
    l.skinned = mesh->IsSkinned() ? 1 : 0;
    l.lodDistance = mesh->GetLodDistance();
    for (CRefObject* o = mesh->GetFirstMaterial(); o; o = o->GetNext())
        l.materials.push_back(CaptureMaterial(static_cast<CMaterial*>(o), folder));
    l.kinds = mesh->GetVertexKinds();
    l.vertexSize = CMesh::VertexSizeOf(l.kinds);
    const MeshData* data = mesh->GetMeshData();
    // The vertex list sets the count for all three arrays. A mesh without data gives 0 and is
    // stored as an empty level.
    size_t count = data ? data->vertices.size() : 0;
    l.vertexCount = uint32_t(count);
    if (data) {
        if (l.HasVertexRecords()) l.vertices = RecordBytes(data->vertices);
        if (l.MainArraySize() == CModelCache::kBoneWeightSize) l.boneWeights = RecordBytes(data->boneWeights);
        if (l.kinds & kMorph) l.morphVertices = RecordBytes(data->morphVertices);
        l.indices = data->indices;
    }
    // The stored arrays must match the count the record gives them.
    l.vertices.resize(l.HasVertexRecords() ? count * CModelCache::kVertexSize : 0);
    // Surplus bytes are cut and missing ones filled with zeros. With 10 vertices but 8 bone
    // weights, 96 bytes grow to 120.
    l.boneWeights.resize(l.MainArraySize() == CModelCache::kBoneWeightSize ? count * CModelCache::kBoneWeightSize : 0);
    l.morphVertices.resize((l.kinds & kMorph) ? count * CModelCache::kMorphVertexSize : 0);
    l.radius = mesh->GetRadius();
    CVector3 v;
    mesh->GetCenter(&v);
    // Copies 12 bytes, relying on the vector beginning with its three floats.
    std::memcpy(l.center, &v, sizeof l.center);
    mesh->GetBoxMin(&v);
    std::memcpy(l.boxMin, &v, sizeof l.boxMin);
    mesh->GetBoxMax(&v);
    std::memcpy(l.boxMax, &v, sizeof l.boxMax);
    const CVector3* collision = mesh->GetCollisionVertices();
    for (uint32_t i = 0; i < mesh->GetCollisionVertexCount(); ++i)
        l.collisionVertices.insert(l.collisionVertices.end(), {collision[i].x, collision[i].y, collision[i].z});
    const uint16_t* faces = mesh->GetCollisionFaces();
    l.collisionFaces.assign(faces, faces + size_t(mesh->GetCollisionFaceCount()) * 3);
    return l;
}

}  // namespace

// A null model returns before Clear, so the image held so far survives that call.
bool CModelCache::Capture(CModel* model) {
    if (!model) return false;
    Clear();
    version = kVersion;
    modelValue = model->GetUserValue();
    std::string_view folder = FolderOf(model->GetName());
    for (int32_t i = 0; i < model->GetFrameCount(); ++i) {
        CFrame* source = model->GetFrame(i);
        Frame f;
        // Links are stored as positions in the model's own lists. Frames, meshes and animations
        // must therefore be added in the model's order, without skipping one.
        f.parent = model->GetFrameIndex(source->GetParent());
        f.mesh = model->GetMeshIndex(source->GetMesh());
        f.animation = model->GetAnimationIndex(source->GetAnimation());
        CopyText(f.name, sizeof f.name, source->GetName());
        f.id = source->GetId();
        f.channel = source->GetChannel();
        f.billboard = source->GetBillboard();
        // Takes the initial matrix rather than the current one, so a pose in progress does not end
        // up in the file.
        f.matrix = source->GetInitialMatrix();
        f.drawFlag = source->IsDrawEnabled() ? 1 : 0;
        f.captured = 1;
        frames.push_back(f);
    }
    for (int32_t i = 0; i < model->GetMeshCount(); ++i) {
        CMesh* mesh = model->GetMesh(i);
        Group g;
        g.lodEnable = mesh->IsLodEnabled() ? 1 : 0;
        // The mesh itself is the first level, followed by its chain of further levels, so order in
        // the group is order in the chain.
        for (CMesh* level = mesh; level; level = level->GetNextLod()) g.levels.push_back(CaptureLevel(level, folder));
        groups.push_back(std::move(g));
    }
    for (int32_t i = 0; i < model->GetAnimationCount(); ++i) {
        CAnimation* source = model->GetAnimation(i);
        AnimationSet a;
        CopyText(a.name, sizeof a.name, source->GetName());
        a.rotationKeys.assign(source->GetRotationKeys(), source->GetRotationKeys() + source->GetRotationKeyCount());
        a.scaleKeys.assign(source->GetScaleKeys(), source->GetScaleKeys() + source->GetScaleKeyCount());
        a.positionKeys.assign(source->GetPositionKeys(), source->GetPositionKeys() + source->GetPositionKeyCount());
        a.matrixKeys.assign(source->GetMatrixKeys(), source->GetMatrixKeys() + source->GetMatrixKeyCount());
        animations.push_back(std::move(a));
    }
    // Works on the captured levels, after all of them are filled.
    MergeMaterials();
    m_valid = true;
    return true;
}
