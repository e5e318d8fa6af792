/*
 * Makes sample models out of plain solids and writes them as model files. A model starts as a list
 * of parts; FillParts turns each part into a frame, and a part with a size also into a mesh group
 * holding one box or cylinder level. The filled image is then serialised and written, with its
 * folders made on the way. Parts name their parent by list position, so the order of a list is
 * part of the model. The two steps here write one shared model under each file name found in a
 * text list; the exported functions offer the same path to other callers.
 */
#include "apps/mkdata/ModelSteps.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "apps/mkdata/ListSteps.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelCache.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBasicVertices = 1;

using Part = ModelPart;

// Text longer than size - 1 bytes is cut, so the field ends in a zero byte; the rest is cleared,
// so that equal names give equal bytes.
void SetText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::strncpy(field, text.c_str(), size - 1);
}

gfx::D3DCOLORVALUE ColourValue(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

CModelCache::Material MakeMaterial(uint32_t colour, uint32_t primitives, const std::string& texture = {}) {
    CModelCache::Material m;
    SetText(m.name, sizeof m.name, "Material");
    // Slots without a texture hold the word NONE rather than an empty name; only slot 0 can be
    // replaced below.
    for (auto& name : m.textures) SetText(name, CModelCache::kTextureNameSize, "NONE");
    if (!texture.empty()) {
        SetText(m.textures[0], CModelCache::kTextureNameSize, texture);
        m.blendTypes[0] = 1;  // the texture times the lit colour
    }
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

// The sign tells which way a triangle with edges a and b is wound as seen against n: edges (1,0,0)
// and (0,1,0) with n = (0,0,1) give 1, and swapping the edges gives -1.
float CrossDot(const Point& a, const Point& b, const float* n) {
    const float c[3] = {a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
                        a.v[0] * b.v[1] - a.v[1] * b.v[0]};
    return c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
}

// The box's eight corners: bit 0 picks +x, bit 1 the top, bit 2 +z.
std::vector<Point> BoxCorners(const float size[3]) {
    std::vector<Point> corners(8);
    for (int i = 0; i < 8; ++i) {
        // The solid stands on y = 0 and is centred on x and z: corner 5, bits 101, is +x, bottom,
        // +z.
        corners[size_t(i)] = {{(i & 1) ? size[0] / 2 : -size[0] / 2, (i & 2) ? size[1] : 0.0f,
                               (i & 4) ? size[2] / 2 : -size[2] / 2}};
    }
    return corners;
}

// The four corners of a side as a loop whose triangles (0,1,2) and (0,2,3) are clockwise seen
// from outside (the front faces), and the side's outward normal.
void SideLoop(const std::vector<Point>& corners, int side, int loop[4], float normal[3]) {
    // Sides are numbered axis * 2 + sign, so side 3 is axis 1, sign 1: the top. There u is z and v
    // is x, and the loop below becomes corners 2, 6, 7, 3, all with the top bit set.
    const int axis = side / 2, sign = side % 2;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) loop[i] = (sign << axis) | (steps[i][0] << u) | (steps[i][1] << v);
    normal[0] = normal[1] = normal[2] = 0.0f;
    normal[axis] = sign ? 1.0f : -1.0f;
    const Point& a = corners[size_t(loop[0])];
    // Opposite sides get the same walk round u and v, which is wound wrongly for one of them.
    // Swapping the second and fourth corners reverses the loop and keeps its start.
    if (CrossDot(Sub(corners[size_t(loop[1])], a), Sub(corners[size_t(loop[2])], a), normal) < 0)
        std::swap(loop[1], loop[3]);
}

void AppendVertex(std::vector<uint8_t>& out, const Point& p, const float normal[3], uint32_t colour, float tu,
                  float tv) {
    // Cleared first, so that a field not set below goes into the file as zero.
    MeshVertex vertex = {};
    std::memcpy(vertex.position, p.v, sizeof vertex.position);
    std::memcpy(vertex.normal, normal, sizeof vertex.normal);
    vertex.diffuse = colour;
    vertex.tex0[0] = vertex.tex1[0] = tu;
    vertex.tex0[1] = vertex.tex1[1] = tv;
    // The vertex is stored as its raw bytes, so MeshVertex must keep the size and layout that the
    // level's vertexSize announces.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&vertex);
    out.insert(out.end(), bytes, bytes + sizeof vertex);
}

// The sphere and box round a solid of this size standing on y = 0, centred on x and z.
void SetBounds(CModelCache::Level& level, const float size[3]) {
    const float half[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
    level.center[0] = level.center[2] = 0.0f;
    level.center[1] = half[1];
    // Half the box's diagonal, measured from the centre at half height: a size of 2 x 2 x 1 gives
    // the root of 1 + 1 + 0.25, which is 1.5.
    level.radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    const float low[3] = {-half[0], 0.0f, -half[2]}, high[3] = {half[0], size[1], half[2]};
    std::memcpy(level.boxMin, low, sizeof level.boxMin);
    std::memcpy(level.boxMax, high, sizeof level.boxMax);
}

// Drawing uses 24 vertices, four for each side, because a corner needs a different normal and
// texture position on each of its three sides. The collision mesh needs neither and shares the 8
// corners.
CModelCache::Level BoxLevel(const Part& part) {
    const std::vector<Point> corners = BoxCorners(part.size);
    CModelCache::Level level;
    SetText(level.name, sizeof level.name, part.name);
    level.kinds = kBasicVertices;
    level.vertexSize = CModelCache::kVertexSize;
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int side = 0; side < 6; ++side) {
        int loop[4];
        float normal[3];
        SideLoop(corners, side, loop, normal);
        const auto first = uint16_t(side * 4);
        for (int i = 0; i < 4; ++i)
            AppendVertex(level.vertices, corners[size_t(loop[i])], normal, part.colour, uv[i][0], uv[i][1]);
        level.indices.insert(level.indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                                   uint16_t(first + 2), uint16_t(first + 3)});
        // These numbers point into the 8 collision corners, not into the 24 drawn vertices that
        // level.indices uses.
        for (int i : {0, 1, 2, 0, 2, 3}) level.collisionFaces.push_back(uint16_t(loop[i]));
    }
    level.vertexCount = 24;
    for (const Point& p : corners) level.collisionVertices.insert(level.collisionVertices.end(), p.v, p.v + 3);
    level.materials.push_back(MakeMaterial(part.colour, 12, part.texture));
    SetBounds(level, part.size);
    return level;
}

