// Weapon creation: what each weapon type is made of, the attack power from list data, the
// weapons the manager builds from the sample list, and the frame-information file (read up to its
// fields, whatever follows them).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/DebugLog.h"
#include "game/data/ByteCodec.h"
#include "game/weapons/WeaponGun.h"
#include "game/weapons/WeaponHandSensor.h"
#include "game/weapons/WeaponMachinegun.h"
#include "game/weapons/WeaponMgrPlan.h"
#include "game/weapons/WeaponPocket.h"
#include "platform/files/GamePath.h"
#include "tests/game/weapons/WeaponTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace weapon_test;

namespace {

// Gives the fields distinct values so that a mix-up shows in a plan: sounds 5, 6 and 7 tell the
// three fire sounds apart, and effect 2 must return as the flash index. The file names carry no
// folder, so the folder passed to PlanWeapon is visible in the result.
WeaponRecord SampleRecord() {
    WeaponRecord r{};
    std::strcpy(r.FileLeft, "L.yxf");
    std::strcpy(r.FileRight, "R.yxf");
    r.FireEffect = 2;
    r.CartridgeKind = 0;
    r.CartridgeReg = 0;
    r.FireSound = 5;
    r.FireLoopSound = 6;
    r.FireEndSound = 7;
    return r;
}

// Keeps the order of the keys, so comparing the result checks both which sounds are asked for and
// in what sequence. The category and loop flag are dropped here and need checks of their own.
std::vector<int32_t> Numbers(const std::vector<SoundKey>& keys) {
    std::vector<int32_t> numbers;
    for (const SoundKey& key : keys) numbers.push_back(key.number);
    return numbers;
}

using WC = WeaponClass;

// One expected row per weapon type, shared by the plan test and the manager test, so a change to a
// row affects both.
struct TypeCase {
    int32_t type;
    WC kind;
    // Null marks a type that makes nothing. The plan test then checks the kind and the missing
    // creator name and skips the other columns.
    const char* creator;
    // Both are 1 for types 4 and 5, where the side does not change the slot, and both are -1 for
    // the body weapons 16, 19 and 21.
    int32_t leftSlot, rightSlot;
    bool model, bracket, flash, pool, cases;
    // 5, 6 and 7 come from SampleRecord. 108 is in none of its fields, so the plan adds that
    // number itself.
    std::vector<int32_t> sounds;
};

// Country 0, Reg 0 of every type: the bracket goes with {0, 8, 0} and {0, 9, 0}.
const TypeCase kTypeCases[] = {
    {0, WC::kGun, "CreateHandAssaultRifle", 0, 1, true, false, true, true, true, {5, 108}},
    {1, WC::kGun, "CreateHandSubMuchinegun", 0, 1, true, false, true, true, true, {5, 108}},
    {2, WC::kGun, "CreateHandGrenadeLauncher", 0, 1, true, false, true, true, true, {5, 108}},
    {3, WC::kHandSensor, "CreateHandSensor", 0, 1, true, false, false, false, false, {5, 6}},
    {4, WC::kGun, "CreateBHandSniperRifle", 1, 1, true, false, true, true, true, {5, 108}},
    {5, WC::kGun, "CreateBHandCannon", 1, 1, true, false, true, true, true, {5, 108}},
    {6, WC::kGun, "CreateShoulderCannon", 2, 3, true, false, true, true, true, {5, 108}},
    {7, WC::kGun, "CreateShoulderMissile", 2, 3, true, false, false, true, false, {5, 108}},
    {8, WC::kGun, "CreateShoulderRocket", 2, 3, true, true, false, true, false, {5, 108}},
    {9, WC::kMachineGun, "CreateShoulderMachinegun", 2, 3, true, true, true, true, false, {5, 6, 7, 108}},
    {10, WC::kGun, "CreateShoulderGrenadeLauncher", 2, 3, true, false, true, true, true, {5, 108}},
    {11, WC::kProbeLauncher, "CreatePocketProve", 4, 5, false, false, false, true, false, {5, 108}},
    {12, WC::kPassiveSensor, "CreatePocketPassiveSensor", 4, 5, false, false, false, false, false, {}},
    {13, WC::kMultiSensor, "CreatePocketMultiSensor", 4, 5, false, false, false, false, false, {}},
    {14, WC::kNone, nullptr, -1, -1, false, false, false, false, false, {}},
    {15, WC::kSpareMagazine, "CreatePocketMagazine", 4, 5, false, false, false, false, false, {}},
    {16, WC::kGun, "CreateBodyTankCannon", -1, -1, true, false, false, true, false, {5}},
    {17, WC::kNone, nullptr, -1, -1, false, false, false, false, false, {}},
    {18, WC::kNone, nullptr, -1, -1, false, false, false, false, false, {}},
    {19, WC::kMachineGun, "CreateBodyMachinegun", -1, -1, true, false, true, true, false, {5, 6, 7}},
    {20, WC::kNone, nullptr, -1, -1, false, false, false, false, false, {}},
    {21, WC::kGun, "CWeaponBodyMissile", -1, -1, true, false, false, true, false, {5}},
    {22, WC::kNone, nullptr, -1, -1, false, false, false, false, false, {}},
    {23, WC::kNone, nullptr, -1, -1, false, false, false, false, false, {}},
};

// Plans both sides of each type from the same record. For type 0, left must give slot 0 and
// "W\L.yxf", right slot 1 and "W\R.yxf".
TEST(WeaponPlanTest, EveryTypeIsMadeOfItsParts) {
    const WeaponRecord record = SampleRecord();
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.type);
        for (bool left : {true, false}) {
            // The setup is country, type, registration number, left side flag and power factor. A
            // factor of 1 leaves the attack out of this test.
            const WeaponPlan plan = PlanWeapon(WeaponSetup{0, c.type, 0, uint8_t(left), 1.0f}, record, "W\\");
            EXPECT_EQ(plan.kind, c.kind);
            if (!c.creator) {
                EXPECT_EQ(CreatorOfType(c.type), nullptr);
                continue;
            }
            EXPECT_STREQ(CreatorOfType(c.type), c.creator);
            EXPECT_EQ(plan.mountSlot, left ? c.leftSlot : c.rightSlot);
            // A type without a model must have an empty path, not the bare folder "W\".
            EXPECT_EQ(plan.modelPath, c.model ? (left ? "W\\L.yxf" : "W\\R.yxf") : "");
            EXPECT_EQ(!plan.bracketPath.empty(), c.bracket);
            EXPECT_EQ(plan.flash.has_value(), c.flash);
            if (plan.flash) {
                EXPECT_EQ(plan.flash->section, 0);
                EXPECT_EQ(plan.flash->index, 2);
            }
            // The flag must be false for the other types too, including those that do have a
            // flash.
            EXPECT_EQ(plan.flashPerMuzzle, c.type == kWeaponBodyMachineGun);
            EXPECT_EQ(plan.pool, c.pool);
            EXPECT_EQ(plan.cartridges, c.cases);
            EXPECT_EQ(Numbers(plan.sounds), c.sounds);
            // Numbers() drops the category, so it is checked here. A type with no sounds passes
            // without a check.
            for (const SoundKey& key : plan.sounds) EXPECT_EQ(key.category, 2);
        }
    }
    // The table covers types 0 to 23, so these are the nearest values outside it at each end. Both
    // must map to no class.
    EXPECT_EQ(ClassOfType(-1), WC::kNone);
    EXPECT_EQ(ClassOfType(24), WC::kNone);
}

