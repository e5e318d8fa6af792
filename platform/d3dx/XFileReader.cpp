// Reads the standard templates of a .X file from its tokens (XFile.h).
#include <cmath>
#include <map>

#include "platform/d3dx/XFile.h"
#include "platform/d3dx/XFileTokens.h"

namespace d3dx {

namespace {

// Recursive-descent parser over one token list. The first failure clears m_ok; from then on
// Number, Expect and the readers built on them give zero, null or empty values, so callers need no
// test after each value and the loops that check m_ok stop. A template reader starts just past its
// object's opening brace and has to leave m_pos just past the closing one, which is why most of
// them end in SkipChildren or Children.
class XFileParser {
public:
    // Keeps references to the list and its tokens, so the list has to outlive the parser.
    explicit XFileParser(const XTokenList& tokens) : m_list(tokens), m_t(tokens.Tokens()) {}

    bool Read(XFileScene* scene) {
        while (m_ok && !AtEnd()) {
            if (Peek(XTokenKind::Separator)) {
                ++m_pos;
            } else if (Peek(XTokenKind::Template)) {
                // A declaration is a name and a braced body. SkipBody only balances braces, so the
                // member types and array brackets inside need no parsing.
                ++m_pos;
                Expect(XTokenKind::Name);
                Expect(XTokenKind::OpenBrace);
                SkipBody();
            } else {
                ReadTopObject(scene);
            }
        }
        return m_ok;
    }

private:
    struct Header {
        std::string type, name;
    };

    // ---- tokens ----

    bool AtEnd() const { return m_pos >= m_t.size(); }
    bool Peek(XTokenKind kind) const { return !AtEnd() && m_t[m_pos].kind == kind; }
    size_t Remaining() const { return m_t.size() - m_pos; }
    bool Fail() { return m_ok = false; }
    // Data that reads well but makes no sense (an index past its list, counts that disagree):
    // the object holding it is damaged, the file around it may still be whole.
    bool Damaged() {
        // Readers below ReadMesh set this flag and ReadMeshInto tests it, turning the failure into
        // a mesh that is left out.
        m_damaged = true;
        return Fail();
    }

    const XToken* Expect(XTokenKind kind) {
        // On a mismatch the token stays unread and the whole parse is marked failed, so Expect is
        // for tokens that must be there; optional ones are tested with Peek first.
        if (!m_ok || !Peek(kind)) return Fail(), nullptr;
        return &m_t[m_pos++];
    }

    void SkipSeparators() {
        while (Peek(XTokenKind::Separator)) ++m_pos;
    }

    // A data value: separators before it are passed over.
    double Number() {
        SkipSeparators();
        // Integer tokens are accepted for floating-point values too, since a text file may write 1
        // for 1.0.
        if (!m_ok || !(Peek(XTokenKind::Integer) || Peek(XTokenKind::Float))) return Fail(), 0;
        return m_list.Number(m_t[m_pos++]);
    }
    float Float() {
        const double v = Number();
        // Values from here on round to an infinite float, as one spelled "inf" is.
        constexpr double kFloatOverflow = 0x1.ffffffp127;
        // The limit lies halfway between the largest float, 0x1.fffffep127, and 2^128; rounding to
        // nearest goes up to infinity from there. A NaN compares false and so fails as well.
        return std::fabs(v) < kFloatOverflow ? float(v) : (Fail(), 0.0f);
    }
    uint32_t Dword() {
        SkipSeparators();
        const XToken* t = Expect(XTokenKind::Integer);
        // The -1 for a missing token falls outside the range tested next, so a missing and a
        // negative value end the same way.
        const double value = t ? m_list.Number(*t) : -1;
        if (!(value >= 0 && value <= 4294967295.0)) return Fail(), 0;  // "nan" spells a number too
        return uint32_t(value);
    }
    uint16_t Word() {
        uint32_t v = Dword();
        return v <= 0xFFFF ? uint16_t(v) : (Fail(), uint16_t(0));
    }
    std::string String() {
        SkipSeparators();
        const XToken* t = Expect(XTokenKind::String);
        return t ? std::string(m_list.Text(*t)) : std::string();
    }
    // A count of items each taking at least `tokensEach` tokens: no larger than the data.
    uint32_t Count(size_t tokensEach) {
        uint32_t n = Dword();
        // Checked before the caller sizes a vector, so a huge count cannot cause a huge
        // allocation. With 30 tokens left, Count(3) accepts at most 10. Separators are among the
        // remaining tokens, so this is only an upper bound; data that runs out later still fails
        // in the value readers.
        if (m_ok && n > Remaining() / tokensEach) Fail();
        return m_ok ? n : 0;
    }
    Vector3 Vector() {
        Vector3 v;
        v.x = Float();
        v.y = Float();
        v.z = Float();
        return v;
    }
    gfx::D3DCOLORVALUE Colour(bool alpha) {
        gfx::D3DCOLORVALUE c;
        c.r = Float();
        c.g = Float();
        c.b = Float();
        c.a = alpha ? Float() : 1.0f;
        return c;
    }
    Matrix ReadMatrix() {
        Matrix m;
        // Sixteen values, row by row.
        for (auto& row : m.m)
            for (float& v : row) v = Float();
        return m;
    }

