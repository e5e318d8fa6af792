#include "apps/mkdata/ModelSteps.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <system_error>

#include "engine/render/MeshData.h"
#include "engine/render/ModelCache.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBasicVertices = 1;

void SetText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::strncpy(field, text.c_str(), size - 1);
}

CModelCache::Frame MakeFrame(const std::string& name, int32_t parent, float x, float y, float z) {
    CModelCache::Frame frame;
    SetText(frame.name, sizeof frame.name, name);
    frame.parent = parent;
    frame.matrix.Translation(x, y, z);
    return frame;
}

gfx::D3DCOLORVALUE ColourValue(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

CModelCache::Material MakeMaterial(uint32_t colour, uint32_t primitives) {
    CModelCache::Material m;
    SetText(m.name, sizeof m.name, "Material");
    for (auto& texture : m.textures) SetText(texture, CModelCache::kTextureNameSize, "NONE");
    m.material.Diffuse = ColourValue(colour);
    m.material.Ambient = m.material.Diffuse;
    m.material.Power = 1.0f;
    m.primitiveCount = primitives;
    return m;
}

struct Point {
    float v[3];
};

Point Sub(const Point& a, const Point& b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}}; }

float CrossDot(const Point& a, const Point& b, const float* n) {
    const float c[3] = {a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
                        a.v[0] * b.v[1] - a.v[1] * b.v[0]};
    return c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
}

// The box's eight corners: bit 0 picks +x, bit 1 the top, bit 2 +z.
std::vector<Point> BoxCorners(const BoxModelDesc& desc) {
    std::vector<Point> corners(8);
    for (int i = 0; i < 8; ++i) {
        corners[size_t(i)] = {{(i & 1) ? desc.width / 2 : -desc.width / 2, (i & 2) ? desc.height : 0.0f,
                               (i & 4) ? desc.depth / 2 : -desc.depth / 2}};
    }
    return corners;
}

// The four corners of a side as a loop whose triangles (0,1,2) and (0,2,3) are clockwise seen
// from outside (the front faces), and the side's outward normal.
void SideLoop(const std::vector<Point>& corners, int side, int loop[4], float normal[3]) {
    const int axis = side / 2, sign = side % 2;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) loop[i] = (sign << axis) | (steps[i][0] << u) | (steps[i][1] << v);
    normal[0] = normal[1] = normal[2] = 0.0f;
    normal[axis] = sign ? 1.0f : -1.0f;
    const Point& a = corners[size_t(loop[0])];
    if (CrossDot(Sub(corners[size_t(loop[1])], a), Sub(corners[size_t(loop[2])], a), normal) < 0) std::swap(loop[1], loop[3]);
}

void AppendVertex(std::vector<uint8_t>& out, const Point& p, const float normal[3], uint32_t colour, float tu,
                  float tv) {
    MeshVertex vertex = {};
    std::memcpy(vertex.position, p.v, sizeof vertex.position);
    std::memcpy(vertex.normal, normal, sizeof vertex.normal);
    vertex.diffuse = colour;
    vertex.tex0[0] = vertex.tex1[0] = tu;
    vertex.tex0[1] = vertex.tex1[1] = tv;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&vertex);
    out.insert(out.end(), bytes, bytes + sizeof vertex);
}

CModelCache::Level BoxLevel(const BoxModelDesc& desc) {
    const std::vector<Point> corners = BoxCorners(desc);
    CModelCache::Level level;
    SetText(level.name, sizeof level.name, desc.name);
    level.kinds = kBasicVertices;
    level.vertexSize = CModelCache::kVertexSize;
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int side = 0; side < 6; ++side) {
        int loop[4];
        float normal[3];
        SideLoop(corners, side, loop, normal);
        const auto first = uint16_t(side * 4);
        for (int i = 0; i < 4; ++i) AppendVertex(level.vertices, corners[size_t(loop[i])], normal, desc.colour, uv[i][0], uv[i][1]);
        level.indices.insert(level.indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                                   uint16_t(first + 2), uint16_t(first + 3)});
        for (int i : {0, 1, 2, 0, 2, 3}) level.collisionFaces.push_back(uint16_t(loop[i]));
    }
    level.vertexCount = 24;
    for (const Point& p : corners) level.collisionVertices.insert(level.collisionVertices.end(), p.v, p.v + 3);
    level.materials.push_back(MakeMaterial(desc.colour, 12));
    const float half[3] = {desc.width / 2, desc.height / 2, desc.depth / 2};
    level.center[1] = half[1];
    level.radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    std::memcpy(level.boxMin, corners[0].v, sizeof level.boxMin);
    std::memcpy(level.boxMax, corners[7].v, sizeof level.boxMax);
    return level;
}

}  // namespace

void FillBoxModel(CModelCache& image, const BoxModelDesc& desc) {
    image.Clear();
    image.frames.push_back(MakeFrame("Root", -1, 0, 0, 0));
    CModelCache::Frame box = MakeFrame(desc.name, 0, 0, 0, 0);
    box.mesh = 0;
    image.frames.push_back(box);
    for (const SampleFrame& frame : desc.frames) image.frames.push_back(MakeFrame(frame.name, 1, frame.x, frame.y, frame.z));
    CModelCache::Group group;
    group.levels.push_back(BoxLevel(desc));
    image.groups.push_back(std::move(group));
    image.SetValid(true);
}

bool WriteBoxModel(const fs::path& file, const BoxModelDesc& desc) {
    CModelCache image;
    FillBoxModel(image, desc);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return !ec && platform::WriteFileReplacing(file, image.Serialize());
}

std::vector<BuildStep> ModelBuildSteps() { return {}; }