TEST(WeaponPlanTest, LoopingSoundsAndPocketScaling) {
    const WeaponRecord record = SampleRecord();
    // The sounds of type 9 come in the order 5, 6, 7, 108, so index 1 is the loop sound and index
    // 0 the single shot.
    const WeaponPlan mg = PlanWeapon(WeaponSetup{0, 9, 0, 0, 1.0f}, record, "");
    EXPECT_EQ(mg.sounds[1].loop, -1) << "the burst's loop sound loops";
    EXPECT_EQ(mg.sounds[0].loop, 0);
    const WeaponPlan sensor = PlanWeapon(WeaponSetup{0, 3, 0, 0, 1.0f}, record, "");
    EXPECT_EQ(sensor.sounds[1].loop, 0) << "the hand sensor's loop sound is asked for without the loop flag";
    // With the same factor of 2 the probe launcher applies it to its range and leaves the attack
    // alone, while the rifle does the reverse.
    const WeaponPlan probe = PlanWeapon(WeaponSetup{0, 11, 0, 0, 2.0f}, record, "");
    EXPECT_FALSE(probe.scaledAttack);
    EXPECT_TRUE(probe.rangeByFactor);
    const WeaponPlan rifle = PlanWeapon(WeaponSetup{0, 0, 0, 0, 2.0f}, record, "");
    EXPECT_TRUE(rifle.scaledAttack);
    EXPECT_FALSE(rifle.rangeByFactor);
}

