// Standing machines of the sample data (a power loader, a tank and a missile launcher, square to
// the compass and turned) shot at with the sample rifles, machine gun and cannons from eight
// directions at several ranges, through the battle world's bullet manager: every round aimed at
// a point inside the machine's box crosses it and must hit it, however far its step jumps. A
// round whose step ends inside the box strikes from where it was (rifles) or at its centre
// (shells); one whose step runs right through it strikes where it met the box. Rounds that pass
// close beside it miss. The test prints the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/VehicleModels.h"
#include "engine/core/Frustum.h"
#include "engine/core/MathTable.h"
#include "engine/render/ModelCache.h"
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/units/StaticUnit.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/BulletMgr.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

using namespace projectile_test;

namespace {

// A machine that stands still and counts the hits it takes and where they landed.
class StandingTarget : public CMapObjectUnit {
public:
    StandingTarget(CModel* model, const CVector3& at, int32_t heading) {
        Model = model;
        Position = at;
        SetDurability(1000000);
        Model->ResetTransform();
        Model->RotateY(heading);
        Model->Move(at.x, at.y, at.z);
        Model->UpdateMatrix(0);
    }
    ~StandingTarget() override {
        Model->Release();
        Model = nullptr;
    }
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override {
        points.push_back(*point);
        return CMapObjectUnit::Damage(amount, point, source);
    }
    std::vector<CVector3> points;
};

// A weapon of the sample weapon list, by what its pool is made of.
struct Gun {
    const char* name;
    int32_t bulletType;
    int32_t bulletNumber;
    float speed;  // units per frame
    float range;
};

constexpr Gun kGuns[] = {
    {"AR-21 rifle", kBulletRifle, 0, 12.0f, 600.0f},
    {"SR-50 sniper rifle", kBulletRifle, 1, 25.0f, 1500.0f},
    {"SMG-12 machine gun", kBulletRifle, 0, 12.0f, 600.0f},
    {"SC-75 cannon", kBulletCannon, 0, 15.0f, 1000.0f},
    {"120mm tank gun", kBulletCannon, 0, 20.0f, 1000.0f},
};

struct Machine {
    const char* name;
    const char* file;  // under Data/Unit
    int32_t heading;   // 16-bit angle
};

constexpr Machine kMachines[] = {
    {"loader", "Loader.yxf", 0},        {"loader turned", "Loader.yxf", 0x1555},
    {"tank", "Tank_Wolf.yxf", 0},       {"tank turned", "Tank_Wolf.yxf", 0x1555},
    {"launcher", "Launcher_Speer.yxf", 0}, {"launcher turned", "Launcher_Speer.yxf", 0x1555},
};

constexpr float kRanges[] = {30.0f, 60.0f, 100.0f, 150.0f};
constexpr int kDirections = 8;
const char* const kDirectionNames[kDirections] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr float kMuzzleHeight = 8.0f;  // a loader's raised arms
const CVector3 kPlace(500.0f, 0.0f, 500.0f);

CVector3 Scaled(const CVector3& v, float s) { return CVector3(v.x * s, v.y * s, v.z * s); }
CVector3 Sum(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
CVector3 Unit(const CVector3& v) { return Scaled(v, 1.0f / v.Length()); }

// A muzzle at the position whose forward axis points at the aim point.
void AimAt(CFrame& frame, const CVector3& position, const CVector3& aim) {
    const CVector3 forward = Unit(aim - position);
    CVector3 right;
    right.Cross(CVector3(0, 1, 0), forward);
    right = Unit(right);
    CVector3 up;
    up.Cross(forward, right);
    CMatrix m;
    m.Identity();
    const CVector3 rows[4] = {right, up, forward, position};
    for (int row = 0; row < 4; ++row) {
        m.Set(row + 1, 1, rows[row].x), m.Set(row + 1, 2, rows[row].y), m.Set(row + 1, 3, rows[row].z);
    }
    frame.SetWorldMatrix(m);
}

struct Tally {
    int rounds = 0;
    int hits = 0;
};

// A round's hit: where it struck, and its last step.
struct Landing {
    CVector3 point;
    CVector3 previous, current;
    CVector3 centre;  // EntryCentre
};

class HitTableTest : public ProjectileFixture {
protected:
    void SetUp() override {
        ProjectileFixture::SetUp();
        InitMathTables();
        CompileSample<CBulletData>("Bullet", "弾リスト");
        for (const char* file : {"Tank_Wolf.yxf", "Launcher_Speer.yxf"}) {
            CModelCache image;
            ASSERT_TRUE(FillVehicleModel(file, image)) << file;
            ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Unit" / file, image)) << file;
        }
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
    }
    void TearDown() override {
        world.reset();
        ProjectileFixture::TearDown();
    }

    StandingTarget* Stand(const Machine& machine) {
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "Data\\Unit\\%s", machine.file);
        desc.animationChannels = 12;
        auto* target = new StandingTarget(models.CreateModel(desc), kPlace, machine.heading);
        world->GetUnitMgr()->GetUnitList().AddTail(target);
        return target;
    }
    void Remove(StandingTarget* target) {
        world->GetUnitMgr()->GetUnitList().Erase(target);
        target->Release();
    }

    // Fires one round from each muzzle at once and flies them out of their range; returns the
    // hits the target took, each added to landings.
    int Volley(const Gun& gun, StandingTarget& target, const std::vector<CFrame*>& muzzles) {
        BoxVolume box;
        target.GetModel()->GetBoxCornersAndPlanes(box.corners, box.planes);
        BulletSetup setup;
        setup.Type = gun.bulletType;
        setup.Number = gun.bulletNumber;
        setup.EntryCount = int32_t(muzzles.size());
        setup.Damage = 10;
        setup.Speed = gun.speed;
        setup.Range = gun.range;
        setup.Weapon = &weapon;
        CBullet* pool = world->GetBulletMgr()->CreateBullet(setup);
        EXPECT_NE(pool, nullptr);
        if (!pool) return 0;
        for (CFrame* muzzle : muzzles) EXPECT_TRUE(pool->Fire(muzzle, nullptr));
        const size_t before = target.points.size();
        std::vector<bool> flying(muzzles.size());
        for (float flown = 0.0f; flown <= gun.range + gun.speed; flown += gun.speed) {
            pool->Update();
            for (size_t i = 0; i < flying.size(); ++i) flying[i] = pool->GetEntry(int32_t(i))->State == kProjectileFlying;
            size_t next = target.points.size();
            world->GetBulletMgr()->CheckHits();
            // The rounds whose step ended inside strike first, then those that passed through,
            // each in entry order.
            for (bool endedInside : {true, false}) {
                for (size_t i = 0; i < flying.size() && next < target.points.size(); ++i) {
                    const int32_t e = int32_t(i);
                    const CVector3 step[2] = {pool->GetPreviousPosition(e), pool->GetCurrentPosition(e)};
                    if (flying[i] && pool->GetEntry(e)->State != kProjectileFlying &&
                        IsInFrustum(step, box) == endedInside) {
                        landings.push_back({target.points[next++], step[0], step[1], EntryCentre(*pool, e)});
                    }
                }
            }
        }
        pool->Release();
        return int(target.points.size() - before);
    }

    std::unique_ptr<CBattleWorld> world;
    std::vector<Landing> landings;
};

// The box and its half edges along its own axes.
struct BoxAxes {
    BoxVolume volume;
    CVector3 centre, x, y, z;
};

BoxAxes AxesOf(const CModel& model) {
    BoxAxes axes;
    BoxVolume& box = axes.volume;
    model.GetBoxCornersAndPlanes(box.corners, box.planes);
    model.GetCenter(&axes.centre);
    axes.x = Scaled(box.corners[1] - box.corners[0], 0.5f);
    axes.y = Scaled(box.corners[2] - box.corners[0], 0.5f);
    axes.z = Scaled(box.corners[4] - box.corners[0], 0.5f);
    return axes;
}

float PlaneValue(const float* plane, const CVector3& v) { return plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3]; }

