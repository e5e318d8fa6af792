#pragma once
// The in-memory image of an engine model file: frames, mesh groups (levels of detail) with
// their materials, texture animations and geometry, and animation sets. It captures a loaded
// model, writes the image to a file and reads a file back.
//
// Model files are outside input: Read checks every count, index, parent link and length
// against the bytes present and the arrays it indexes, refuses parent links that loop,
// fails on a short file, and keeps texture names inside the model's data folder. A refused
// file leaves the image cleared.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/render/Animation.h"
#include "platform/gfx/D3D9Types.h"

class CModel;

class CModelCache {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr uint32_t kStages = 4;
    static constexpr size_t kTextureNameSize = 260;
    // Record sizes in the file.
    static constexpr size_t kHeaderSize = 12;
    static constexpr size_t kFrameSize = 346;
    static constexpr size_t kMaterialSize = 1204;
    static constexpr size_t kVertexSize = 44;
    static constexpr size_t kMorphVertexSize = 24;
    static constexpr size_t kBoneWeightSize = 12;
    // Bytes of a texture animation's parameter block by type (0 for types without one).
    static uint32_t TextureAnimBlockSize(uint32_t type);
    // The game path of a texture named relative to a model's folder, "." and ".." worked out; a
    // name that begins with a separator joins the folder too. False (nothing to open) for an
    // empty or drive name, a root name with no folder to join, and one that climbs above the
    // program folder.
    static bool TexturePath(std::string_view folder, std::string_view name, std::string& out);

    struct Frame {
        int32_t parent = -1;
        int32_t mesh = -1;
        int32_t animation = -1;
        char name[256] = {};
        int32_t id = 0;
        int32_t channel = 0;
        int32_t billboard = 0;
        CMatrix matrix;
        uint8_t drawFlag = 1;
        uint8_t captured = 1;
    };
    struct TextureAnim {
        uint32_t type = 0;
        std::vector<uint32_t> parameters;  // the block's words as stored
    };
    struct Material {
        char name[64] = {};
        uint32_t value = 0;
        // As stored: "NONE" or the path relative to the model file's folder.
        char textures[kStages][kTextureNameSize] = {};
        // Filled by Read: the texture's game path (folder and stored name); empty for "NONE" and
        // for a name that is not opened (empty, or leaving the data folder).
        std::array<std::string, kStages> texturePaths;
        uint32_t blendTypes[kStages] = {};
        gfx::D3DMATERIAL9 material = {};
        uint32_t startIndex = 0;
        uint32_t primitiveCount = 0;
        std::vector<TextureAnim> textureAnims;
    };
    struct Level {
        char name[64] = {};
        uint32_t skinned = 0;
        float lodDistance = 0.0f;
        std::vector<Material> materials;
        uint32_t kinds = 0;
        uint32_t vertexSize = 0;
        uint32_t vertexCount = 0;
        // The vertex arrays as stored (little-endian records of 44, 12 and 24 bytes).
        std::vector<uint8_t> vertices;
        std::vector<uint8_t> boneWeights;
        std::vector<uint8_t> morphVertices;
        std::vector<uint16_t> indices;
        float radius = 0.0f;
        float center[3] = {};
        float boxMin[3] = {};
        float boxMax[3] = {};
        std::vector<float> collisionVertices;  // three per vertex
        std::vector<uint16_t> collisionFaces;  // three per face

        // Which vertex array the kinds store: 0 none, else bytes per vertex of the main array.
        size_t MainArraySize() const;
        bool HasVertexRecords() const;  // the main array holds 44-byte vertices
    };
    struct Group {
        uint32_t lodEnable = 0;
        std::vector<Level> levels;
    };
    struct AnimationSet {
        char name[256] = {};
        std::vector<RotationKey> rotationKeys;
        std::vector<VectorKey> scaleKeys;
        std::vector<VectorKey> positionKeys;
        std::vector<MatrixKey> matrixKeys;
    };

    CModelCache() = default;
    virtual ~CModelCache() = default;
    CModelCache(const CModelCache&) = delete;
    CModelCache& operator=(const CModelCache&) = delete;

    // Fills the image from a loaded model; false for a null model.
    virtual bool Capture(CModel* model);
    virtual void Clear();
    // False when the image is not valid or the file cannot be written (the old file stays).
    virtual bool Write(const char* path);
    // False when the file cannot be opened or is refused.
    virtual bool Read(const char* path);
    // Joins equal materials of every level into one, moving their index ranges together.
    virtual bool MergeMaterials();

    // The file's bytes for the image, and the image for a file's bytes (folder: the model
    // file's folder, prefixed to texture names). Parse clears the image on refusal.
    std::string Serialize() const;
    bool Parse(std::string_view bytes, std::string_view folder);

    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }

    int32_t version = kVersion;
    uint32_t modelValue = 0;
    std::vector<Frame> frames;
    std::vector<Group> groups;
    std::vector<AnimationSet> animations;

private:
    bool m_valid = false;
};
