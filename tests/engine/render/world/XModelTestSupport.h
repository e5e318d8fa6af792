#pragma once
// .X files for the model tests: a walker (frame tree, split normals, materials, animation
// keys) and skinned ribbons of any number of bones, plus a comparison of two models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/render/Animation.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"

namespace xmodel_test {

// A loose mesh before the frames (it goes to the root frame), the frame tree Body > Arm >
// Hand with the mesh Box after Arm, three materials for Box (Unused has no faces, Red's
// texture lies in the model's folder, Blue's in the folder above it) and a set whose first
// rotation key gives Arm's own transform (a quarter turn about z, x going to y), with a key
// type the loader leaves out and an animation of a frame the model lacks.
inline const char* const kWalker = R"(xof 0303txt 0032
Material Red {
 1.0; 0.0; 0.0; 1.0;;
 8.0;
 0.5; 0.5; 0.5;;
 0.0; 0.0; 0.0;;
 TextureFilename { "skin\red.bmp"; }
}

Mesh Loose {
 3;
 0.0; 0.0; 0.0;,
 1.0; 0.0; 0.0;,
 0.0; 1.0; 0.0;;
 1;
 3; 0, 1, 2;;
}

Frame Body {
 FrameTransformMatrix {
  1.0, 0.0, 0.0, 0.0,
  0.0, 1.0, 0.0, 0.0,
  0.0, 0.0, 1.0, 0.0,
  0.0, 2.0, 0.0, 1.0;;
 }
 Frame Arm {
  FrameTransformMatrix {
   0.0, 1.0, 0.0, 0.0,
   -1.0, 0.0, 0.0, 0.0,
   0.0, 0.0, 1.0, 0.0,
   1.0, 0.0, 0.0, 1.0;;
  }
  Frame Hand {
  }
 }
 Mesh Box {
  5;
  0.0; 0.0; 0.0;,
  1.0; 0.0; 0.0;,
  1.0; 1.0; 0.0;,
  0.0; 1.0; 0.0;,
  2.0; 0.0; 0.0;;
  3;
  4; 0, 1, 2, 3;,
  3; 1, 4, 2;,
  3; 0, 2, 3;;
  MeshNormals {
   2;
   0.0; 0.0; -1.0;,
   0.0; 0.0; 1.0;;
   3;
   4; 0, 0, 0, 0;,
   3; 1, 1, 1;,
   3; 0, 0, 0;;
  }
  MeshTextureCoords {
   5;
   0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;, 0.5; 0.5;;
  }
  MeshMaterialList {
   3;
   3;
   1, 0, 1;;
   { Red }
   Material Blue {
    0.0; 0.0; 1.0; 1.0;;
    2.0;
    0.0; 0.0; 0.0;;
    0.0; 0.0; 0.0;;
    TextureFilename { "..\outside.bmp"; }
   }
   Material Unused {
    0.0; 1.0; 0.0; 1.0;;
    0.0;
    0.0; 0.0; 0.0;;
    0.0; 0.0; 0.0;;
   }
  }
 }
}

AnimationSet Wave {
 Animation {
  { Arm }
  AnimationKey {
   0;
   2;
   0; 4; 0.707107, 0.0, 0.0, -0.707107;;,
   10; 4; 1.0, 0.0, 0.0, 0.0;;;
  }
  AnimationKey {
   3;
   1;
   0; 2; 7.0, 8.0;;;
  }
 }
 Animation {
  { Hand }
  AnimationKey {
   2;
   2;
   0; 3; 0.0, 0.0, 0.0;;,
   20; 3; 0.0, 3.0, 0.0;;;
  }
 }
 Animation {
  { Nobody }
  AnimationKey {
   1;
   1;
   0; 3; 2.0, 2.0, 2.0;;;
  }
 }
}
)";