// Whether the point lies on a face of the box that can be seen from the eye: where a round from
// there first meets the box.
bool OnAFaceSeenFrom(const BoxVolume& box, const CVector3& point, const CVector3& eye) {
    constexpr float kTolerance = 1e-3f;
    bool onSeenFace = false;
    for (const float* plane : box.planes) {
        const float v = PlaneValue(plane, point);
        if (v < -kTolerance) return false;  // outside the box
        if (v <= kTolerance && PlaneValue(plane, eye) < 0.0f) onSeenFace = true;
    }
    return onSeenFace;
}

TEST_F(HitTableTest, EveryRoundAimedAtAStandingMachineHitsItFromEverySide) {
    std::string table =
        "machine, weapon, range: hits/rounds from N NE E SE S SW W NW; hits whose step ended inside; rounds beside\n";
    std::map<std::string, Tally> byDirection;
    for (const Machine& machine : kMachines) {
        StandingTarget* target = Stand(machine);
        ASSERT_NE(target->GetModel(), nullptr) << machine.name;
        const BoxAxes box = AxesOf(*target->GetModel());
        // Points well inside the box: every round aimed at one crosses the machine.
        const std::vector<CVector3> aims = {
            box.centre,
            Sum(box.centre, Scaled(box.x, 0.6f)), Sum(box.centre, Scaled(box.x, -0.6f)),
            Sum(box.centre, Scaled(box.y, 0.6f)), Sum(box.centre, Scaled(box.y, -0.6f)),
            Sum(box.centre, Sum(Scaled(box.z, 0.6f), Scaled(box.x, 0.3f))),
        };
        for (const Gun& gun : kGuns) {
            for (float range : kRanges) {
                char head[96];
                std::snprintf(head, sizeof head, "%-16s %-19s %4.0f:", machine.name, gun.name, double(range));
                std::string row = head;
                int besideHits = 0, besideRounds = 0, endedInside = 0;
                for (int d = 0; d < kDirections; ++d) {
                    SCOPED_TRACE(testing::Message() << machine.name << ", " << gun.name << ", " << range << " from "
                                                    << kDirectionNames[d]);
                    const float angle = float(d) * 3.14159265f / 4.0f;
                    const CVector3 toShooter(std::sin(angle), 0.0f, std::cos(angle));  // N is +z, E is +x
                    const CVector3 base = Sum(box.centre, Scaled(toShooter, range));
                    std::vector<std::unique_ptr<CFrame>> frames;
                    std::vector<CFrame*> muzzles;
                    for (const CVector3& aim : aims) {
                        frames.push_back(std::make_unique<CFrame>(nullptr, 0));
                        AimAt(*frames.back(), CVector3(base.x, kMuzzleHeight, base.z), aim);
                        muzzles.push_back(frames.back().get());
                    }
                    landings.clear();
                    const int hits = Volley(gun, *target, muzzles);
                    EXPECT_EQ(hits, int(aims.size()));
                    ASSERT_EQ(landings.size(), size_t(hits));
                    const CVector3 eye(base.x, kMuzzleHeight, base.z);
                    for (const Landing& l : landings) {
                        const CVector3 step[2] = {l.previous, l.current};
                        if (IsInFrustum(step, box.volume)) {
                            ++endedInside;
                            const CVector3& struck = gun.bulletType == kBulletRifle ? l.previous : l.centre;
                            EXPECT_EQ((l.point - struck).Length(), 0.0f) << "not where the round's pool strikes";
                        } else {
                            EXPECT_TRUE(OnAFaceSeenFrom(box.volume, l.point, eye))
                                << "a round passing through did not strike where it met the machine";
                        }
                    }
                    Tally& tally = byDirection[kDirectionNames[d]];
                    tally.rounds += int(aims.size());
                    tally.hits += hits;
                    char cell[16];
                    std::snprintf(cell, sizeof cell, " %d/%zu", hits, aims.size());
                    row += cell;

                    // Level rounds passing half a unit clear of the machine's outline, either side.
                    const CVector3 across(toShooter.z, 0.0f, -toShooter.x);
                    const float reach = std::fabs(box.x.Dot(across)) + std::fabs(box.y.Dot(across)) +
                                        std::fabs(box.z.Dot(across)) + 0.5f;
                    std::vector<std::unique_ptr<CFrame>> besideFrames;
                    std::vector<CFrame*> beside;
                    for (float side : {-1.0f, 1.0f}) {
                        const CVector3 pass = Sum(box.centre, Scaled(across, side * reach));
                        besideFrames.push_back(std::make_unique<CFrame>(nullptr, 0));
                        AimAt(*besideFrames.back(), Sum(pass, Scaled(toShooter, range)), pass);
                        beside.push_back(besideFrames.back().get());
                    }
                    const int missed = Volley(gun, *target, beside);
                    EXPECT_EQ(missed, 0) << "a round beside the machine hit it";
                    besideHits += missed;
                    besideRounds += int(beside.size());
                }
                char tail[48];
                std::snprintf(tail, sizeof tail, "; ended inside %2d; beside %d/%d\n", endedInside, besideHits,
                              besideRounds);
                table += row + tail;
            }
        }
        Remove(target);
    }
    table += "all machines, weapons and ranges:";
    for (const char* name : kDirectionNames) {
        table += " " + std::string(name) + " " + std::to_string(byDirection[name].hits) + "/" +
                 std::to_string(byDirection[name].rounds);
    }
    std::printf("%s\n", table.c_str());
}

}  // namespace