    // ---- object structure ----

    // "Type [name] {" with an optional GUID after the brace.
    bool ReadHeader(Header* h) {
        const XToken* type = Expect(XTokenKind::Name);
        if (!type) return false;
        h->type = m_list.Text(*type);
        // The tokenizer classes a word such as 01 as a number, so an object's name may arrive as
        // an Integer or Float token; its text is the name all the same.
        if (Peek(XTokenKind::Name) || Peek(XTokenKind::Integer) || Peek(XTokenKind::Float)) h->name = m_list.Text(m_t[m_pos++]);
        if (Peek(XTokenKind::Guid)) ++m_pos;
        if (!Expect(XTokenKind::OpenBrace)) return false;
        if (Peek(XTokenKind::Guid)) ++m_pos;
        return true;
    }

    // Passes over the rest of an object whose opening brace has been read.
    void SkipBody() {
        // Counts braces in a loop instead of recursing, so skipped objects use no stack and do not
        // count towards kMaxXObjectDepth. For "{ } }" the depth goes 1, 2, 1, 0 and the last brace
        // ends the body.
        int depth = 1;
        while (m_ok && depth > 0) {
            if (AtEnd()) return void(Fail());
            XTokenKind k = m_t[m_pos++].kind;
            depth += k == XTokenKind::OpenBrace ? 1 : k == XTokenKind::CloseBrace ? -1 : 0;
        }
    }

    // Walks the child objects up to the closing brace: data references go to onReference,
    // objects to onChild (which reads or skips their bodies).
    template <typename Child, typename Reference>
    void Children(Child onChild, Reference onReference) {
        // Failing instead of returning keeps this increment paired with the decrement at the end,
        // because the loop below then does not run.
        if (++m_depth > kMaxXObjectDepth) Fail();
        while (m_ok) {
            SkipSeparators();
            if (AtEnd()) {
                // The tokens ended before the object's closing brace.
                Fail();
            } else if (Peek(XTokenKind::CloseBrace)) {
                ++m_pos;
                break;
            } else if (Peek(XTokenKind::OpenBrace)) {
                onReference(ReadReference());
            } else {
                Header h;
                // onChild is called just past the child's opening brace and must consume its
                // closing brace. If it stopped short, the loop would take the rest of the child
                // for siblings, and the child's brace for the end of this object.
                if (ReadHeader(&h)) onChild(h);
            }
        }
        --m_depth;
    }
    template <typename Child>
    void Children(Child onChild) {
        Children(onChild, [](const std::string&) {});
    }
    void SkipChildren() {
        // Stricter than SkipBody: only child objects and references may stand before the closing
        // brace. Data values left over after a reader has taken its own, such as a surplus number,
        // make the parse fail here.
        Children([this](const Header&) { SkipBody(); });
    }

