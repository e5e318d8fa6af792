// Models from .X files (text, binary, compressed), loaded through the model manager without a
// render device: a damaged file gives no model; a model that loads has frames whose parents
// come before them, meshes whose indices, material ranges and bone palettes stay inside their
// arrays, and it animates.
//
// Input: the file.
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/SkinMesh.h"
#include "fuzz/support/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

void CheckMesh(CMesh* mesh) {
    const uint32_t vertices = mesh->GetVertexCount();
    const uint32_t indices = mesh->GetIndexCount();
    for (uint32_t i = 0; i < indices; ++i) {
        FUZZ_CHECK(mesh->GetIndices()[i] < vertices);
    }
    for (CRefObject* o = mesh->GetFirstMaterial(); o; o = o->GetNext()) {
        const auto* material = static_cast<CMaterial*>(o);
        FUZZ_CHECK(uint64_t(material->GetStartIndex()) + uint64_t(material->GetPrimitiveCount()) * 3 <= indices);
    }
    auto* skin = dynamic_cast<CSkinMesh*>(mesh);
    if (!skin) {
        return;
    }
    FUZZ_CHECK(skin->GetPaletteSize() <= skin->GetBoneCount());
    for (const d3dx::BoneCombination& combination : skin->GetBoneCombinations()) {
        FUZZ_CHECK(uint64_t(combination.vertexStart) + combination.vertexCount <= vertices);
        for (uint32_t v = combination.vertexStart; v < combination.vertexStart + combination.vertexCount; ++v) {
            for (uint8_t slot : skin->GetBoneWeights()[v].indices) {
                FUZZ_CHECK(slot < combination.bones.size());
            }
        }
        for (uint32_t bone : combination.bones) {
            FUZZ_CHECK(bone == d3dx::kUnusedPaletteEntry || bone < skin->GetBoneCount());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFuzzFolder folder;
    folder.Write("m.x", std::string_view(reinterpret_cast<const char*>(data), size));
    CModelMgr models(nullptr);
    ModelDesc desc;
    std::strcpy(desc.name, "m.x");
    desc.unique = true;
    CModel* model = models.CreateModel(desc);
    if (!model) {
        return 0;
    }
    for (int32_t i = 0; i < model->GetFrameCount(); ++i) {
        FUZZ_CHECK(model->GetFrameIndex(model->GetFrame(i)->GetParent()) < i);
    }
    for (int32_t i = 0; i < model->GetMeshCount(); ++i) {
        CheckMesh(model->GetMesh(i));
    }
    model->PlayAnimation(-1, 0.0f, float(model->GetAnimationLength()), 7.0f, true);
    for (int step = 0; step < 4; ++step) {
        model->UpdateAnimation();
    }
    model->Release();
    return 0;
}