// Compares how types 2 and 0 treat a number of -1 in the record: type 2 reads it as none and
// requests nothing, type 0 passes it on.
TEST(WeaponPlanTest, TheGrenadeLauncherAsksOnlyForNumberedFlashAndCases) {
    WeaponRecord record = SampleRecord();
    record.FireEffect = -1;
    record.CartridgeKind = -1;
    const WeaponPlan grenade = PlanWeapon(WeaponSetup{0, 2, 0, 0, 1.0f}, record, "");
    EXPECT_FALSE(grenade.flash.has_value());
    EXPECT_FALSE(grenade.cartridges);
    const WeaponPlan rifle = PlanWeapon(WeaponSetup{0, 0, 0, 0, 1.0f}, record, "");
    ASSERT_TRUE(rifle.flash.has_value());
    EXPECT_EQ(rifle.flash->index, -1) << "asked for all the same; the effect manager yields none";
    EXPECT_TRUE(rifle.cartridges);
    // The kind is valid again and now the registration number is -1, which shows that either one
    // being -1 is enough to drop the cartridges.
    record.CartridgeKind = 0;
    record.CartridgeReg = -1;
    EXPECT_FALSE(PlanWeapon(WeaponSetup{0, 2, 0, 0, 1.0f}, record, "").cartridges);
}

// The bracket depends on country, type and number together: type 7 of country 0 has one for
// numbers 1 and 3 but not for 2.
TEST(WeaponPlanTest, BracketsGoWithTheListedKeysInTheLeftModelsFolder) {
    const struct {
        int32_t country, type, reg;
        bool bracket;
    } keys[] = {{0, 6, 1, true},  {0, 7, 1, true},  {0, 7, 3, true},  {0, 8, 0, true},  {0, 9, 0, true},
                {1, 6, 0, true},  {1, 7, 0, true},  {1, 9, 0, true},  {1, 10, 0, true}, {0, 7, 2, false},
                {0, 6, 0, false}, {1, 8, 0, false}, {2, 9, 0, false}, {0, 0, 0, false}};
    for (const auto& k : keys) {
        EXPECT_EQ(HasMountingBracket(k.country, k.type, k.reg), k.bracket) << k.country << k.type << k.reg;
    }
    WeaponRecord record = SampleRecord();
    // Only the left file gets a folder; the right one stays "R.yxf". The right-hand bracket below
    // is still expected in "Sub", which proves that the folder is taken from the left name on both
    // sides.
    std::strcpy(record.FileLeft, "Sub\\Gun_L.yxf");
    // The doubled backslash is a path separator followed by the digits 351, not an octal escape,
    // so it must stay doubled.
    EXPECT_EQ(PlanWeapon(WeaponSetup{0, 7, 3, 1, 1.0f}, record, "W\\").bracketPath, "W\\Sub\\351aX5+_L_WMaunterOn.YXF");
    EXPECT_EQ(PlanWeapon(WeaponSetup{0, 7, 3, 0, 1.0f}, record, "W\\").bracketPath, "W\\Sub\\351aX5+_R_WMaunterOn.YXF");
    EXPECT_EQ(PlanWeapon(WeaponSetup{0, 0, 0, 0, 1.0f}, record, "W\\").bracketPath, "") << "hand weapons have none";
}

// The cut is made at the last dot of the whole path: "a.b.yxf" keeps "a.b", and a dot in a folder
// name counts when the file name has none. Without a dot the path comes back unchanged.
TEST(WeaponPlanTest, TheFrameFileReplacesTheExtension) {
    const struct {
        const char* model;
        const char* info;
    } cases[] = {{"W\\Gun.yxf", "W\\Gun.PRM"}, {"W.x\\Gun", "W.PRM"}, {"Gun", "Gun"}, {"Gun.", "Gun.PRM"},
                 {"a.b.yxf", "a.b.PRM"}};
    for (const auto& c : cases) EXPECT_EQ(FrameInfoPath(c.model), c.info) << c.model;
}