    // "{ name [GUID] }" or "{ GUID }".
    std::string ReadReference() {
        Expect(XTokenKind::OpenBrace);
        std::string name;
        if (Peek(XTokenKind::Name)) name = m_list.Text(m_t[m_pos++]);
        // The GUID is dropped, so a reference by GUID alone gives an empty name.
        if (Peek(XTokenKind::Guid)) ++m_pos;
        Expect(XTokenKind::CloseBrace);
        return name;
    }

    // ---- templates ----

    void ReadTopObject(XFileScene* scene) {
        Header h;
        if (!ReadHeader(&h)) return;
        if (h.type == "Frame") {
            // The index is the size before the append, so it names the element added on the next
            // line.
            scene->order.push_back({XObjectRef::kFrame, uint32_t(scene->frames.size())});
            scene->frames.emplace_back();
            // The pointer into the vector stays valid during the call, because ReadFrame appends
            // only to vectors inside this frame.
            ReadFrame(h, &scene->frames.back());
        } else if (h.type == "Mesh") {
            ReadMeshInto(h, &scene->order, &scene->meshes);
        } else if (h.type == "AnimationSet") {
            scene->order.push_back({XObjectRef::kAnimationSet, uint32_t(scene->animationSets.size())});
            scene->animationSets.emplace_back();
            ReadAnimationSet(h, &scene->animationSets.back());
        } else if (h.type == "Material") {
            XMaterial m;
            ReadMaterial(h, &m);
            // Mesh material lists look their references up here, so a material has to come before
            // the meshes that use it. A later material of the same name replaces the earlier one
            // for the meshes after it.
            m_materials[m.name] = m;
        } else if (h.type == "AnimTicksPerSecond") {
            scene->ticksPerSecond = Dword();
            SkipChildren();
        } else {
            SkipBody();
        }
    }

    void ReadFrame(const Header& h, XFrame* frame) {
        frame->name = h.name;
        Children([&](const Header& child) {
            if (child.type == "FrameTransformMatrix") {
                // A frame without this child keeps the identity matrix; if it occurs twice, the
                // last one counts.
                frame->transform = ReadMatrix();
                SkipChildren();
            } else if (child.type == "Frame") {
                frame->order.push_back({XObjectRef::kFrame, uint32_t(frame->children.size())});
                frame->children.emplace_back();
                // Recursion adds to the child's own vectors and not to frame->children, so this
                // pointer holds until the call returns.
                ReadFrame(child, &frame->children.back());
            } else if (child.type == "Mesh") {
                ReadMeshInto(child, &frame->order, &frame->meshes);
            } else {
                SkipBody();
            }
        });
    }

    // Faces as index lists, one after another; each at least a triangle.
    struct FaceList {
        // Faces of 4 and 3 corners give starts 0, 4, 7: two faces, the second with 7 - 4 = 3
        // corners. The leading 0 makes Count() zero for an empty list.
        std::vector<uint32_t> starts{0};  // where each face begins in `indices`, then the end
        std::vector<uint32_t> indices;

        size_t Count() const { return starts.size() - 1; }
        uint32_t Corners(size_t face) const { return starts[face + 1] - starts[face]; }
    };

    // Every index below `limit`.
    FaceList ReadFaces(uint32_t limit) {
        FaceList faces;
        // A face takes at least four tokens: its corner count and three indices.
        const uint32_t count = Count(4);
        faces.starts.reserve(size_t(count) + 1);
        faces.indices.reserve(size_t(count) * 3);
        for (uint32_t f = 0; f < count && m_ok; ++f) {
            uint32_t n = Count(1);
            // Fewer than three corners make no triangle. Rejecting them here lets Fan read
            // corner[0] to corner[2] of any face.
            if (n < 3) Damaged();
            for (uint32_t i = 0; i < n && m_ok; ++i) {
                faces.indices.push_back(Dword());
                // Later code indexes positions or normals with these values directly, so the limit
                // is enforced as they are read.
                if (faces.indices.back() >= limit) Damaged();
            }
            faces.starts.push_back(uint32_t(faces.indices.size()));
        }
        return faces;
    }