// A ribbon of `bones` quads up the y axis under the frame Root: vertex row r (0 to bones)
// moves with bone min(r, bones - 1) alone. Bone i is named boneName(i) and has the offset
// (0, -i, 0); the frames Bone0 ... are placed at (0, i, 0) under Root. With a twin, a second
// frame named Bone0 (at (0, 100, 0)) follows the mesh.
inline std::string Ribbon(int bones, const std::function<std::string(int)>& boneName, bool twin = false) {
    auto f = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", v);
        return std::string(text);
    };
    auto translation = [&](double y) {
        return "1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, " + f(y) + ", 0.0, 1.0;;";
    };
    std::string x = "xof 0303txt 0032\nFrame Root {\n";
    for (int i = 0; i < bones; ++i)
        x += " Frame Bone" + std::to_string(i) + " { FrameTransformMatrix { " + translation(i) + " } }\n";
    x += " Mesh Skin {\n  " + std::to_string(2 * (bones + 1)) + ";\n";
    for (int r = 0; r <= bones; ++r) x += "  0.0; " + f(r) + "; 0.0;,\n  1.0; " + f(r) + "; 0.0;" + (r == bones ? ";\n" : ",\n");
    x += "  " + std::to_string(bones) + ";\n";
    for (int i = 0; i < bones; ++i) {
        int v = 2 * i;
        x += "  4; " + std::to_string(v) + ", " + std::to_string(v + 1) + ", " + std::to_string(v + 3) + ", " +
             std::to_string(v + 2) + ";" + (i + 1 == bones ? ";\n" : ",\n");
    }
    x += "  XSkinMeshHeader { 1; 4; " + std::to_string(bones) + "; }\n";
    for (int i = 0; i < bones; ++i) {
        int rows = i + 1 == bones ? 2 : 1;
        std::string vertices, weights;
        for (int r = 0; r < rows; ++r) {
            int v = 2 * (i + r);
            vertices += (r ? ", " : "") + std::to_string(v) + ", " + std::to_string(v + 1);
            weights += (r ? ", " : "") + std::string("1.0, 1.0");
        }
        x += "  SkinWeights {\n   \"" + boneName(i) + "\";\n   " + std::to_string(2 * rows) + ";\n   " + vertices + ";\n   " +
             weights + ";\n   " + translation(-i) + "\n  }\n";
    }
    x += " }\n";
    if (twin) x += " Frame Bone0 { FrameTransformMatrix { " + translation(100) + " } }\n";
    x += "}\n";
    return x;
}

inline std::string BoneName(int i) { return "Bone" + std::to_string(i); }

inline void ExpectNearMatrix(const CMatrix& a, const CMatrix& b, float tolerance = 1e-5f) {
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) EXPECT_NEAR(a.Get(r, c), b.Get(r, c), tolerance) << r << "," << c;
}

