// .X model files (text, binary, compressed): damaged files fail as a whole; a file that reads
// gives a tree whose indices all point inside their arrays and whose parallel arrays agree.
//
// Input: the file.
#include "fuzz/support/FuzzFolder.h"
#include "platform/d3dx/XFile.h"

#include <cstdint>

namespace {

// The triangle count and the position count are the yardsticks here: per-triangle arrays must
// match the first, per-vertex arrays the second. Optional arrays are either empty or full length,
// never partly filled.
void CheckMesh(const d3dx::XMesh& mesh) {
    const size_t triangles = mesh.triangles.size();
    for (const auto& triangle : mesh.triangles) {
        for (uint32_t index : triangle) {
            FUZZ_CHECK(index < mesh.positions.size());
        }
    }
    // Not optional, unlike the arrays below: each triangle must have its face entry.
    FUZZ_CHECK(mesh.triangleFaces.size() == triangles);
    FUZZ_CHECK(mesh.normalTriangles.empty() || mesh.normalTriangles.size() == triangles);
    for (const auto& triangle : mesh.normalTriangles) {
        for (uint32_t index : triangle) {
            FUZZ_CHECK(index < mesh.normals.size());
        }
    }
    FUZZ_CHECK(mesh.texCoords.empty() || mesh.texCoords.size() == mesh.positions.size());
    FUZZ_CHECK(mesh.vertexColours.empty() || mesh.vertexColours.size() == mesh.positions.size());
    FUZZ_CHECK(mesh.triangleMaterials.empty() || mesh.triangleMaterials.size() == triangles);
    // Any entry here also requires materials to be non-empty, because no index is below a size of
    // zero.
    for (uint32_t material : mesh.triangleMaterials) {
        FUZZ_CHECK(material < mesh.materials.size());
    }
    for (const d3dx::XSkinWeights& bone : mesh.skinWeights) {
        // Weights and vertices pair up by position, so their lengths must match exactly.
        FUZZ_CHECK(bone.weights.size() == bone.vertices.size());
        for (uint32_t vertex : bone.vertices) {
            FUZZ_CHECK(vertex < mesh.positions.size());
        }
    }
}

// Walks the frame tree depth first, so the recursion goes as deep as the frames are nested.
void CheckFrame(const d3dx::XFrame& frame) {
    for (const d3dx::XMesh& mesh : frame.meshes) {
        CheckMesh(mesh);
    }
    for (const d3dx::XFrame& child : frame.children) {
        CheckFrame(child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    d3dx::XFileScene scene;
    if (!d3dx::ReadXFile(data, size, &scene)) {
        // A failed read must not leave a half-built tree behind: all three top-level lists have to
        // be empty.
        FUZZ_CHECK(scene.frames.empty() && scene.meshes.empty() && scene.animationSets.empty());
        return 0;
    }
    for (const d3dx::XFrame& frame : scene.frames) {
        CheckFrame(frame);
    }
    for (const d3dx::XMesh& mesh : scene.meshes) {
        CheckMesh(mesh);
    }
    return 0;
}
