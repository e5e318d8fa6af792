// A computer gunner's fire near its mates: it holds only while a round flying straight on from the
// muzzle could reach a mate's box, with room for the steps the mate and the shooter take before
// the shot, the mate's walk while the round flies and the shooter's turn; the room grows smoothly
// from the muzzle on, in 3-D, for a loader's rifle and a helicopter's gun pitched down alike.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/AiBase.h"
#include "game/units/PowerLoader.h"

namespace {

// The sample power loader: a box 3.2 wide, 9.92 high and 3.63 deep (its footprint's half
// diagonal 2.42) standing on its feet, walking 60 / 180 of a unit a frame; its rifle's muzzle
// stands 8.7 above its feet, 4.0 ahead of its centre and 0.8 to the right.
constexpr float kLoaderWidth = 3.2f, kLoaderHeight = 9.92f, kLoaderDepth = 3.63f;
constexpr float kLoaderWalk = 60.0f / 180.0f;
// A loader a person drives may dash sideways, 0.4 a frame; the computer never dashes.
constexpr float kLoaderDash = 0.4f;
constexpr float kMuzzleHeight = 8.7f, kMuzzleAhead = 4.0f, kMuzzleRight = 0.8f;
// The sample combat helicopter: its rotor 13 across, 4.45 from its gear to its fin's top, 17.7
// from its tail rotor to its rotor's front, flying 250 / 180 of a unit a frame; its 30 mm gun's
// rounds fly 14 a frame out to 1200.
constexpr float kHeliWalk = 250.0f / 180.0f;

MateBox Box(const CVector3& low, const CVector3& high, float speed) {
    MateBox box;
    for (int corner = 0; corner < 8; ++corner) {
        box.corners[corner] = CVector3(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
    }
    box.speed = speed;
    return box;
}

// A loader mate facing +z whose feet stand at (x, y, z).
MateBox LoaderAt(float x, float y, float z) {
    return Box(CVector3(x - kLoaderWidth / 2, y, z - kLoaderDepth / 2), CVector3(x + kLoaderWidth / 2, y + kLoaderHeight, z + kLoaderDepth / 2),
               kLoaderWalk);
}

// The same, driven by a person.
MateBox DashingLoaderAt(float x, float y, float z) {
    MateBox box = LoaderAt(x, y, z);
    box.speed = kLoaderDash;
    return box;
}

// A helicopter mate facing +z (or, turned about, -z) whose origin (under its gear) flies at (x, y, z).
MateBox HeliAt(float x, float y, float z, bool turned = false) {
    const float back = turned ? 6.5f : 11.2f, front = turned ? 11.2f : 6.5f;
    return Box(CVector3(x - 6.5f, y, z - back), CVector3(x + 6.5f, y + 4.45f, z + front), kHeliWalk);
}

// A loader's assault rifle, its muzzle at (0, 8.7, 0), pitched up by `pitch` radians from +z: 12
// units a frame out to 600. The shooter stands on the ground (y 0) with its centre at (-0.8, 0, -4).
StraightFlight RifleFlight(float pitch = 0.0f) {
    StraightFlight flight;
    flight.from = CVector3(0, kMuzzleHeight, 0);
    flight.along = CVector3(0, std::sin(pitch), std::cos(pitch));
    flight.range = 600.0f;
    flight.velocity = 12.0f;
    flight.shooterSpeed = kLoaderWalk;
    return flight;
}

// A helicopter's gun 40 above the ground at (0, 40, 0), pitched 30 degrees down along +z.
StraightFlight HeliGunFlight() {
    StraightFlight flight;
    flight.from = CVector3(0, 40, 0);
    flight.along = CVector3(0, -0.5f, std::sqrt(0.75f));
    flight.range = 1200.0f;
    flight.velocity = 14.0f;
    flight.shooterSpeed = kHeliWalk;
    return flight;
}

struct HoldCase {
    const char* where;
    StraightFlight flight;
    MateBox mate;
    bool holds;
};

// Mates round a loader's level rifle: the feet of a loader mate `across` to the side of the muzzle
// and `ahead` along its line.
MateBox Abreast(float across, float ahead) { return LoaderAt(across, 0, ahead); }

TEST(MateNearLineOfFire, ALoadersRifleHoldsOnlyForAMateARoundCouldReach) {
    const StraightFlight level = RifleFlight();
    // The shooter's own centre lies 4 behind the muzzle and 0.8 to its left.
    const float ownX = -kMuzzleRight, ownZ = -kMuzzleAhead;
    const HoldCase cases[] = {
        {"ahead on the line", level, Abreast(0, 40), true},
        {"ahead on the line, close to the muzzle", level, Abreast(0, 3), true},
        {"ahead, far out on the line", level, Abreast(0, 590), true},
        {"ahead, its side 2.0 off the line at 40", level, Abreast(3.6f, 40), true},
        {"ahead, its side 2.4 off the line at 40", level, Abreast(4.0f, 40), false},
        {"ahead, its side 2.4 off the line at 40, a mate that may dash", level, DashingLoaderAt(4.0f, 0, 40), true},
        {"ahead, its side 6.4 off the line at 40", level, Abreast(8.0f, 40), false},
        {"ahead, its side 6.4 off the line at 300, where it can walk into the round's path", level, Abreast(8.0f, 300), true},
        {"ahead, its side 6.4 off the line close to the muzzle", level, Abreast(8.0f, 2), false},
        // A loader's footprint is its own, 3.2 by 3.63: its side, not its half diagonal, faces the line.
        {"abreast at the muzzle, its side 2.4 off the line", level, Abreast(4.0f, 0.0f), false},
        {"abreast 0.1 ahead of the muzzle, its side 2.4 off the line", level, Abreast(4.0f, 0.1f), false},
        {"abreast 1.5 ahead of the muzzle, its side 2.4 off the line", level, Abreast(4.0f, 1.5f), false},
        {"abreast 0.1 ahead of the muzzle, its side 0.6 off the line", level, Abreast(2.2f, 0.1f), true},
        {"abreast 1.5 ahead of the muzzle, its side 0.8 off the line", level, Abreast(2.4f, 1.5f), true},
        {"beside the muzzle, half a step back, its side 1.4 off the line", level, Abreast(3.0f, -0.5f), false},
        {"beside the muzzle, its box round it", level, Abreast(1.5f, -0.5f), true},
        {"just behind the muzzle, its front 1.2 behind it", level, Abreast(0, -3.0f), false},
        {"behind", level, Abreast(0, -20), false},
        {"ahead near the line, standing 3 lower", level, LoaderAt(2.0f, -3.0f, 40), true},
        {"ahead near the line, standing 4 lower", level, LoaderAt(3.0f, -4.0f, 40), false},
        {"ahead on the line's track, standing 10 lower: the round passes over its head", level, LoaderAt(0, -10.0f, 40), false},
        // Two loaders standing inside each other, the mate's centre 3.7 below the muzzle.
        {"inside the shooter's box, the muzzle within its box", level, LoaderAt(ownX, 0.0f, ownZ + 2.5f), true},
        {"at the shooter's own place, its front 2.2 behind the muzzle", level, LoaderAt(ownX, 0.0f, ownZ), false},
        // Far down the line the room is the mate's furthest move a frame (its walk, or a person's
        // dash) for every frame the round flies, with the shooter's turn: about 5.8 for a walking
        // mate and 6.5 for one that dashes, at 125.
        {"125 ahead on the line", level, Abreast(0, 125), true},
        {"125 ahead, its side 5.4 off the line", level, Abreast(7.0f, 125), true},
        {"125 ahead, its side 6.0 off the line", level, Abreast(7.6f, 125), false},
        {"125 ahead, its side 6.0 off the line, a mate that may dash", level, DashingLoaderAt(7.6f, 0, 125), true},
        {"125 ahead, its side 6.8 off the line, a mate that may dash", level, DashingLoaderAt(8.4f, 0, 125), false},
        {"125 ahead, its centre 9.5 off the line", level, Abreast(9.5f, 125), false},
        {"125 ahead, its centre 9.5 off the line, a mate that may dash", level, DashingLoaderAt(9.5f, 0, 125), false},
        {"past the range by less than it can walk while the round flies", level, Abreast(0, 610), true},
        {"past the range by more than it can walk while the round flies", level, Abreast(0, 640), false},
        {"far beyond the range", level, Abreast(0, 900), false},
        // Steep shots at a helicopter over a mate ahead.
        {"a shot 45 degrees up, over a mate 10 ahead", RifleFlight(0.785398f), Abreast(0, 10), false},
        {"a shot 45 degrees up, over a mate 4 ahead: past its head within a step", RifleFlight(0.785398f), Abreast(0, 4), true},
        {"a shot 20 degrees up, over a mate 40 ahead", RifleFlight(0.349066f), Abreast(0, 40), false},
    };
    for (const HoldCase& c : cases) {
        EXPECT_EQ(MateNearLineOfFire(c.flight, c.mate), c.holds) << c.where;
    }
}

// A power loader whose crew's movement skill scales its walk: 50 keeps the listed walk, 65 walks 6 %
// faster, 100 a fifth faster. Given another type, it stands for a machine of that type.
class CrewedLoader : public CPowerLoader {
public:
    explicit CrewedLoader(int32_t moveSkill, int32_t type = kUnitPowerLoader) {
        Type = type;
        Spec.ForwardSpeed = kLoaderWalk;
        Spec.ReverseSpeed = kLoaderWalk / 2;
        CopySpeedsFromSpec();
        float factors[kCrewSkills] = {1, 1, 1, 1, 1, 1};
        factors[0] = float(moveSkill - 50) * 0.2f / 50.0f + 1.0f;
        ApplyCrewSkill(factors);
    }
};

// The room round a mate and the shooter's own steps are their real top speeds a frame: the walk
// their crews give them, or a person's dash. A mate whose crew walks it 6 % faster than the listed
// walk holds the fire 125 down the line where a listed walker does not.
TEST(MateNearLineOfFire, TheRoomIsTheWalkTheCrewGives) {
    const struct {
        int32_t moveSkill;
        bool personDrives;
        float topSpeed;
        int32_t type = kUnitPowerLoader;
    } speeds[] = {
        {50, false, kLoaderWalk}, {65, false, kLoaderWalk * 1.06f}, {100, false, kLoaderWalk * 1.2f},
        {0, false, kLoaderWalk * 0.8f}, {50, true, kLoaderDash}, {100, true, kLoaderDash},
        // Any other machine keeps its listed speed, and never dashes.
        {100, false, kLoaderWalk, kUnitTank}, {50, true, kLoaderWalk, kUnitTank},
    };
    for (const auto& c : speeds) {
        EXPECT_FLOAT_EQ(UnitTopSpeed(CrewedLoader(c.moveSkill, c.type), c.personDrives), c.topSpeed)
            << "type " << c.type << ", skill " << c.moveSkill << (c.personDrives ? ", a person drives" : "");
    }
    struct Row {
        const char* where;
        int32_t moveSkill;
        float across;
        bool holds;
    };
    const Row rows[] = {
        {"125 ahead, its side 5.8 off the line, listed walk", 50, 7.4f, false},
        {"125 ahead, its side 5.8 off the line, a crew of 65", 65, 7.4f, true},
        {"125 ahead, its side 6.1 off the line, a crew of 65", 65, 7.7f, false},
        {"125 ahead, its side 6.1 off the line, a crew of 100", 100, 7.7f, true},
        {"125 ahead, its side 6.8 off the line, a crew of 100", 100, 8.4f, false},
        {"125 ahead, its side 5.4 off the line, a crew of 0", 0, 7.0f, false},
        {"125 ahead, its side 4.4 off the line, a crew of 0", 0, 6.0f, true},
    };
    for (const Row& r : rows) {
        const float speed = UnitTopSpeed(CrewedLoader(r.moveSkill), false);
        StraightFlight flight = RifleFlight();
        flight.shooterSpeed = speed;
        MateBox mate = Abreast(r.across, 125);
        mate.speed = speed;
        EXPECT_EQ(MateNearLineOfFire(flight, mate), r.holds) << r.where;
    }
}

// The room kept round a mate grows smoothly from the muzzle: a mate abreast of it, its side a fixed
// distance off the line, holds the fire at every place along it or at none, with no jump where its
// centre crosses the muzzle's plane; further along, a mate at the same distance holds it.
TEST(MateNearLineOfFire, TheRoomGrowsSmoothlyFromTheMuzzle) {
    const StraightFlight level = RifleFlight();
    for (float ahead = -1.5f; ahead <= 1.5f; ahead += 0.05f) {
        EXPECT_FALSE(MateNearLineOfFire(level, Abreast(3.0f, ahead))) << "side 1.4 off the line, " << ahead << " ahead";
        EXPECT_TRUE(MateNearLineOfFire(level, Abreast(2.2f, ahead + 1.9f))) << "side 0.6 off the line, " << ahead + 1.9f << " ahead";
    }
    EXPECT_FALSE(MateNearLineOfFire(level, Abreast(3.6f, 10)));
    EXPECT_TRUE(MateNearLineOfFire(level, Abreast(3.6f, 40)));
}

// A helicopter's gun fires downward: a mate helicopter flying level with it ahead is far above the
// line, a machine on the ground where the line comes down is in the way.
TEST(MateNearLineOfFire, AHelicoptersDownwardGunHoldsForAGroundMateUnderTheLine) {
    const StraightFlight gun = HeliGunFlight();
    // The line comes down to the ground about 69 ahead.
    const HoldCase cases[] = {
        {"a mate helicopter level with it, 30 ahead", gun, HeliAt(0, 40, 30), false},
        {"a mate helicopter level with it, 30 ahead and turned about", gun, HeliAt(0, 40, 30, true), false},
        {"a mate helicopter 17 below it, 30 ahead, across the line", gun, HeliAt(0, 23, 30), true},
        {"a mate helicopter just ahead of the muzzle, below it", gun, HeliAt(0, 33, 12), true},
        {"a loader on the ground under the line", gun, LoaderAt(0, 0, 60), true},
        {"a loader on the ground 6 aside of where the line comes down", gun, LoaderAt(6, 0, 66), true},
        {"a loader on the ground 14 aside of where the line comes down", gun, LoaderAt(14, 0, 66), false},
        {"a loader on the ground right under the helicopter", gun, LoaderAt(0, 0, 0), false},
    };
    for (const HoldCase& c : cases) {
        EXPECT_EQ(MateNearLineOfFire(c.flight, c.mate), c.holds) << c.where;
    }
}

}  // namespace

namespace {

// A loader's rifle turned 30 degrees to the right and pitched 3 degrees up, its rounds flying out
// to `range`: a line none of whose directions is level with an axis.
StraightFlight TurnedRifleFlight(float range) {
    StraightFlight flight = RifleFlight(0.0523599f);
    const float c = std::cos(0.0523599f);
    flight.along = CVector3(0.5f * c, std::sin(0.0523599f), 0.866025f * c);
    flight.range = range;
    return flight;
}

// A loader mate whose feet stand `ahead` along the turned rifle's line (at the line's height there,
// less the muzzle's) and `aside` to the right of it across the ground.
MateBox AlongTurnedLine(float ahead, float aside) {
    const StraightFlight f = TurnedRifleFlight(600.0f);
    return LoaderAt(f.along.x * ahead + 0.866025f * aside, f.along.y * ahead, f.along.z * ahead - 0.5f * aside);
}

// A weapon whose listed range is endless or vast (a damaged weapon list) holds the fire for the mates
// a round could reach as the longest ordinary range does, and for no other.
TEST(MateNearLineOfFire, AnEndlessOrVastRangeHoldsOnlyForTheMatesTheLongestRangeHoldsFor) {
    const struct {
        const char* where;
        MateBox mate;
        bool holds;
    } cases[] = {
        {"on the line 40 ahead", AlongTurnedLine(40, 0), true},
        {"its side 2.0 off the line at 40", AlongTurnedLine(40, 3.6f), true},
        {"its side 6.4 off the line at 40", AlongTurnedLine(40, 8.0f), false},
        {"its side 6.4 off the line at 300", AlongTurnedLine(300, 8.0f), true},
        {"its side 30 off the line at 300", AlongTurnedLine(300, 31.6f), false},
        {"on the line 1100 ahead", AlongTurnedLine(1100, 0), true},
        {"beside the muzzle, 40 aside", AlongTurnedLine(0, 40), false},
        {"behind", AlongTurnedLine(-20, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MateNearLineOfFire(TurnedRifleFlight(1200.0f), c.mate), c.holds) << "a range of 1200, " << c.where;
        EXPECT_EQ(MateNearLineOfFire(TurnedRifleFlight(1e12f), c.mate), c.holds) << "a range of 1e12, " << c.where;
        EXPECT_EQ(MateNearLineOfFire(TurnedRifleFlight(HUGE_VALF), c.mate), c.holds) << "an endless range, " << c.where;
    }
}

}  // namespace
