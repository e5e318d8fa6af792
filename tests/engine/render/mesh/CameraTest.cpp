/*
 * Compares the camera, the camera manager and the frustum test with values worked out by hand. A
 * test changes the camera through its setters, calls Update, and reads the camera's own matrices
 * back. What the manager and the device see changes only with SetCamera, so the tests that ask the
 * manager for screen positions, corners or planes go through Standard first. Each test runs on a
 * new context with one camera, which the fixture releases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../context/ContextFixture.h"
#include "engine/core/Frustum.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

void ExpectVector(const CVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
        mgr = f.context->GetCameraMgr();
        camera = mgr->CreateCamera();
    }
    void TearDown() override {
        // A failed assertion in SetUp can leave the camera null, and TearDown still runs then.
        if (camera) camera->Release();
    }
    // The camera at the origin looking along +z with the game's projection, made active.
    void Standard() {
        camera->SetPerspective(60, 1.0f, 500.0f, 0);
        camera->ResetOrientation();
        // Update comes before SetCamera so that what the manager takes over already reflects the
        // setters above.
        camera->Update();
        mgr->SetCamera(camera);
    }
    BoxVolume Frustum() const {
        BoxVolume v;
        // The corners and planes are copied out, so a later SetCamera does not alter a volume
        // already taken.
        for (int i = 0; i < 8; ++i) v.corners[i] = mgr->GetFrustumCorners()[i];
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j) v.planes[i][j] = mgr->GetFrustumPlanes()[i][j];
        return v;
    }

    ContextFixture f;
    CameraMgr* mgr = nullptr;
    CCamera* camera = nullptr;
};

TEST_F(CameraTest, PerspectiveTakesTheViewportAspect) {
    camera->SetPerspective(60, 1.0f, 500.0f, 0);
    // The aspect is not passed in: it is 800 / 600 from the viewport. The 60 degrees come back as
    // radians, pi / 3.
    EXPECT_EQ(camera->GetAspect(), 1.3333334f);
    EXPECT_EQ(camera->GetFov(), 1.0471976f);
    camera->SetOrtho(800, 600, 1, 100);
    EXPECT_EQ(camera->GetFov(), 1.0f);
    EXPECT_EQ(camera->GetAspect(), 800.0f / 600.0f);
}

TEST_F(CameraTest, ZoomNarrowsTheProjectionUntilFarIsSet) {
    camera->SetPerspective(60, 1.0f, 500.0f, 0);
    CMatrix p;
    // A zoom of 0.5 halves the angle: a quarter of 60 degrees is 15, and 1 / tan(15) is about
    // 3.73. GetFov still reports the full angle.
    camera->SetZoom(0.5f);
    camera->GetProjection(&p);
    EXPECT_NEAR(p.Get(2, 2), 1.0f / std::tan(1.0471976f * 0.25f), 1e-4f);
    EXPECT_EQ(camera->GetFov(), 1.0471976f);
    // SetFar rebuilds the projection without the zoom, so the scale returns to 1 / tan(30), about
    // 1.732.
    camera->SetFar(600.0f);
    camera->GetProjection(&p);
    EXPECT_NEAR(p.Get(2, 2), 1.7320508f, 1e-4f);
    EXPECT_EQ(camera->GetFar(), 600.0f);
}

TEST_F(CameraTest, ResetOrientationGivesIdentityViewAndMirroredBillboard) {
    Standard();
    CMatrix view, billboard;
    camera->GetView(&view);
    camera->GetBillboard(&billboard);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            EXPECT_EQ(view.Get(r, c), r == c ? 1.0f : 0.0f);
            // The billboard diagonal is -1, 1, -1, which is a half turn about y.
            float expected = r == c ? ((r == 1 || r == 3) ? -1.0f : 1.0f) : 0.0f;
            EXPECT_EQ(billboard.Get(r, c), expected) << r << "," << c;
        }
}

TEST_F(CameraTest, ViewCarriesTheTranslationInItsFourthRow) {
    Standard();
    camera->Move(1, 2, 3);
    camera->Update();
    CMatrix view;
    camera->GetView(&view);
    // Vectors are rows here, so the translation sits in row 4, and it is the negated camera
    // position.
    EXPECT_EQ(view.Get(4, 1), -1.0f);
    EXPECT_EQ(view.Get(4, 2), -2.0f);
    EXPECT_EQ(view.Get(4, 3), -3.0f);
}

TEST_F(CameraTest, LookingStraightDownUsesAnotherReferenceUp) {
    // The front is parallel to the given up, so their cross product is zero and gives no right
    // axis; +z serves as up instead.
    CVector3 eye(0, 10, 0), target(0, 0, 0), up(0, 1, 0);
    camera->LookAt(&eye, &target, &up);
    ExpectVector(*camera->GetFront(), 0, -1, 0);
    ExpectVector(*camera->GetUp(), 0, 0, 1);
    ExpectVector(*camera->GetPosition(), 0, 10, 0);
    camera->Update();
    CMatrix view;
    camera->GetView(&view);
    // The first column of the view is the right axis, here up x front = (0, 0, 1) x (0, -1, 0) =
    // (1, 0, 0).
    ExpectVector(CVector3(view.Get(1, 1), view.Get(2, 1), view.Get(3, 1)), 1, 0, 0);
}

TEST_F(CameraTest, LightViewpointIsTurnedHalfAroundFromLookAt) {
    LightMgr* lights = f.context->GetLightMgr();
    CLight* light = lights->CreateLight(3);
    CVector3 direction(0, 0, 5), position(1, 2, 3);
    light->SetDirection(&direction);
    light->SetPosition(&position);
    camera->SetFromLight(light);
    // The direction of length 5 arrives as a unit front, and up is -y where LookAt would give +y.
    ExpectVector(*camera->GetFront(), 0, 0, 1);
    ExpectVector(*camera->GetUp(), 0, -1, 0);
    ExpectVector(*camera->GetPosition(), 1, 2, 3);
    lights->ReleaseLight(light);
}

TEST_F(CameraTest, RotationTurnsAboutTheCamerasOwnAxis) {
    // A full turn is 65536, so this is a quarter. The absolute value leaves the sense of the turn
    // open.
    camera->RotateY(16384);
    EXPECT_NEAR(std::fabs(camera->GetFront()->x), 1.0f, 1e-4f);
    EXPECT_NEAR(camera->GetUp()->y, 1.0f, 1e-6f);
    camera->RotateX(16384);  // now about the new right axis
    // About the world x axis a front along x would not move, and its y would stay 0.
    EXPECT_NEAR(std::fabs(camera->GetFront()->y), 1.0f, 1e-4f);
}

TEST_F(CameraTest, WorldToScreenCentreAndBehind) {
    Standard();
    CVector3 screen;
    float w = 0;
    CVector3 ahead(0, 0, 10);
    ASSERT_TRUE(mgr->WorldToScreen(&ahead, &screen, &w));
    EXPECT_NEAR(screen.x, 400.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 300.0f, 1e-3f);
    EXPECT_EQ(w, 10.0f);
    // At depth 10 the view reaches 10 x tan(30) = 5.77 up and 7.70 sideways, so this point lands
    // on pixel (0, 0).
    CVector3 upperLeft(-10 * 1.3333334f / 1.7320508f, 10 / 1.7320508f, 10);
    ASSERT_TRUE(mgr->WorldToScreen(&upperLeft, &screen, nullptr));
    EXPECT_NEAR(screen.x, 0.0f, 1e-2f);
    EXPECT_NEAR(screen.y, 0.0f, 1e-2f);
    CVector3 behind(0, 0, -10), nearer(0, 0, 0.5f);
    // The 7s show that a refused point leaves the output alone. The second point is in front of
    // the camera but closer than the near distance of 1.
    screen = CVector3(7, 7, 7);
    EXPECT_FALSE(mgr->WorldToScreen(&behind, &screen, &w));
    EXPECT_FALSE(mgr->WorldToScreen(&nearer, &screen, &w));
    EXPECT_EQ(screen.x, 7.0f);
}

TEST_F(CameraTest, FrustumPlanesFaceInwards) {
    Standard();
    BoxVolume v = Frustum();
    // Corner 0 is the lower left of the near plane, about (-0.77, -0.58, 1).
    ExpectVector(v.corners[0], -1.0f * 1.3333334f / 1.7320508f, -1.0f / 1.7320508f, 1.0f);
    EXPECT_NEAR(v.corners[7].z, 500.0f, 1e-2f);
    EXPECT_TRUE(IsPointInFrustum(CVector3(0, 0, 10), v));
    EXPECT_TRUE(IsPointInFrustum(CVector3(3, -2, 400), v));
    // Together these points fail at every side: before the near plane, past 500, and 20 off the
    // axis where the half extents are 7.70 and 5.77.
    for (const CVector3& outside : {CVector3(0, 0, -1), CVector3(0, 0, 0.5f), CVector3(0, 0, 501),
                                    CVector3(20, 0, 10), CVector3(-20, 0, 10), CVector3(0, 20, 10), CVector3(0, -20, 10)})
        EXPECT_FALSE(IsPointInFrustum(outside, v)) << outside.x << "," << outside.y << "," << outside.z;
}

TEST_F(CameraTest, ChangesWaitForTheNextSetCamera) {
    Standard();
    camera->Move(0, 0, 100);
    camera->Update();
    gfx::D3DMATRIX view;
    f.context->GetDevice()->GetTransform(gfx::D3DTS_VIEW, &view);
    EXPECT_EQ(view.m[3][2], 0.0f);
    EXPECT_TRUE(IsPointInFrustum(CVector3(0, 0, 10), Frustum()));
    CVector3 position;
    EXPECT_EQ(mgr->GetPosition(&position)->z, 0.0f);
    mgr->SetCamera(camera);
    f.context->GetDevice()->GetTransform(gfx::D3DTS_VIEW, &view);
    // This is row 4, column 3 counted from zero. With the camera at z = 100 the point at z = 10
    // lies behind it.
    EXPECT_EQ(view.m[3][2], -100.0f);
    EXPECT_FALSE(IsPointInFrustum(CVector3(0, 0, 10), Frustum()));
}

TEST_F(CameraTest, ScreenCentreRayRunsAlongTheFront) {
    Standard();
    CVector3 origin, direction;
    camera->ScreenToRay(400, 300, &origin, &direction);
    ExpectVector(origin, 0, 0, 0);
    ExpectVector(direction, 0, 0, 1);
    camera->ScreenToRay(800, 300, &origin, &direction);
    // At the right edge x / z is 0.77, which is about 0.61 in a unit vector.
    EXPECT_GT(direction.x, 0.5f);
}

}  // namespace
