// Models from DirectX .X files: the file's frame tree under a root frame, its meshes (skinned
// ones where the mesh has bones) and its animation sets.
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Animation.h"
#include "engine/render/DxConvert.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/SkinMesh.h"
#include "platform/d3dx/XFile.h"
#include "platform/d3dx/XFileTokens.h"
#include "platform/d3dx/XMeshLoader.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Types.h"

namespace {

constexpr int32_t kRootFrameId = 100001;
constexpr int32_t kFrameId = 100000;
constexpr uint32_t kSystemMemoryMesh = 0x110;  // D3DXMESH_SYSTEMMEM
constexpr size_t kMaxXFileBytes = d3dx::XFileTokenizer::kMaxBodyBytes;

// The folder part of a model name: up to and including its last '\' or '/'.
std::string FolderOf(const char* name) {
    // The separator stays, so a file name can be appended directly: "chr\a.x" gives "chr\", and
    // "a.x" gives an empty folder.
    std::string text(name);
    size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

// Ambient keeps the zero from the empty braces, as the material of an .X file has no ambient
// colour to copy.
gfx::D3DMATERIAL9 ColoursOf(const d3dx::XMaterial& m) {
    gfx::D3DMATERIAL9 colours{};
    colours.Diffuse = m.diffuse;
    colours.Specular = m.specular;
    colours.Emissive = m.emissive;
    colours.Power = m.power;
    return colours;
}

std::vector<RotationKey> RotationKeys(const std::vector<d3dx::XRotationKey>& keys) {
    std::vector<RotationKey> out;
    for (const d3dx::XRotationKey& k : keys) out.push_back({k.time, k.x, k.y, k.z, k.w});
    return out;
}

std::vector<VectorKey> VectorKeys(const std::vector<d3dx::XVectorKey>& keys) {
    std::vector<VectorKey> out;
    for (const d3dx::XVectorKey& k : keys) out.push_back({k.time, k.value.x, k.value.y, k.value.z});
    return out;
}

std::vector<MatrixKey> MatrixKeys(const std::vector<d3dx::XMatrixKey>& keys) {
    std::vector<MatrixKey> out;
    for (const d3dx::XMatrixKey& k : keys) out.push_back({k.time, FromDx(k.matrix)});
    return out;
}

}  // namespace

// The name is set before anything can fail, because the path is resolved from it and ReadXMesh
// later takes the texture folder from it. strnlen stops at the end of the array if the name fills
// it without a terminator.
bool CModel::LoadX(const ModelDesc& desc) {
    SetModelName(std::string(desc.name, strnlen(desc.name, sizeof desc.name)).c_str());
    auto path = platform::ResolveGamePath(m_name, platform::PathUse::Read);
    std::string bytes;
    if (!path || !platform::ReadWholeFile(*path, kMaxXFileBytes, bytes)) return false;
    d3dx::XFileScene scene;
    if (!d3dx::ReadXFile(bytes.data(), bytes.size(), &scene)) return false;
    return BuildFromXFile(scene);
}

// Creates the root first so that top-level frames and meshes have a parent to hang on. Objects are
// taken in file order, which matters for animation sets: they look up their frames by name among
// those already built.
bool CModel::BuildFromXFile(const d3dx::XFileScene& scene) {
    auto* root = new CFrame(m_context, kRootFrameId);
    root->SetName("MASTER_FRAME");
    AdoptRootFrame(root);
    for (const d3dx::XObjectRef& object : scene.order) {
        switch (object.kind) {
        case d3dx::XObjectRef::kFrame: ReadXFrame(scene.frames.at(object.index), root); break;
        case d3dx::XObjectRef::kMesh: ReadXMesh(scene.meshes.at(object.index), root); break;
        case d3dx::XObjectRef::kAnimationSet: ReadXAnimationSet(scene.animationSets.at(object.index)); break;
        }
    }
    // Bones are bound last, since a mesh may name a frame that is read after it.
    for (CMesh* mesh : m_meshes) mesh->BindBones(m_frames);
    return true;
}

// Adds the frame to the list before it descends, so a parent comes before its children there. Both
// matrices start from the file's transform. Recursion goes as deep as the frames are nested.
void CModel::ReadXFrame(const d3dx::XFrame& source, CFrame* parent) {
    auto* frame = new CFrame(m_context, kFrameId);
    m_frames.AddTail(frame);
    frame->SetParent(parent);
    frame->SetName(source.name.c_str());
    frame->SetInitialMatrix(FromDx(source.transform));
    frame->SetLocalMatrix(FromDx(source.transform));
    for (const d3dx::XObjectRef& child : source.order) {
        if (child.kind == d3dx::XObjectRef::kFrame) ReadXFrame(source.children.at(child.index), frame);
        else if (child.kind == d3dx::XObjectRef::kMesh) ReadXMesh(source.meshes.at(child.index), frame);
    }
}

void CModel::ReadXMesh(const d3dx::XMesh& source, CFrame* frame) {
    d3dx::LoadedXMesh loaded;
    if (!d3dx::LoadSkinMeshFromX(source, kSystemMemoryMesh, &loaded)) return;  // skipped, like a mesh D3DX refuses
    CMesh* mesh = nullptr;
    if (loaded.skin->BoneCount() > 0) {
        auto* skinned = new CSkinMesh(m_context);
        // The skin is shared rather than moved away, because GenerateMesh below still needs
        // loaded.skin.
        skinned->SetSkin(loaded.skin);
        mesh = skinned;
    } else {
        mesh = new CMesh(m_context);
    }
    // The mesh joins the model before its geometry is converted. If the conversion fails, the mesh
    // stays in the list and on its frame with its name and materials but no vertices set here.
    m_meshes.push_back(mesh);
    mesh->SetName(source.name.c_str());
    frame->SetMesh(mesh);

    std::vector<gfx::D3DMATERIAL9> colours;
    // All colours are added before their addresses are taken below. Growing the vector later would
    // move its elements and leave the pointers in materials dangling.
    for (const d3dx::XMaterial& m : loaded.materials) colours.push_back(ColoursOf(m));
    std::vector<XMaterial> materials;
    for (size_t i = 0; i < colours.size(); ++i) {
        // A reference, not a copy: the c_str pointer stored below must stay valid until
        // LoadMaterials has run.
        const std::string& texture = loaded.materials[i].textureFile;
        materials.push_back({&colours[i], texture.empty() ? nullptr : texture.c_str()});
    }
    mesh->LoadMaterials(uint32_t(materials.size()), materials.data(), FolderOf(m_name).c_str());
    std::unique_ptr<d3dx::Mesh> converted;
    if (!mesh->GenerateMesh(loaded.mesh.get(), loaded.skin.get(), &converted) || !converted) return;
    mesh->SetVertexKinds(mesh->GetVertexKinds());
    // Gives the mesh arrays of the right size before BuildFromMesh runs, with three indices per
    // face: 12 faces need 36.
    mesh->SetVertices(std::vector<MeshVertex>(converted->GetNumVertices()),
                      std::vector<uint16_t>(size_t(converted->GetNumFaces()) * 3));
    mesh->BuildFromMesh(converted.get());
    // Without a device the buffers are not built; the bounds still hold.
    mesh->CalcBounds();
}

// Puts the animations of a set straight into the model's list; the set itself is not kept. An
// animation without a frame name is still added but linked to no frame.
void CModel::ReadXAnimationSet(const d3dx::XAnimationSet& source) {
    for (const d3dx::XAnimation& a : source.animations) {
        auto* animation = new CAnimation();
        m_animations.AddTail(animation);
        if (!a.frameName.empty()) {
            animation->SetName(a.frameName.c_str());
            // Does not stop at the first match, so frames that share a name share the animation.
            for (CRefObject* o = m_frames.GetHead(); o; o = o->GetNext()) {
                auto* frame = static_cast<CFrame*>(o);
                if (frame->IsName(a.frameName.c_str())) frame->SetAnimation(animation);
            }
        }
        animation->SetRotationKeys(RotationKeys(a.rotationKeys));
        animation->SetScaleKeys(VectorKeys(a.scaleKeys));
        animation->SetPositionKeys(VectorKeys(a.positionKeys));
        animation->SetMatrixKeys(MatrixKeys(a.matrixKeys));
    }
}