    // The face's triangles (0, k, k + 1).
    static void Fan(const FaceList& faces, size_t face, std::vector<std::array<uint32_t, 3>>* out) {
        const uint32_t* corner = faces.indices.data() + faces.starts[face];
        // A face of n corners gives n - 2 triangles: 5, 6, 7, 8 becomes (5, 6, 7) and (5, 7, 8).
        // Written as k + 1 < Corners, the bound needs no subtraction.
        for (uint32_t k = 1; k + 1 < faces.Corners(face); ++k) out->push_back({corner[0], corner[k], corner[k + 1]});
    }

    // A damaged mesh is passed over whole and left out; the rest of the file still reads.
    void ReadMeshInto(const Header& h, std::vector<XObjectRef>* order, std::vector<XMesh>* meshes) {
        // Marks the place just past the mesh's opening brace, so that a damaged mesh can be
        // skipped from its start wherever reading stopped inside it.
        const size_t body = m_pos;
        const int depth = m_depth;
        // Cleared for each mesh, so damage in an earlier one cannot excuse a different failure in
        // this one.
        m_damaged = false;
        XMesh mesh;
        ReadMesh(h, &mesh);
        if (!m_ok && m_damaged) {
            // m_ok has to be set again before SkipBody, whose loop does not run without it. If the
            // braces do not balance, SkipBody clears it once more and the file fails.
            m_ok = true;
            m_pos = body;
            m_depth = depth;
            SkipBody();
            return;
        }
        // Recorded only once the mesh is kept, so a skipped mesh leaves no gap in the order or its
        // indices.
        order->push_back({XObjectRef::kMesh, uint32_t(meshes->size())});
        meshes->push_back(std::move(mesh));
    }

    void ReadMesh(const Header& h, XMesh* mesh) {
        mesh->name = h.name;
        mesh->positions.resize(Count(3));
        for (Vector3& p : mesh->positions) p = Vector();
        const FaceList faces = ReadFaces(uint32_t(mesh->positions.size()));
        mesh->triangles.reserve(faces.Count());
        mesh->triangleFaces.reserve(faces.Count());
        for (uint32_t f = 0; f < faces.Count(); ++f) {
            Fan(faces, f, &mesh->triangles);
            // The resize fills only the triangles just added with f. A quad followed by a triangle
            // gives {0, 0}, then {0, 0, 1}.
            mesh->triangleFaces.resize(mesh->triangles.size(), f);
        }
        // The children are read after positions and faces because their counts and indices are
        // checked against both.
        Children([&](const Header& child) {
            if (child.type == "MeshNormals") ReadNormals(faces, mesh);
            else if (child.type == "MeshTextureCoords") ReadTexCoords(mesh);
            else if (child.type == "MeshVertexColors") ReadVertexColours(mesh);
            else if (child.type == "MeshMaterialList") ReadMaterialList(uint32_t(faces.Count()), mesh);
            else if (child.type == "XSkinMeshHeader") ReadSkinHeader(mesh);
            else if (child.type == "SkinWeights") ReadSkinWeights(mesh);
            else SkipBody();
        });
    }