// Appends the triangle (a, b, c) of the level's vertices, turned to face along the normal.
void AddFacing(CModelCache::Level& level, const std::vector<Point>& points, uint16_t a, uint16_t b, uint16_t c,
               const float normal[3]) {
    // Swapping two corners reverses the winding. The same numbers serve both meshes because the
    // cylinder adds each point to the vertices and the collision vertices alike.
    if (CrossDot(Sub(points[b], points[a]), Sub(points[c], points[a]), normal) < 0) std::swap(b, c);
    level.indices.insert(level.indices.end(), {a, b, c});
    level.collisionFaces.insert(level.collisionFaces.end(), {a, b, c});
}

// A cylinder along the axis, filling the box of the part's size across it: a ring of side
// quads with their own outward normals (each side's texture runs round once), and two caps.
CModelCache::Level CylinderLevel(const Part& part, int axis) {
    // 12 sides of 4 vertices and two caps of 25 make 98 vertices, and 24 side and 24 cap triangles
    // make 48, well within 16-bit indices.
    constexpr int kSides = 12;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float centre[3] = {0, part.size[1] / 2, 0};
    const float half[3] = {part.size[0] / 2, part.size[1] / 2, part.size[2] / 2};
    CModelCache::Level level;
    SetText(level.name, sizeof level.name, part.name);
    level.kinds = kBasicVertices;
    level.vertexSize = CModelCache::kVertexSize;
    std::vector<Point> points;
    // Keeps points, vertices and collision vertices in step; adding to one of them elsewhere would
    // make the returned index wrong for the others.
    auto add = [&](const Point& p, const float normal[3], float tu, float tv) {
        points.push_back(p);
        AppendVertex(level.vertices, p, normal, part.colour, tu, tv);
        level.collisionVertices.insert(level.collisionVertices.end(), p.v, p.v + 3);
        return uint16_t(points.size() - 1);
    };
    auto at = [&](int side, float end) {
        const float angle = 6.2831853f * float(side) / kSides;
        Point p = {{centre[0], centre[1], centre[2]}};
        p.v[axis] += end * half[axis];
        p.v[u] += std::cos(angle) * half[u];
        p.v[v] += std::sin(angle) * half[v];
        return p;
    };
    for (int side = 0; side < kSides; ++side) {
        // The normal points along the middle of the side, 15 degrees for side 0, and all four of
        // its corners share it, so the side is lit as flat.
        const float angle = 6.2831853f * (float(side) + 0.5f) / kSides;
        float normal[3] = {};
        normal[u] = std::cos(angle);
        normal[v] = std::sin(angle);
        const float tu0 = float(side) / kSides, tu1 = float(side + 1) / kSides;
        // Neighbouring sides share no vertices, since their normals differ. The last side ends at
        // side 12, where side 0 began, but with texture position 1 instead of 0.
        const uint16_t a = add(at(side, -1), normal, tu0, 1), b = add(at(side + 1, -1), normal, tu1, 1);
        const uint16_t c = add(at(side + 1, 1), normal, tu1, 0), d = add(at(side, 1), normal, tu0, 0);
        AddFacing(level, points, a, b, c, normal);
        AddFacing(level, points, a, c, d, normal);
    }
    // Each cap is a fan round a hub, with ring vertices of its own because its normal runs along
    // the axis. AddFacing turns the triangles for either end.
    for (float end : {-1.0f, 1.0f}) {
        float normal[3] = {};
        normal[axis] = end;
        Point middle = {{centre[0], centre[1], centre[2]}};
        middle.v[axis] += end * half[axis];
        const uint16_t hub = add(middle, normal, 0.5f, 0.5f);
        for (int side = 0; side < kSides; ++side) {
            const float a0 = 6.2831853f * float(side) / kSides, a1 = 6.2831853f * float(side + 1) / kSides;
            const uint16_t a = add(at(side, end), normal, 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
            const uint16_t b = add(at(side + 1, end), normal, 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
            AddFacing(level, points, hub, a, b, normal);
        }
    }
    level.vertexCount = uint32_t(points.size());
    level.materials.push_back(MakeMaterial(part.colour, uint32_t(level.indices.size() / 3), part.texture));
    SetBounds(level, part.size);
    return level;
}

CModelCache::Level SolidLevel(const Part& part) {
    switch (part.solid) {
        case Solid::kCylinderX: return CylinderLevel(part, 0);
        case Solid::kCylinderY: return CylinderLevel(part, 1);
        case Solid::kCylinderZ: return CylinderLevel(part, 2);
        case Solid::kBox: break;
    }
    return BoxLevel(part);
}

// A part with a zero size on any axis has no solid and becomes a bare frame.
bool HasBox(const Part& part) { return part.size[0] > 0 && part.size[1] > 0 && part.size[2] > 0; }

void FillParts(CModelCache& image, const std::vector<Part>& parts) {
    image.Clear();
    for (const Part& part : parts) {
        CModelCache::Frame frame;
        SetText(frame.name, sizeof frame.name, part.name);
        // Each part adds exactly one frame, in list order, so a part's position is also its frame
        // number and parent can be copied as it is; -1 marks the root.
        frame.parent = part.parent;
        frame.id = part.id;
        frame.matrix.Translation(part.offset[0], part.offset[1], part.offset[2]);
        if (HasBox(part)) {
            // Taken before the group is added, so the count is the new group's index.
            frame.mesh = int32_t(image.groups.size());
            image.groups.emplace_back().levels.push_back(SolidLevel(part));
        }
        image.frames.push_back(frame);
    }
    image.SetValid(true);
}

Part MakePart(std::string name, int32_t parent, Point offset, Point size = {}, uint32_t colour = 0xFF808080,
              int32_t id = 0) {
    Part part;
    part.name = std::move(name);
    part.parent = parent;
    std::memcpy(part.offset, offset.v, sizeof part.offset);
    std::memcpy(part.size, size.v, sizeof part.size);
    part.colour = colour;
    part.id = id;
    return part;
}

bool WriteImage(const fs::path& file, const CModelCache& image) { return WriteSampleFile(file, image.Serialize()); }

// ---- The models of the lists

void FillBulletModel(CModelCache& image) {
    // The numbers after the names are list positions: Body hangs from Root at 0, and the third
    // part from Body at 1.
    FillParts(image, {MakePart("Root", -1, {}),
                      MakePart("Body", 0, {}, {{0.05f, 0.05f, 0.2f}}, 0xFFC0A040),
                      MakePart("Frame3_000bMFlare_Layer1", 1, {{0, 0, -0.15f}}, {{0.1f, 0.1f, 0.01f}}, 0xFFFFC040)});
}

void FillSmallModel(CModelCache& image, uint32_t colour) {
    FillParts(image, {MakePart("Root", -1, {}), MakePart("Body", 0, {}, {{0.1f, 0.1f, 0.1f}}, colour)});
}

}  // namespace

bool ListedModels(const fs::path& text, std::set<std::string>& names) {
    std::string utf8;
    if (!platform::ReadWholeFile(text, kMaxListSourceBytes, utf8)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", text.c_str());
        return false;
    }
    std::istringstream lines(utf8);
    const std::string key = "ファイル名";
    for (std::string line; std::getline(lines, line);) {
        // Only the start of the line is compared, so a longer key that begins with these bytes
        // matches too. The text must be UTF-8 for the bytes to agree.
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos) continue;
        // The separator is three bytes long. The name runs to the end of the line, so a carriage
        // return and trailing blanks are cut off next.
        std::string name = line.substr(colon + 3);
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        // The word means "none": such an entry has no model file. A name listed twice is kept once
        // by the set.
        if (!name.empty() && name != "なし") names.insert(name);
    }
    return true;
}

