/*
 * Places map objects from a small item list and checks what comes back: models, durability,
 * destruction, list order and release. A placement goes to the manager, which looks the item up by
 * type and number, loads its model and, if it is destructible, adds a broken model where one
 * exists, an explosion and a sound. Damage then lowers the object's durability, and Update steps
 * its animation or its running explosion. The object manager borrows the effect and sound
 * managers, so it is made after them and ended before them. Model, effect and sound counts show
 * whether released objects gave everything back.
 */
#include "game/battle/MapObjectMgr.h"

#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MapData.h"
#include "game/data/EffectData.h"
#include "game/data/MapObjectList.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/EffectMgr.h"
#include "game/weapons/Explosion.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/game/shell/data/SoundFixture.h"
#include "tests/game/weapons/effects/EffectListText.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Sound category 1 with the destruction sound at number 63; the other numbers are empty.
std::string SoundList() {
    std::string text = "効果音リスト\n\n＜共通情報＞\n効果音音量 : 1.0\n\n＜メニュー用音＞\n総数 : 0\n\n＜ユニット用音＞\n総数 : 63\n";
    for (int i = 1; i <= 63; ++i) {
        text += "\n(" + std::to_string(i) + ")音\nファイル名 : " + (i == 63 ? "boom.wav" : "なし") + "\n種類 : 0\n音量 : 1.0\n";
    }
    // Category 1 is the list's second section, after the empty menu one; these seven follow it
    // with no entries.
    for (const char* header : {"武器用音", "エフェクト用音", "計器、警告用音", "衝突音", "環境音", "音声", "その他"}) {
        text += std::string("\n＜") + header + "＞\n総数 : 0\n";
    }
    return text;
}

// Buildings: 0 a house with a broken model, 1 a model file that is missing, 2 an animated
// mill, 3 a shed without a broken model. Trees: four, of which the fourth is used.
constexpr const char* kObjectList = R"(＜フリーオブジェクト＞
総数 : 0
＜木オブジェクト＞
総数 : 4
(1)
名称       : 木A
ファイル名 : house.yxf
(2)
名称       : 木B
ファイル名 : house.yxf
(3)
名称       : 木C
ファイル名 : house.yxf
(4)
名称       : 木D
ファイル名 : shed.yxf
＜建物オブジェクト＞
総数 : 4
(1)
名称       : 家
ファイル名 : house.yxf
(2)
名称       : 無い
ファイル名 : missing.yxf
(3)
名称       : 風車
ファイル名 : mill.yxf
(4)
名称       : 小屋
ファイル名 : shed.yxf
＜橋オブジェクト＞
総数 : 0
)";

// The type picks a section of the list in file order from 0 (1 trees, 2 buildings), and reg an
// item counted from 0 although the text numbers from 1: type 2 with reg 3 is the building marked
// (4), shed.yxf.
MapObjectPlacement Placement(int32_t type, int32_t reg, uint8_t destructible, float damage) {
    MapObjectPlacement p;
    std::strcpy(p.Name, "obj");
    p.Type = type;
    p.Reg = reg;
    p.Destructible = destructible;
    p.Damage = damage;
    return p;
}