// The list's attack times the factor never leaves the i32 range, nor turns negative.
TEST(AttackPowerTest, ListAttackTimesTheFactorStaysWithinTheI32Range) {
    const struct {
        // Stored signed but read as unsigned, so -1 stands for 4294967295 and INT32_MIN for
        // 2147483648. Both are above the i32 range and end at INT32_MAX.
        int32_t recordAttack;  // the list's 32 bits, taken as unsigned
        float factor;
        // False means that the factor is ignored, as in 77 with factor 2 staying 77, while the
        // upper limit still applies.
        bool scaled;
        int32_t power;
    } cases[] = {
        {100, 1.0f, true, 100},
        {101, 0.5f, true, 50},  // truncated toward zero
        {0, 2.0f, true, 0},
        {1 << 30, 1.5f, true, 1610612736},
        {1 << 30, 2.0f, true, INT32_MAX},        // 2^31
        {INT32_MAX, 1.0f, true, INT32_MAX},      // 2^31 - 1 rounds up to 2^31 as a float
        {INT32_MIN, 1.0f, true, INT32_MAX},      // 2^31
        {-1, 2.0f, true, INT32_MAX},             // 2^32 - 1
        {-1, 1.0f, false, INT32_MAX},            // unscaled: never negative
        {INT32_MIN, 1.0f, false, INT32_MAX},
        {INT32_MAX, 2.0f, false, INT32_MAX},
        {77, 2.0f, false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordAttack << " x " << c.factor << (c.scaled ? "" : " unscaled"));
        // Converting a float of 2^31 or more to int32_t is undefined in C++, so the limit has to
        // be applied before the conversion. Clamping afterwards would be too late.
        EXPECT_EQ(AttackPowerOf(c.recordAttack, c.factor, c.scaled), c.power);
    }
}

// ---- The manager on the sample list

class WeaponMgrTest : public WeaponFolder {};

// A null weapon makes each cast yield null, so it matches no kind but kNone. The casts also accept
// classes derived from the one named.
bool IsClass(const CWeapon* w, WC kind) {
    switch (kind) {
        case WC::kGun: return dynamic_cast<const CWeaponGun*>(w) != nullptr;
        case WC::kMachineGun: return dynamic_cast<const CWeaponMachinegun*>(w) != nullptr;
        case WC::kHandSensor: return dynamic_cast<const CWeaponHandSensor*>(w) != nullptr;
        case WC::kProbeLauncher: return dynamic_cast<const CWeaponPocketProve*>(w) != nullptr;
        case WC::kMultiSensor: return dynamic_cast<const CWeaponPocketMultiSensor*>(w) != nullptr;
        case WC::kPassiveSensor: return dynamic_cast<const CWeaponPocketPassiveSensor*>(w) != nullptr;
        case WC::kSpareMagazine: return dynamic_cast<const CWeaponPocketMagazine*>(w) != nullptr;
        case WC::kNone: return w == nullptr;
    }
    // Reached only for a value outside the listed enumerators. Having no default case lets a
    // compiler warn when a new kind is not handled above.
    return false;
}

