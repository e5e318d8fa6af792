#include "game/weapons/EffectMgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Frame.h"
#include "game/data/EffectData.h"
#include "game/weapons/BulletMoveEffect.h"
#include "game/weapons/Explosion.h"
#include "game/weapons/MFlushEffect.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "platform/encoding/Encoding.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/game/shell/data/ShellDataFixture.h"
#include "tests/game/weapons/effects/EffectListText.h"

namespace {

// Effects made without a visual context, so none has a model: what a headless battle or a
// missing model file gives. EffectModelTest below makes the same effects with models.
class EffectTest : public ShellDataTest {
protected:
    void SetUp() override {
        ShellDataTest::SetUp();
        const std::string text =
            effect_test::EffectList({{{"fx.yxf", "fx.yxf", "fx.yxf"}, {"fx.yxf"}, {"fx.yxf"}, {"fx.yxf"}}});
        temp_.Write("Data/Effect/list.txt", platform::Utf8ToCp932(text));
        CEffectData list;
        ASSERT_TRUE(list.LoadText(platform::Utf8ToCp932("Data/Effect/list.txt").c_str()));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data/Effect/エフェクトリスト.dat").c_str()));
        mgr_ = std::make_unique<EffectMgr>(Context(), ".");
    }
    virtual CY3DVisualContext* Context() { return nullptr; }
    void TearDown() override {
        mgr_.reset();
        ShellDataTest::TearDown();
    }

    // Updates until the effect is idle; the number of updates it took (capped).
    static int UpdatesUntilIdle(CEffect* effect, int cap = 1000) {
        for (int n = 1; n <= cap; ++n) {
            effect->Update();
            if (effect->GetState() == kEffectIdle) {
                return n;
            }
        }
        return -1;
    }

    std::unique_ptr<EffectMgr> mgr_;
    CFrame muzzle_{nullptr, 0};

    void ExpectLifetimes(bool withModels);
};

TEST_F(EffectTest, KindsMakeTheirClassesAndOtherKindsOrMissingRecordsMakeNothing) {
    struct Case {
        ListKey key;
        int32_t kind;  // -1: null expected
    } const cases[] = {
        {{0, 0}, kEffectMuzzleFlash}, {{1, 0}, kEffectImpact}, {{2, 0}, kEffectTrail}, {{3, 0}, kEffectExplosion},
        {{4, 0}, -1}, {{5, 0}, -1}, {{6, 0}, -1}, {{7, 0}, -1}, {{-1, 0}, -1}, {{1, 1}, -1}, {{3, -1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.key.section << " record " << c.key.index);
        const int32_t before = mgr_->GetCount();
        CEffect* effect = mgr_->CreateEffect(c.key);
        if (c.kind < 0) {
            EXPECT_EQ(effect, nullptr);
            EXPECT_EQ(mgr_->GetCount(), before);
            continue;
        }
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetKind(), c.kind);
        EXPECT_EQ(effect->GetKey().index, c.key.index);
        EXPECT_EQ(effect->GetState(), kEffectIdle);
        EXPECT_EQ(effect->GetModel(), nullptr) << "no context, no model";
        EXPECT_EQ(mgr_->GetCount(), before + 1);
        EXPECT_EQ(mgr_->GetList().GetTail(), effect) << "linked last";
    }
    EXPECT_NE(dynamic_cast<CBulletHit*>(mgr_->CreateEffect({1, 0})), nullptr);
    EXPECT_NE(dynamic_cast<CExplosion*>(mgr_->CreateEffect({3, 0})), nullptr);
    EXPECT_NE(dynamic_cast<CMFlushEffect*>(mgr_->CreateEffect({0, 0})), nullptr);
    EXPECT_NE(dynamic_cast<CBulletMoveEffect*>(mgr_->CreateEffect({2, 0})), nullptr);
}

TEST_F(EffectTest, WithoutAListNothingIsMade) {
    EffectMgr empty(nullptr, "nowhere");
    for (int32_t kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(empty.CreateEffect({kind, 0}), nullptr);
    }
    EXPECT_EQ(empty.GetCount(), 0);
}

// Every effect an owner waits for (a projectile entry's impact, a unit's wreck) finishes on the
// update its kind gives, with a model or without one, so the owner is never held up. Nothing
// waits for a muzzle flash: without a model it does not run its frames, and stays running
// until its owner starts or stops it again.
void EffectTest::ExpectLifetimes(bool withModels) {
    struct Case {
        ListKey key;
        bool attached;
        int idleAfter;  // -1: runs until stopped
    } const cases[] = {
        {{1, 0}, false, 65},   // impact: 64 frames, idle on the 65th update
        {{3, 0}, false, 129},  // explosion: 128 frames
        {{3, 0}, true, 129},
        {{0, 0}, true, withModels ? 11 : -1},  // single muzzle flash: 10 frames
        {{0, 1}, true, -1},  // continuous flash: until its owner stops it
        {{2, 0}, true, -1},  // trail: until its owner stops it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.key.section << " record " << c.key.index);
        CEffect* effect = mgr_->CreateEffect(c.key);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->GetModel() != nullptr, withModels);
        for (int round = 0; round < 2; ++round) {  // a second start runs the same course
            if (c.attached) {
                effect->StartAttached(&muzzle_);
            } else {
                effect->StartAt(CVector3(1.0f, 2.0f, 3.0f));
            }
            EXPECT_EQ(effect->GetState(), kEffectRunning);
            EXPECT_EQ(UpdatesUntilIdle(effect, 300), c.idleAfter);
            effect->Stop(false);
        }
        effect->Release();
    }
}