// Two models whose frames, meshes (vertices, indices, materials) and animations agree.
inline void ExpectSameModel(CModel& a, CModel& b) {
    ASSERT_EQ(a.GetFrameCount(), b.GetFrameCount());
    for (int32_t i = 0; i < a.GetFrameCount(); ++i) {
        CFrame* x = a.GetFrame(i);
        CFrame* y = b.GetFrame(i);
        SCOPED_TRACE(x->GetName());
        EXPECT_STREQ(x->GetName(), y->GetName());
        EXPECT_EQ(x->GetId(), y->GetId());
        EXPECT_EQ(a.GetFrameIndex(x->GetParent()), b.GetFrameIndex(y->GetParent()));
        EXPECT_EQ(a.GetMeshIndex(x->GetMesh()), b.GetMeshIndex(y->GetMesh()));
        EXPECT_EQ(a.GetAnimationIndex(x->GetAnimation()), b.GetAnimationIndex(y->GetAnimation()));
        ExpectNearMatrix(x->GetInitialMatrix(), y->GetInitialMatrix());
    }
    ASSERT_EQ(a.GetMeshCount(), b.GetMeshCount());
    for (int32_t i = 0; i < a.GetMeshCount(); ++i) {
        CMesh* x = a.GetMesh(i);
        CMesh* y = b.GetMesh(i);
        SCOPED_TRACE(x->GetName());
        EXPECT_STREQ(x->GetName(), y->GetName());
        EXPECT_EQ(x->GetVertexKinds(), y->GetVertexKinds());
        ASSERT_EQ(x->GetVertexCount(), y->GetVertexCount());
        ASSERT_EQ(x->GetIndexCount(), y->GetIndexCount());
        for (uint32_t v = 0; v < x->GetVertexCount(); ++v) {
            const MeshVertex& p = x->GetVertices()[v];
            const MeshVertex& q = y->GetVertices()[v];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(p.position[k], q.position[k], 1e-5f);
                EXPECT_NEAR(p.normal[k], q.normal[k], 1e-5f);
            }
            EXPECT_NEAR(p.tex0[0], q.tex0[0], 1e-5f);
            EXPECT_NEAR(p.tex0[1], q.tex0[1], 1e-5f);
            EXPECT_EQ(p.diffuse, q.diffuse);
        }
        if (x->GetBoneWeights() || y->GetBoneWeights()) {
            ASSERT_TRUE(x->GetBoneWeights() && y->GetBoneWeights());
            for (uint32_t v = 0; v < x->GetVertexCount(); ++v)
                EXPECT_EQ(std::memcmp(&x->GetBoneWeights()[v], &y->GetBoneWeights()[v], sizeof(BoneWeight)), 0);
        }
        EXPECT_TRUE(std::equal(x->GetIndices(), x->GetIndices() + x->GetIndexCount(), y->GetIndices()));
        ASSERT_EQ(x->GetMaterialCount(), y->GetMaterialCount());
        CMaterial* m = x->GetFirstMaterial();
        CMaterial* n = y->GetFirstMaterial();
        for (; m && n; m = static_cast<CMaterial*>(m->GetNext()), n = static_cast<CMaterial*>(n->GetNext())) {
            EXPECT_EQ(m->GetStartIndex(), n->GetStartIndex());
            EXPECT_EQ(m->GetPrimitiveCount(), n->GetPrimitiveCount());
            const gfx::D3DMATERIAL9& p = *m->GetMaterialPointer();
            const gfx::D3DMATERIAL9& q = *n->GetMaterialPointer();
            for (auto colour : {&gfx::D3DMATERIAL9::Diffuse, &gfx::D3DMATERIAL9::Specular, &gfx::D3DMATERIAL9::Emissive}) {
                EXPECT_NEAR((p.*colour).r, (q.*colour).r, 1e-5f);
                EXPECT_NEAR((p.*colour).g, (q.*colour).g, 1e-5f);
                EXPECT_NEAR((p.*colour).b, (q.*colour).b, 1e-5f);
                EXPECT_NEAR((p.*colour).a, (q.*colour).a, 1e-5f);
            }
            EXPECT_NEAR(p.Power, q.Power, 1e-5f);
            EXPECT_EQ(m->GetTexture(0), n->GetTexture(0));  // shared by name
        }
    }
    ASSERT_EQ(a.GetAnimationCount(), b.GetAnimationCount());
    for (int32_t i = 0; i < a.GetAnimationCount(); ++i) {
        CAnimation* x = a.GetAnimation(i);
        CAnimation* y = b.GetAnimation(i);
        EXPECT_STREQ(x->GetName(), y->GetName());
        ASSERT_EQ(x->GetRotationKeyCount(), y->GetRotationKeyCount());
        ASSERT_EQ(x->GetScaleKeyCount(), y->GetScaleKeyCount());
        ASSERT_EQ(x->GetPositionKeyCount(), y->GetPositionKeyCount());
        ASSERT_EQ(x->GetMatrixKeyCount(), y->GetMatrixKeyCount());
        for (uint32_t k = 0; k < x->GetRotationKeyCount(); ++k) {
            EXPECT_EQ(x->GetRotationKeys()[k].time, y->GetRotationKeys()[k].time);
            EXPECT_NEAR(x->GetRotationKeys()[k].w, y->GetRotationKeys()[k].w, 1e-6f);
            EXPECT_NEAR(x->GetRotationKeys()[k].z, y->GetRotationKeys()[k].z, 1e-6f);
        }
        for (uint32_t k = 0; k < x->GetPositionKeyCount(); ++k) {
            EXPECT_EQ(x->GetPositionKeys()[k].time, y->GetPositionKeys()[k].time);
            EXPECT_NEAR(x->GetPositionKeys()[k].y, y->GetPositionKeys()[k].y, 1e-6f);
        }
    }
}

}  // namespace xmodel_test