namespace {

bool WriteListedModels(const BuildContext& context, const char* list, const char* folder,
                       void (*fill)(CModelCache& image)) {
    std::set<std::string> names;
    if (!ListedModels(context.source / "lists" / (std::string(list) + ".txt"), names)) return false;
    CModelCache image;
    // Filled once; all the listed files get the same model and differ in name only.
    fill(image);
    bool ok = true;
    // WriteImage stands before ok so that the remaining files are still tried after a failure. An
    // empty list writes nothing and succeeds.
    for (const std::string& name : names) ok = WriteImage(context.out / "Data" / folder / fs::path(name), image) && ok;
    return ok;
}

}  // namespace

ModelPart BoxPart(const char* name, int32_t parent, float x, float y, float z, float w, float h, float d,
                  uint32_t colour, int32_t id) {
    ModelPart part;
    part.name = name;
    part.parent = parent;
    part.offset[0] = x;
    part.offset[1] = y;
    part.offset[2] = z;
    part.size[0] = w;
    part.size[1] = h;
    part.size[2] = d;
    part.colour = colour;
    part.id = id;
    return part;
}

void FillModelParts(CModelCache& image, const std::vector<ModelPart>& parts) { FillParts(image, parts); }

std::string FrameInfoName(const std::string& model) {
    // Only the part after the last dot changes: A.B.X becomes A.B.PRM, and a name without a dot
    // comes back as it was.
    const size_t dot = model.find_last_of('.');
    return dot == std::string::npos ? model : model.substr(0, dot + 1) + "PRM";
}

