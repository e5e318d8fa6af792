// The cartridge pool: cases fly along the ejection axis while they fall ever faster, land below
// the ground with a sound on firm ground only, and a full pool refuses further cases.
#include <gtest/gtest.h>

#include <cmath>

#include "game/weapons/RifleCartridge.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

using namespace projectile_test;

namespace {

// Holds one pool per test; building another releases the one before, so a reference from an
// earlier MakePool is then dead.
class CartridgeTest : public ProjectileFixture {
protected:
    CRifleCartridge& MakePool(uint32_t count) {
        pool.reset(new CRifleCartridge(count, &weapon));
        pool->SetLandingSound(Tone());
        return *pool;
    }
    // The pool was built on the fixture's weapon, so it goes before the fixture is torn down.
    void TearDown() override {
        pool.reset();
        ProjectileFixture::TearDown();
    }
    // The pool is given up through Release rather than delete.
    struct Releaser {
        void operator()(CCartridge* c) const { c->Release(); }
    };
    std::unique_ptr<CRifleCartridge, Releaser> pool;
};

TEST_F(CartridgeTest, ACaseFallsFasterEachFrameAndLandsOnceBelowTheGround) {
    LoadMap();
    // Each frame's fall is 0.02 longer than the last, so n frames sink 0.01 * n * (n + 1): 0.02,
    // then 0.02 + 0.04 = 0.06.
    const float expectedDrop[] = {0.02f, 0.06f, 0.12f, 0.20f, 0.30f};
    struct Case {
        uint32_t kind;
        int sounds;
    };
    for (const Case& c : {Case{0, 1}, Case{3, 1}, Case{7, 1}, Case{5, 0}, Case{6, 0}, Case{12, 0}}) {
        SCOPED_TRACE(c.kind);
        SetGroundKind(200, 200, c.kind);
        CRifleCartridge& cases = MakePool(2);
        Aim(muzzle, CVector3(200, 2, 199), CVector3(0, 0, 1));
        ASSERT_TRUE(cases.Emit(&muzzle));
        int frames = 0;
        // Testing before each update makes frames the number of updates flown: 13 sink 1.82 and
        // leave the case at 0.18, the 14th takes it to -0.10.
        while (!cases.HitTestMap(map.get())) {
            // Stops the loop if a case never lands.
            ASSERT_LT(frames, 20);
            cases.Update();
            if (frames < 5) {
                EXPECT_NEAR(cases.GetCurrentPosition(0).y, 2.0f - expectedDrop[frames], 1e-5f);
                EXPECT_NEAR(cases.GetCurrentPosition(0).z, 199.0f + 0.3f * float(frames + 1), 1e-4f);
            }
            ++frames;
        }
        EXPECT_EQ(frames, 14) << "2.0 is passed after 14 frames (2.10 sunk)";
        EXPECT_EQ(cases.GetEntry(0)->State, CRifleCartridge::kCaseFree);
        EXPECT_EQ(cases.GetActiveCount(), 0);
        EXPECT_EQ(Playing(), c.sounds);
        // Clears pool and sound so that the next ground kind's count starts afresh.
        pool.reset();
        Silence();
    }
}

TEST_F(CartridgeTest, AFullPoolRefusesACase) {
    LoadMap();
    CRifleCartridge& cases = MakePool(4);
    // A missing muzzle is refused without using up an entry: four cases still fit afterwards.
    EXPECT_FALSE(cases.Emit(nullptr));
    // At 0.01 up, the first frame's fall of 0.02 is enough to land all four cases together.
    Aim(muzzle, CVector3(300, 0.01f, 300), CVector3(0, 0, 1));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cases.Emit(&muzzle)) << i;
    EXPECT_FALSE(cases.Emit(&muzzle));
    EXPECT_FALSE(cases.HitTestMap(map.get())) << "a case at its throw point has not landed";
    cases.Update();
    EXPECT_TRUE(cases.HitTestMap(map.get()));
    EXPECT_EQ(cases.GetActiveCount(), 0);
    // Landing freed the entries, so the pool accepts cases again.
    EXPECT_TRUE(cases.Emit(&muzzle));
    EXPECT_EQ(cases.GetActiveCount(), 1);
}

TEST_F(CartridgeTest, APoolWithoutEntriesRefusesEveryCase) {
    CRifleCartridge& cases = MakePool(0);
    Aim(muzzle, CVector3(300, 10, 300), CVector3(0, 0, 1));
    EXPECT_FALSE(cases.Emit(&muzzle));
    EXPECT_TRUE(cases.Update());
}

}  // namespace