// Uses a single manager for the whole table, so the weapons pile up and the count at the end
// covers all the types.
TEST_F(WeaponMgrTest, EveryTypeOfTheListIsBuiltAsItsClass) {
    int32_t made = 0;
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.type);
        const WeaponRecord* record = Record(0, c.type, 0);
        ASSERT_NE(record, nullptr) << "the sample list has a record of every type";
        // Always built for the left side, which is why the slot is compared with leftSlot alone.
        CWeapon* w = Make(c.type, 0, true);
        EXPECT_TRUE(IsClass(w, c.kind));
        // For the kNone types null is the right answer and has just been checked. For another type
        // the check above has already failed, and skipping avoids reading through null.
        if (!w) continue;
        ++made;
        EXPECT_EQ(w->GetType(), c.type);
        EXPECT_EQ(w->GetMountSlot(), c.leftSlot);
        EXPECT_EQ(w->GetModel() != nullptr, c.model);
        EXPECT_EQ(w->GetMountModel() != nullptr, c.bracket);
        EXPECT_EQ(w->GetShoulderMountMesh() != nullptr, c.bracket);
        EXPECT_STREQ(w->GetData().Name, record->Name);
        // Types 12 and 15 must report no ammunition whatever their record says.
        const bool inert = c.kind == WC::kPassiveSensor || c.kind == WC::kSpareMagazine;
        EXPECT_EQ(w->GetAmmo(), inert ? 0u : uint32_t(record->Ammo));
        // These five types aim at the target, the others along the muzzle. The list is separate
        // from kTypeCases, so a new type that aims at the target must be added here as well.
        const bool atTarget = c.type == 7 || c.type == 8 || c.type == 11 || c.type == 13 || c.type == 21;
        EXPECT_EQ(w->GetAimMode(), atTarget ? kAimTarget : kAimMuzzle);
        EXPECT_EQ(w->GetMuzzleCount(), c.model ? 2 : 0) << "the sample models have two muzzles";
        if (c.model) {
            EXPECT_STREQ(w->GetFrame(0)->GetName(), "Muzzle");
            // Machine guns and the weapons without cases read no ejection ports.
            const bool ports = c.type <= 6 || c.type == 10;
            // This set differs from the cases column: type 3 plans no cartridges, yet its ports
            // are set from the file.
            EXPECT_EQ(w->GetEjectionFrame(0) != nullptr, ports);
            EXPECT_EQ(w->GetEjectionFrame(1) != nullptr, ports);
            if (ports) {
                EXPECT_STREQ(w->GetEjectionFrame(0)->GetName(), "EjectL");
                EXPECT_STREQ(w->GetEjectionFrame(1)->GetName(), "EjectR");
            }
        }
    }
    // 18 of the 24 types make a weapon; the six kNone types must leave nothing behind in the
    // manager.
    EXPECT_EQ(mgr->GetCount(), made);
    // Type 0 was made first, so later weapons must not take its place at the front.
    EXPECT_EQ(mgr->GetFirstWeapon()->GetType(), 0);
}

// In order: a negative number, a number not in the list, a type past the end, a negative type, an
// unknown country, and type 14, which has no creator.
TEST_F(WeaponMgrTest, RequestsWithoutAWeapon) {
    const WeaponSetup cases[] = {{0, 0, -1, 0, 1.0f}, {0, 0, 99, 0, 1.0f}, {0, 24, 0, 0, 1.0f},
                                 {0, -1, 0, 0, 1.0f}, {7, 0, 0, 0, 1.0f}, {0, 14, 0, 0, 1.0f}};
    // Copied out of the const table because CreateWeapon takes the request by reference and may
    // write to it.
    for (WeaponSetup setup : cases) {
        EXPECT_EQ(mgr->CreateWeapon(setup), nullptr) << setup.Country << " " << setup.Type << " " << setup.Reg;
    }
    EXPECT_EQ(mgr->GetCount(), 0);
    // The folder must change before the second manager exists, so that it finds no list whether it
    // reads it at construction or at the first request. The key asked for next is one the sample
    // list does have.
    platform::SetProgramFolder(folder.Path() / "Data");  // no list there
    WeaponMgr empty(WeaponMgrLinks{});
    WeaponSetup rifle{0, 0, 0, 0, 1.0f};
    EXPECT_EQ(empty.CreateWeapon(rifle), nullptr);
}