bool WriteModelImage(const fs::path& file, const CModelCache& image) { return WriteImage(file, image); }

bool WriteSampleFile(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    // Callers need not make the folder first. A failure is reported here, so they only pass the
    // false on.
    fs::create_directories(file.parent_path(), ec);
    if (ec || !platform::WriteFileReplacing(file, bytes)) {
        std::fprintf(stderr, "mkdata: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

void FillBoxModel(CModelCache& image, const BoxModelDesc& desc) {
    std::vector<Part> parts = {MakePart("Root", -1, {}),
                               MakePart(desc.name, 0, {}, {{desc.width, desc.height, desc.depth}}, desc.colour)};
    // The extra frames hang from part 1, the box, and have no size, so they add positions but no
    // mesh.
    for (const SampleFrame& frame : desc.frames)
        parts.push_back(MakePart(frame.name, 1, {{frame.x, frame.y, frame.z}}, {}, 0, frame.id));
    FillParts(image, parts);
}

bool WriteBoxModel(const fs::path& file, const BoxModelDesc& desc) {
    CModelCache image;
    FillBoxModel(image, desc);
    return WriteImage(file, image);
}

std::vector<BuildStep> ModelBuildSteps() {
    return {
        {"bullet models", [](const BuildContext& c) { return WriteListedModels(c, "弾リスト", "Bullet", FillBulletModel); }},
        {"cartridge models",
         [](const BuildContext& c) {
             // The list writer takes a plain function pointer, so the colour is fixed inside a
             // lambda that captures nothing.
             return WriteListedModels(c, "薬莢リスト", "Cartridge",
                                      [](CModelCache& image) { FillSmallModel(image, 0xFFC8A040); });
         }},
    };
}