void ExpectAt(const CVector3& a, const CVector3& b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

// Gives each test a fresh manager over real files in the temporary folder, with a graphics context
// and a sound output whose loudness Render measures.
class MapObjectTest : public SoundListTest {
protected:
    // The order matters: the sound, effect and object lists and the models are on disk before
    // anything loads them, and the effect and sound managers exist before the object manager takes
    // their pointers.
    void SetUp() override {
        SoundListTest::SetUp();
        ASSERT_TRUE(gfx_.Initialize(ContextFixture::GameDesc()));
        CompileList<CSoundData>("SOUND", "効果音リスト", SoundList());
        CompileList<CEffectData>("Effect", "エフェクトリスト", effect_test::EffectList({{{}, {}, {}, {"boom.yxf"}}}));
        WriteTone("Data/SOUND/44K/boom.wav", kRate, kRate / 5);
        // A broken model is found by its name, the item's file name with _B before the extension.
        // Only the house gets one, and missing.yxf is deliberately not written.
        WriteModel("house.yxf", false);
        WriteModel("house_B.yxf", false);
        WriteModel("mill.yxf", true);
        WriteModel("shed.yxf", false);
        temp_.Write("Map/Town/MapObject/" + platform::Utf8ToCp932("マップオブジェクトリスト.txt"),
                    platform::Utf8ToCp932(kObjectList));
        ASSERT_TRUE(list_.LoadMapObjectList(SJIS("Map\\Town\\MapObject\\マップオブジェクトリスト.txt")));

        effects_ = std::make_unique<EffectMgr>(gfx_.context.get(), ".");
        sounds_ = std::make_unique<SoundEffectMgr>(&context_, 0, ".");
        sounds_->SetEnable(true);
        mgr_ = std::make_unique<MapObjectMgr>(gfx_.context.get(), effects_.get(), sounds_.get());
        // The manager adds MapObject and the item's file name to this folder, giving names such as
        // Map\Town\MapObject\house.yxf.
        mgr_->SetSource(&list_, "Map\\Town\\");
    }
    // Objects hand their effects and sounds back to the other two managers when released, so the
    // object manager has to end first.
    void TearDown() override {
        mgr_.reset();
        sounds_.reset();
        effects_.reset();
        SoundListTest::TearDown();
    }

    void WriteModel(const char* name, bool animated) {
        CModelCache image;
        model_test::FillSample(image, "NONE");
        if (!animated) {
            // Detach the frame before emptying the animations, or its index would point into an
            // empty list.
            image.frames[1].animation = -1;
            image.animations.clear();
        }
        std::filesystem::create_directories(File("Map/Town/MapObject"));
        ASSERT_TRUE(image.Write((std::string("Map\\Town\\MapObject\\") + name).c_str()));
    }

    // Counts loaded models per object, not per file: two destructible houses add four, a model and
    // a broken model each.
    int32_t ModelCount() { return gfx_.context->GetModelMgr()->GetModelList().GetCount(); }

    ContextFixture gfx_;
    CMapObjectList list_;
    std::unique_ptr<EffectMgr> effects_;
    std::unique_ptr<SoundEffectMgr> sounds_;
    std::unique_ptr<MapObjectMgr> mgr_;
};

TEST_F(MapObjectTest, AnObjectTakesItsPlacementAndItsItemsModels) {
    MapObjectPlacement p = Placement(2, 0, 1, 0.25f);
    std::strcpy(p.Name, "town hall");
    p.Attribute = 7;
    p.Position = CVector3(100, 2, 300);
    // A full turn is 65536 units, so 16384 is a quarter and the model's front ends up along +x.
    p.Yaw = 16384;
    p.Extra1 = 11;
    p.Extra2 = -3;
    CBuildingObject* house = mgr_->CreateBuildingObject(p);
    ASSERT_NE(house, nullptr);
    EXPECT_STREQ(house->GetName(), "town hall");
    EXPECT_EQ(house->GetType(), 2);
    EXPECT_EQ(house->GetReg(), 0);
    EXPECT_EQ(house->GetAttribute(), 7);
    EXPECT_EQ(house->GetYaw(), 16384);
    EXPECT_EQ(house->GetExtra1(), 11);
    EXPECT_EQ(house->GetExtra2(), -3);
    // 50 * (1 - 0.25) is 37.5, cut to 37.
    EXPECT_EQ(house->GetDurability(), 37);
    EXPECT_FALSE(house->IsAnimated());

    ASSERT_NE(house->GetModel(), nullptr);
    EXPECT_STREQ(house->GetModel()->GetName(), "Map\\Town\\MapObject\\house.yxf");
    ExpectAt(*house->GetModel()->GetPosition(), p.Position);
    EXPECT_NEAR(house->GetModel()->GetFront()->x, 1.0f, 1e-4f) << "turned a quarter about y";
    EXPECT_TRUE(house->GetModel()->IsCullingEnabled());
    for (CMesh* level = house->GetModel()->GetMesh(0); level != nullptr; level = level->GetNextLod()) {
        EXPECT_EQ(level->GetShaderKey()->fog, 1) << "fog on every level of detail";
    }
    ASSERT_NE(house->GetBrokenModel(), nullptr);
    EXPECT_STREQ(house->GetBrokenModel()->GetName(), "Map\\Town\\MapObject\\house_B.yxf");
    ExpectAt(*house->GetBrokenModel()->GetPosition(), p.Position);
    EXPECT_NE(dynamic_cast<CExplosion*>(house->GetEffect()), nullptr);
    ASSERT_NE(house->GetSound(), nullptr);
    EXPECT_EQ(house->GetSound()->GetCategory(), 1);
    EXPECT_EQ(house->GetSound()->GetNumber(), 63);

    CBuildingObject* mill = mgr_->CreateBuildingObject(Placement(2, 2, 0, 0.0f));
    ASSERT_NE(mill, nullptr);
    EXPECT_TRUE(mill->IsAnimated());
    EXPECT_EQ(mill->GetBrokenModel(), nullptr) << "indestructible: nothing for its destruction";
    EXPECT_EQ(mill->GetEffect(), nullptr);
    EXPECT_EQ(mill->GetSound(), nullptr);
    mill->GetModel()->PlayAnimation(0, 0, 2, 1, true);
    // Read between starting the animation and the object's Update, so that a change can only come
    // from Update.
    const float before = mill->GetModel()->GetAnimationTime(0);
    EXPECT_TRUE(mill->Update());
    EXPECT_NE(mill->GetModel()->GetAnimationTime(0), before) << "an animated object runs its animation";
}

TEST_F(MapObjectTest, DurabilityComesFromThePlacementsDamage) {
    // Durability is 50 * (1 - damage) with the fraction cut off: 0.75 gives 12.5 and so 12. It is
    // not held between 0 and 50: a damage of 1.5 starts at -25, and -1 at 100.
    const struct {
        float damage;
        int32_t durability;
    } cases[] = {{0.25f, 37}, {0.0f, 50}, {1.0f, 0}, {1.5f, -25}, {0.75f, 12}, {-1.0f, 100}};
    for (const auto& c : cases) {
        CBuildingObject* object = mgr_->CreateBuildingObject(Placement(2, 3, 1, c.damage));
        ASSERT_NE(object, nullptr) << c.damage;
        EXPECT_EQ(object->GetDurability(), c.durability) << c.damage;
    }
    EXPECT_EQ(mgr_->CreateBuildingObject(Placement(2, 3, 1, std::nanf("")))->GetDurability(), 0)
        << "a damage that is no number";
    // The result, about 5e31, does not fit an int32_t, and converting it directly would be
    // undefined, so it is held at the largest value.
    EXPECT_EQ(mgr_->CreateBuildingObject(Placement(2, 3, 1, -1e30f))->GetDurability(), INT32_MAX);
}

TEST_F(MapObjectTest, ABuildingThatTakesDamageIsDestroyedOnce) {
    CBuildingObject* house = mgr_->CreateBuildingObject(Placement(2, 0, 1, 0.75f));
    ASSERT_NE(house, nullptr);
    auto* explosion = dynamic_cast<CExplosion*>(house->GetEffect());
    ASSERT_NE(explosion, nullptr);
    ASSERT_EQ(house->GetDurability(), 12);

    EXPECT_TRUE(house->Damage(2));
    EXPECT_EQ(house->GetDurability(), 10);
    EXPECT_FALSE(house->IsDestroyed());
    EXPECT_EQ(explosion->GetState(), kEffectIdle);
    EXPECT_LT(Render(kRate / 20), 1.0) << "no sound while it stands";

    // Takes exactly the 10 that are left: reaching 0 is enough to destroy the object, it need not
    // go below.
    EXPECT_TRUE(house->Damage(10));
    EXPECT_EQ(house->GetDurability(), 0);
    EXPECT_TRUE(house->IsDestroyed());
    EXPECT_EQ(explosion->GetState(), kEffectRunning);
    EXPECT_EQ(explosion->GetFrame(), house->GetModel()->GetFirstFrame());
    EXPECT_EQ(explosion->IsActive(), 1);
    EXPECT_TRUE(house->Update());
    EXPECT_EQ(explosion->GetFrameCounter(), 1);
    EXPECT_GT(Render(kRate / 20), 3000.0) << "the destruction is heard";
    // A quarter second outlasts the tone, so the silence checked after the next hit means the
    // sound was not started again.
    Render(kRate / 4);  // the sound ends

    EXPECT_TRUE(house->Damage(5));
    EXPECT_EQ(house->GetDurability(), 0);
    EXPECT_EQ(explosion->GetFrameCounter(), 1) << "a further hit does not start it again";
    EXPECT_LT(Render(kRate / 20), 1.0);

    // With the Update above this makes 128 steps, through which the explosion stays active; the
    // 129th, after the loop, ends it.
    for (int frame = 2; frame <= 128; ++frame) {
        EXPECT_TRUE(house->Update());
    }
    EXPECT_EQ(explosion->IsActive(), 1);
    EXPECT_TRUE(house->Update());
    EXPECT_EQ(explosion->IsActive(), 0) << "the destroyed object steps its explosion to its end";
}

TEST_F(MapObjectTest, IndestructibleObjectsNeverLoseDurability) {
    CBuildingObject* standing = mgr_->CreateBuildingObject(Placement(2, 0, 0, 0.0f));
    // The house has a broken model on disk, so the null one below comes from the object being
    // indestructible, not from a missing file.
    CBuildingObject* ruin = mgr_->CreateBuildingObject(Placement(2, 0, 0, 1.0f));
    ASSERT_TRUE(standing && ruin);
    EXPECT_TRUE(standing->Damage(1000));
    EXPECT_EQ(standing->GetDurability(), 50);
    EXPECT_TRUE(ruin->Damage(1));
    EXPECT_EQ(ruin->GetDurability(), 0);
    EXPECT_FALSE(ruin->IsDestroyed()) << "still drawn; only its durability lets projectiles pass";
    EXPECT_EQ(ruin->GetBrokenModel(), nullptr);
}

TEST_F(MapObjectTest, HugeHitsAndHealingAmountsStayInRange) {
    CBuildingObject* house = mgr_->CreateBuildingObject(Placement(2, 0, 1, 0.0f));
    ASSERT_NE(house, nullptr);
    // A negative hit heals. 50 - INT32_MIN would be 2147483698, past the range, so durability
    // stops at INT32_MAX; the largest hit then brings it to exactly 0.
    EXPECT_TRUE(house->Damage(INT32_MIN));
    EXPECT_EQ(house->GetDurability(), INT32_MAX);
    EXPECT_TRUE(house->Damage(INT32_MAX));
    EXPECT_EQ(house->GetDurability(), 0);
}

// A new object is placed after the last one of its own item, and groups stand in the order their
// first object came. Creating house, tree, house, tree therefore lists both houses before both
// trees.
TEST_F(MapObjectTest, ObjectsOfOneItemStandTogetherInCreationOrder) {
    CBuildingObject* a = mgr_->CreateBuildingObject(Placement(2, 0, 0, 0));
    CBuildingObject* tree = mgr_->CreateBuildingObject(Placement(1, 3, 0, 0));
    CBuildingObject* b = mgr_->CreateBuildingObject(Placement(2, 0, 0, 0));
    CBuildingObject* c = mgr_->CreateBuildingObject(Placement(1, 3, 0, 0));
    ASSERT_TRUE(a && tree && b && c);
    ASSERT_EQ(mgr_->GetCount(), 4);
    EXPECT_EQ(mgr_->GetAt(0), a);
    EXPECT_EQ(mgr_->GetAt(1), b);
    EXPECT_EQ(mgr_->GetAt(2), tree);
    EXPECT_EQ(mgr_->GetAt(3), c);
    EXPECT_EQ(mgr_->GetHead(), a);
    EXPECT_EQ(mgr_->GetAt(4), nullptr);
}

TEST_F(MapObjectTest, BadPlacementsMakeNoObject) {
    const struct {
        int32_t type, reg;
        const char* why;
    } cases[] = {{2, 4, "beyond the category"},    {2, -1, "negative item"}, {0, 0, "empty category"},
                 {4, 0, "no such category"},       {-1, 0, "negative category"},
                 {2, 1, "the model file is missing"}};
    // Taken before the failures, since the missing-file case gets as far as finding its item and
    // must still leave no model loaded.
    const int32_t models = ModelCount();
    for (const auto& c : cases) {
        EXPECT_EQ(mgr_->CreateBuildingObject(Placement(c.type, c.reg, 1, 0.0f)), nullptr) << c.why;
    }
    EXPECT_EQ(mgr_->GetCount(), 0);
    EXPECT_EQ(ModelCount(), models) << "nothing left behind";

    CBuildingObject* shed = mgr_->CreateBuildingObject(Placement(2, 3, 1, 0.0f));
    ASSERT_NE(shed, nullptr) << "a missing broken model leaves only that part out";
    EXPECT_EQ(shed->GetBrokenModel(), nullptr);
    EXPECT_NE(shed->GetEffect(), nullptr);
    EXPECT_NE(shed->GetSound(), nullptr);
    // A hit of 100 on a durability of 50 stops at 0 instead of going to -50, and destruction works
    // without a broken model to show.
    EXPECT_TRUE(shed->Damage(100));
    EXPECT_EQ(shed->GetDurability(), 0);

    MapObjectMgr unsourced(gfx_.context.get(), effects_.get(), sounds_.get());
    EXPECT_EQ(unsourced.CreateBuildingObject(Placement(2, 0, 0, 0.0f)), nullptr) << "no list set";
}

TEST_F(MapObjectTest, ReleasedObjectsGiveBackTheirModelsEffectAndSound) {
    const int32_t models = ModelCount();
    CBuildingObject* house = mgr_->CreateBuildingObject(Placement(2, 0, 1, 0.0f));
    CBuildingObject* kept = mgr_->CreateBuildingObject(Placement(2, 0, 1, 0.0f));
    mgr_->CreateBuildingObject(Placement(2, 3, 0, 0.0f));
    ASSERT_TRUE(house && kept);
    // Two destructible houses with two models each and the indestructible shed with one make five.
    // Only the houses have an effect and a sound, hence two of each.
    EXPECT_EQ(ModelCount(), models + 5);
    EXPECT_EQ(effects_->GetCount(), 2);
    EXPECT_EQ(sounds_->GetCount(), 2);

    // Releasing null is allowed and changes nothing.
    mgr_->ReleaseBuildingObject(nullptr);
    mgr_->ReleaseBuildingObject(house);
    EXPECT_EQ(mgr_->GetCount(), 2);
    EXPECT_EQ(ModelCount(), models + 3);
    EXPECT_EQ(effects_->GetCount(), 1);
    EXPECT_EQ(sounds_->GetCount(), 1);

    // Shares the effect and sound managers but has its own object list, and a manager releases
    // only objects found in its own list.
    MapObjectMgr other(gfx_.context.get(), effects_.get(), sounds_.get());
    other.ReleaseBuildingObject(kept);
    EXPECT_EQ(mgr_->GetCount(), 2) << "another manager's object is left alone";

    // A second reference beside the manager's. Clear drops the manager's one, so the house
    // outlives its place in the list, and the Release below, returning 0, is what frees its
    // models, effect and sound.
    kept->AddRef();
    mgr_->Clear();
    EXPECT_EQ(mgr_->GetCount(), 0);
    EXPECT_EQ(ModelCount(), models + 2) << "the object held elsewhere keeps its models";
    EXPECT_EQ(kept->Release(), 0);
    EXPECT_EQ(ModelCount(), models);
    EXPECT_EQ(effects_->GetCount(), 0);
    EXPECT_EQ(sounds_->GetCount(), 0);

    mgr_->CreateBuildingObject(Placement(2, 0, 1, 0.0f));
    mgr_.reset();
    EXPECT_EQ(ModelCount(), models) << "the manager's end releases its objects";
}

}  // namespace