TEST_F(EffectTest, EffectsWithoutAModelFinishOnTheirOwnUpdate) { ExpectLifetimes(false); }

TEST_F(EffectTest, StopFinishesTheTrailOnlyAndEndsTheOthersAtOnce) {
    CEffect* hit = mgr_->CreateEffect({1, 0});
    CEffect* trail = mgr_->CreateEffect({2, 0});
    hit->StartAt(CVector3());
    trail->StartAttached(&muzzle_);
    hit->Update();
    trail->Update();
    hit->Stop(true);
    trail->Stop(true);
    EXPECT_EQ(hit->GetState(), kEffectStopping);
    hit->Update();
    EXPECT_EQ(hit->GetFrameCounter(), 1) << "a stopping impact neither updates nor draws";
    EXPECT_EQ(trail->GetState(), kEffectStopping);
    EXPECT_EQ(UpdatesUntilIdle(trail), 1) << "a trail without segments has nothing left to finish";
}

TEST_F(EffectTest, ReleasingTheLastReferenceUnlinksTheEffect) {
    CEffect* kept = mgr_->CreateEffect({3, 0});
    CEffect* gone = mgr_->CreateEffect({1, 0});
    ASSERT_EQ(mgr_->GetCount(), 2);
    gone->AddRef();
    gone->Release();
    EXPECT_EQ(mgr_->GetCount(), 2) << "still held";
    gone->Release();
    EXPECT_EQ(mgr_->GetCount(), 1);
    EXPECT_EQ(mgr_->GetList().GetHead(), kept);
    mgr_->Draw();  // reaches only what is left
}

// The same effects with a one-mesh model each.
class EffectModelTest : public EffectTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gfx_.Initialize(ContextFixture::GameDesc()));
        EffectTest::SetUp();
        CModelCache image;
        model_test::FillSample(image, "NONE");
        ASSERT_TRUE(image.Write("Data\\Effect\\fx.yxf"));
        mgr_ = std::make_unique<EffectMgr>(gfx_.context.get(), ".");
    }
    CY3DVisualContext* Context() override { return gfx_.context.get(); }

    ContextFixture gfx_;
};

TEST_F(EffectModelTest, EffectsWithAModelFinishOnTheSameUpdate) { ExpectLifetimes(true); }

TEST_F(EffectModelTest, AnImpactStandsWhereItStartedAndAFinishingTrailHidesItsSegments) {
    CEffect* hit = mgr_->CreateEffect({1, 0});
    ASSERT_NE(hit->GetModel(), nullptr);
    hit->StartAt(CVector3(4.0f, 5.0f, 6.0f));
    hit->Update();
    EXPECT_FLOAT_EQ(hit->GetModel()->GetPosition()->x, 4.0f);
    EXPECT_FLOAT_EQ(hit->GetModel()->GetPosition()->z, 6.0f);
    mgr_->Draw();

    auto* trail = dynamic_cast<CBulletMoveEffect*>(mgr_->CreateEffect({2, 0}));
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->GetSegmentCount(), 1);
    trail->StartAttached(&muzzle_);
    trail->Update();
    EXPECT_EQ(trail->GetPhase(0), 1);
    trail->Stop(true);
    // The segment completes its 32-frame strip, is hidden, and the trail turns idle after.
    EXPECT_EQ(UpdatesUntilIdle(trail), 32);
    EXPECT_EQ(trail->GetPhase(0), CBulletMoveEffect::kPhaseFrames);
    mgr_->Draw();
}

}  // namespace