// A creator names itself in its log line before it looks up the record; a key the list does
// not have makes nothing and leaves the request as it came.
TEST_F(WeaponMgrTest, EachCreatorLogsItsNameAndAKeyWithoutARecordLeavesTheRequestAlone) {
    // Factor 3 becomes 1 when the record is found but stays 3 when it is not, so the factor is
    // corrected only after the lookup. Type 14 and number -1 are refused before a creator runs and
    // log no such line.
    const struct {
        int32_t type, reg;
        float factor;
        const char* line;  // null: no creator runs
        float kept;
        bool made;
    } cases[] = {
        {0, 0, 3.0f, "\n○ CreateHandAssaultRifle / (WeaponType : 0, Reg : 0) Start", 1.0f, true},
        {0, 99, 3.0f, "\n○ CreateHandAssaultRifle / (WeaponType : 0, Reg : 99) Start", 3.0f, false},
        {21, 0, 0.5f, "\n○ CWeaponBodyMissile / (WeaponType : 21, Reg : 0) Start", 0.5f, true},
        {21, 99, 0.0f, "\n○ CWeaponBodyMissile / (WeaponType : 21, Reg : 99) Start", 0.0f, false},
        {14, 0, 3.0f, nullptr, 3.0f, false},
        {0, -1, 3.0f, nullptr, 3.0f, false},
    };
    std::vector<std::string> lines;
    // Gathers only lines with the creators' mark, so other log output cannot upset the check that
    // no creator ran. The lambda refers to the local vector and must not be called once that is
    // gone.
    DebugLog.SetSink([&lines](const std::string& line) {
        if (line.find("○") != std::string::npos) lines.push_back(line);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " / " << c.reg);
        // Emptied for each request; otherwise front() would still return the line of an earlier
        // one.
        lines.clear();
        WeaponSetup setup{0, c.type, c.reg, 0, c.factor};
        // Must come before the factor check, since this call is what may rewrite
        // setup.PowerFactor.
        EXPECT_EQ(mgr->CreateWeapon(setup) != nullptr, c.made);
        EXPECT_EQ(setup.PowerFactor, c.kept);
        if (c.line) {
            ASSERT_FALSE(lines.empty());
            // Only the first marked line is compared, so a creator may log further ones after it.
            EXPECT_EQ(lines.front(), c.line);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    DebugLog.SetSink(nullptr);
}

// Factors of 0, -1 and 3 are replaced by 1, while 0.5 and 2 are kept. Types 11 and 15 keep their
// factor as well, but their attack stays as listed.
TEST_F(WeaponMgrTest, ThePowerFactorScalesTheAttack) {
    const struct {
        int32_t type;
        float factor, kept;
        bool scaled;
    } cases[] = {{0, 3.0f, 1.0f, true}, {0, 0.0f, 1.0f, true}, {0, -1.0f, 1.0f, true}, {0, 0.5f, 0.5f, true},
                 {0, 2.0f, 2.0f, true}, {11, 2.0f, 2.0f, false}, {15, 0.5f, 0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " x " << c.factor);
        WeaponSetup setup{0, c.type, 0, 0, c.factor};
        CWeapon* w = mgr->CreateWeapon(setup);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(setup.PowerFactor, c.kept) << "written back into the request";
        EXPECT_EQ(w->GetPowerFactor(), c.kept);
        const int32_t attack = Record(0, c.type, 0)->Attack;
        // Repeats the truncation toward zero, so a listed attack of 101 at factor 0.5 would be
        // expected as 50. The cast needs sample attacks whose product fits in an int32_t.
        EXPECT_EQ(w->GetData().AttackPower, c.scaled ? int32_t(float(attack) * c.kept) : attack);
    }
}

// Type 4 goes to slot 1 on either side but must still load the left file when asked for the left,
// so the file follows the requested side and not the slot number.
TEST_F(WeaponMgrTest, TheSlotSideChoosesTheModelFile) {
    const WeaponRecord* record = Record(0, 0, 0);
    const struct {
        int32_t type;
        bool left;
        int32_t slot;
        const char* file;
    } cases[] = {{0, false, 1, record->FileRight}, {0, true, 0, record->FileLeft}, {4, true, 1, Record(0, 4, 0)->FileLeft}};
    for (const auto& c : cases) {
        CWeapon* w = Make(c.type, 0, c.left);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetMountSlot(), c.slot);
        // The model's name is the full path it was loaded by, so the expected text needs the
        // weapon folder in front of the record's file name.
        EXPECT_EQ(std::string(w->GetModel()->GetName()), ".\\Data\\Weapon\\" + std::string(c.file));
    }
}

// ---- The frame-information file

class FrameInfoTest : public WeaponFolder {
protected:
    // A bare weapon on a fresh copy of the sample weapon model.
    CWeapon* Bare() {
        auto* w = new CWeapon;
        w->SetModel(FirstWeaponModel());
        // Releases the weapon of the previous call, so a pointer returned earlier is no longer the
        // caller's to use. The fixture keeps the reference to the new one.
        weapon.reset(w);
        return w;
    }
    struct Releaser {
        // The weapon is given up through Release, not delete, so that other holders of a reference
        // are respected.
        void operator()(CWeapon* w) const { w->Release(); }
    };
    // As a member of the derived fixture it is destroyed before the members of WeaponFolder.
    std::unique_ptr<CWeapon, Releaser> weapon;
};

TEST_F(FrameInfoTest, DamagedFilesSetTheFramesTheyHold) {
    CByteWriter pastEnd;
    pastEnd.I32(1);
    // Frame 0 gets 99 and the right port 77, both beyond the model's frames, so they stay none.
    // Frame 1 gets 3 and the left port 4, which exist. One bad position must not stop the ones
    // after it from being set.
    for (int32_t position : {99, 3, -1, -1, -1, -1, -1, -1, 4, 77}) pastEnd.I32(position);
    folder.Write("Data/Weapon/PastEnd.PRM", pastEnd.Data());
    const struct {
        const char* file;
        bool loads;
        // Frames 0 and 1, then the left and right ejection ports: whether each is set after the
        // load.
        bool muzzle, second, left, right;
    } cases[] = {
        {"Data\\Weapon\\AR21_R.PRM", true, true, true, true, true},
        {"Data\\Weapon\\PastEnd.PRM", true, false, true, true, false},
        {"Data\\Weapon\\Test_Short.PRM", true, true, true, false, false},  // frames 0 to 3 only
        {"Data\\Weapon\\Test_Old.PRM", false, false, false, false, false},
        {"Data\\Weapon\\Missing.PRM", false, false, false, false, false},
        {nullptr, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "null");
        CWeapon* w = Bare();
        ASSERT_NE(w->GetModel(), nullptr);
        EXPECT_EQ(w->LoadFrameInfo(c.file), c.loads);
        EXPECT_EQ(w->GetFrame(0) != nullptr, c.muzzle);
        EXPECT_EQ(w->GetFrame(1) != nullptr, c.second);
        EXPECT_EQ(w->GetEjectionFrame(0) != nullptr, c.left);
        EXPECT_EQ(w->GetEjectionFrame(1) != nullptr, c.right);
        // Only indexes 0 to 7 name frames, so the first index past either end must give none for
        // good and bad files alike.
        EXPECT_EQ(w->GetFrame(8), nullptr);
        EXPECT_EQ(w->GetFrame(-1), nullptr);
    }
    CWeapon modelless;
    // The result tells whether the file could be read, not whether frames were found, so it is
    // true even with no model to look them up in.
    EXPECT_TRUE(modelless.LoadFrameInfo("Data\\Weapon\\AR21_R.PRM"));
    EXPECT_EQ(modelless.GetFrame(0), nullptr) << "without a model every frame stays none";
}

// A frame-information file is read up to its fields, whatever follows them.
class WeaponFrameFileTest : public ::testing::Test {
protected:
    // The relative path given to LoadFrameInfo is looked up under the program folder, so that has
    // to be the temporary folder the files are written to.
    void SetUp() override { platform::SetProgramFolder(folder.Path()); }
    // The setting is global to the process; left in place it would point later tests at a folder
    // that is gone.
    void TearDown() override { platform::SetProgramFolder({}); }

    // Version, eight frame positions and the two ejection ports, then `extra` bytes.
    std::string File(int32_t version, size_t fields, const std::string& extra = {}) {
        CByteWriter out;
        out.I32(version);
        // Ten fields give the positions -1 to 8. The weapon under test has no model, so the values
        // do not matter, only how many there are.
        for (size_t i = 0; i < fields; ++i) out.I32(int32_t(i) - 1);
        return out.Data() + extra;
    }

    CTempFolder folder;
};

// Version and ten positions take 4 + 40 = 44 bytes. Anything beyond that must not change the
// result, and a file one port short, at 40 bytes, still loads. A version of 2 is refused although
// its fields are complete, and an empty file has no version to read.
TEST_F(WeaponFrameFileTest, BytesAfterTheFieldsAreIgnored) {
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"exact", File(1, 10), true},
        {"four bytes more", File(1, 10, std::string(4, '\x7f')), true},
        {"a megabyte more", File(1, 10, std::string(1 << 20, '\0')), true},
        {"an eleventh position", File(1, 11), true},
        {"short of the last port", File(1, 9), true},
        {"version 2 with more bytes", File(2, 10, "tail"), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Data/Weapon/Gun.PRM", c.bytes);
        // A new weapon for each file, so nothing set by the one before can carry over.
        CWeapon weapon;
        EXPECT_EQ(weapon.LoadFrameInfo("Data\\Weapon\\Gun.PRM"), c.loads);
    }
}

}  // namespace