    // Normal faces must match the mesh's faces one for one, corner for corner.
    void ReadNormals(const FaceList& faces, XMesh* mesh) {
        mesh->normals.resize(Count(3));
        for (Vector3& n : mesh->normals) n = Vector();
        const FaceList normalFaces = ReadFaces(uint32_t(mesh->normals.size()));
        if (!m_ok) return;
        if (normalFaces.Count() != faces.Count()) return void(Damaged());
        // Cleared so that a second MeshNormals replaces the first and the array stays parallel to
        // triangles.
        mesh->normalTriangles.clear();
        mesh->normalTriangles.reserve(mesh->triangles.size());
        for (size_t f = 0; f < faces.Count(); ++f) {
            // Equal corner counts make both fans yield the same number of triangles, so entry i
            // here and entry i of mesh->triangles have matching corners.
            if (normalFaces.Corners(f) != faces.Corners(f)) return void(Damaged());
            Fan(normalFaces, f, &mesh->normalTriangles);
        }
        SkipChildren();
    }

    void ReadTexCoords(XMesh* mesh) {
        mesh->texCoords.resize(Count(2));
        for (XTexCoord& t : mesh->texCoords) {
            t.u = Float();
            t.v = Float();
        }
        // Texture coordinates have no indices of their own; they are matched to positions by
        // place, so the counts must agree.
        if (mesh->texCoords.size() != mesh->positions.size()) Damaged();
        SkipChildren();
    }

    void ReadVertexColours(XMesh* mesh) {
        mesh->vertexColours.assign(mesh->positions.size(), gfx::D3DCOLORVALUE{1, 1, 1, 1});
        uint32_t count = Count(5);
        for (uint32_t i = 0; i < count && m_ok; ++i) {
            uint32_t index = Dword();
            // Each entry is an index and four colour values, the five tokens asked of Count. If an
            // index is repeated, the last colour wins.
            gfx::D3DCOLORVALUE c = Colour(true);
            if (index >= mesh->vertexColours.size()) return void(Damaged());
            mesh->vertexColours[index] = c;
        }
        SkipChildren();
    }

    // Face material indices; a shorter list gives its last index to the remaining faces.
    void ReadMaterialList(uint32_t faceCount, XMesh* mesh) {
        uint32_t materialCount = Count(1);
        uint32_t indexCount = Count(1);
        // Without this test an empty index list would make indexCount - 1 wrap around in the loop
        // below.
        if (indexCount > faceCount || (indexCount == 0 && faceCount > 0)) return void(Damaged());
        std::vector<uint32_t> faceMaterials(faceCount);
        for (uint32_t f = 0; f < faceCount && m_ok; ++f) {
            // With 5 faces and the indices 0, 1 the faces get 0, 1, 1, 1, 1.
            faceMaterials[f] = f < indexCount ? Dword() : faceMaterials[indexCount - 1];
            if (faceMaterials[f] >= materialCount) Damaged();
        }
        mesh->materials.clear();
        Children(
            [&](const Header& child) {
                if (child.type != "Material") return SkipBody();
                mesh->materials.emplace_back();
                ReadMaterial(child, &mesh->materials.back());
            },
            [&](const std::string& name) {
                auto found = m_materials.find(name);
                if (found == m_materials.end()) return void(Damaged());
                // The material is copied, so each mesh owns its list.
                mesh->materials.push_back(found->second);
            });
        // The resize below would silently cut off surplus materials, so they are caught first. A
        // shortfall is filled with default ones, which keeps every face index valid.
        if (mesh->materials.size() > materialCount) Damaged();
        mesh->materials.resize(materialCount);
        mesh->triangleMaterials.clear();
        // Goes from triangles to faces to materials: triangleFaces {0, 0, 1} with face materials
        // {1, 0} gives {1, 1, 0}.
        for (uint32_t face : mesh->triangleFaces) mesh->triangleMaterials.push_back(faceMaterials[face]);
    }

    void ReadMaterial(const Header& h, XMaterial* m) {
        m->name = h.name;
        m->diffuse = Colour(true);
        m->power = Float();
        // Specular and emissive have three values in the file, so their alpha is set to 1.
        m->specular = Colour(false);
        m->emissive = Colour(false);
        Children([&](const Header& child) {
            if (child.type == "TextureFilename" || child.type == "TextureFileName") {
                m->textureFile = String();
                SkipChildren();
            } else {
                SkipBody();
            }
        });
    }

    void ReadSkinHeader(XMesh* mesh) {
        mesh->hasSkinHeader = true;
        // A value above 65535 does not fit the field and fails the parse.
        mesh->skinHeader.maxWeightsPerVertex = Word();
        mesh->skinHeader.maxWeightsPerFace = Word();
        mesh->skinHeader.boneCount = Word();
        SkipChildren();
    }

    void ReadSkinWeights(XMesh* mesh) {
        XSkinWeights s;
        s.boneName = String();
        // All vertex indices come first, then all weights, so each entry takes two tokens in
        // total.
        uint32_t count = Count(2);
        s.vertices.resize(count);
        for (uint32_t& v : s.vertices) {
            v = Dword();
            if (v >= mesh->positions.size()) Damaged();
        }
        s.weights.resize(count);
        for (float& w : s.weights) w = Float();
        s.offset = ReadMatrix();
        mesh->skinWeights.push_back(std::move(s));
        SkipChildren();
    }

    void ReadAnimationSet(const Header& h, XAnimationSet* set) {
        set->name = h.name;
        Children([&](const Header& child) {
            if (child.type != "Animation") return SkipBody();
            set->animations.emplace_back();
            ReadAnimation(child, &set->animations.back());
        });
    }

    void ReadAnimation(const Header& h, XAnimation* a) {
        a->name = h.name;
        Children(
            [&](const Header& child) {
                if (child.type != "AnimationKey") return SkipBody();
                // Several AnimationKey objects add to the same animation, usually one for each key
                // type.
                ReadKeys(a);
                SkipChildren();
            },
            [&](const std::string& frame) { a->frameName = frame; });
    }

    // Key type, key count, then each key as time, value count, values.
    void ReadKeys(XAnimation* a) {
        uint32_t type = Dword();
        uint32_t count = Count(2);
        // Values per key, indexed by key type. The 0 stands at type 3, which the test below leaves
        // out.
        static const uint32_t kValues[] = {4, 3, 3, 0, 16};
        for (uint32_t i = 0; i < count && m_ok; ++i) {
            uint32_t time = Dword();
            uint32_t values = Count(1);
            // A key of a known type with another value count fails the whole file; the fixed reads
            // below would otherwise get out of step with the data.
            if (type < 5 && type != 3 && values != kValues[type]) return void(Fail());
            if (type == 0) {
                XRotationKey k;
                k.time = time;
                k.w = Float();
                k.x = Float();
                k.y = Float();
                k.z = Float();
                a->rotationKeys.push_back(k);
            } else if (type == 1 || type == 2) {
                (type == 1 ? a->scaleKeys : a->positionKeys).push_back({time, Vector()});
            } else if (type == 4) {
                a->matrixKeys.push_back({time, ReadMatrix()});
            } else {
                // Keys of other types are read past by their own value count, so the next key
                // starts in the right place.
                for (uint32_t v = 0; v < values; ++v) Number();
            }
        }
    }

    const XTokenList& m_list;
    const std::vector<XToken>& m_t;
    size_t m_pos = 0;
    bool m_ok = true;
    bool m_damaged = false;
    // How many Children calls are active, compared with kMaxXObjectDepth.
    int m_depth = 0;
    std::map<std::string, XMaterial> m_materials;  // top-level materials, by name
};

}  // namespace

bool ReadXFile(const void* data, size_t size, XFileScene* scene) {
    *scene = XFileScene();
    // The tokens may point into the caller's data, but names are copied into the scene as strings,
    // so the scene does not depend on that data after the call.
    XTokenList tokens;
    bool ok = XFileTokenizer::Tokenize(static_cast<const uint8_t*>(data), size, &tokens) &&
              XFileParser(tokens).Read(scene);
    // Drops whatever was read before the failure, so the caller gets no partial scene.
    if (!ok) *scene = XFileScene();
    return ok;
}

}  // namespace d3dx
