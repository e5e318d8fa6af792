// The units of the sample game's missions: every squad is of the kind its name says (no unit
// kind stands in for another), every unit is built from the unit list with its model and a
// mount frame for each weapon it carries, every weapon kind that makes a weapon is carried
// somewhere in the campaign, and every model the unit list names is pictured.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/ModelMgr.h"
#include "game/battle/ControlBlock.h"
#include "game/battle/MissionData.h"
#include "game/data/MissionList.h"
#include "game/data/UnitData.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/WeaponMgrPlan.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

// Missions of this section must have their files, and only their units count towards the weapon
// coverage; the other sections may lack files.
constexpr int kCampaignSection = 0;

struct MissionFile {
    std::string name;  // "section:index"
    CMissionData data;
};

// What a squad's name says its units are, first match wins; the rest are power loaders.
struct NamedKind {
    // The word is UTF-8 text, so a squad's name has to be converted from CP932 before it is
    // compared.
    const char* word;
    std::set<int32_t> types;
};
// The order decides when a name holds two of the words: 高射砲台 contains both 高射砲 and 砲台, and the
// earlier row makes it a tracked carrier, not a gun battery. A new word that contains an existing
// one, or can share a name with it, has to be placed with this in mind.
const NamedKind kNamedKinds[] = {
    {"コンテナ", {kUnitMapObject}}, {"ＳＳＭ", {kUnitMapObject}},     {"ロンシュタット", {kUnitSubmarine}},
    {"発射台", {kUnitMlrs}},        {"高射砲", {kUnitTrackedCarrier}}, {"対空車両", {kUnitTrackedCarrier}},
    {"砲台", {kUnitGunBattery}},    {"戦車", {kUnitTank}},            {"装甲車", {kUnitCaterpillar, kUnitWheelVehicle}},
    {"歩兵戦闘車", {kUnitCaterpillar, kUnitWheelVehicle}},            {"ヘリ", {kUnitCombatHeri}},
    {"輸送機", {kUnitCargoPlane}},  {"列車", {kUnitTrain}},           {"トラック", {kUnitTruck}},
    {"トレーラー", {kUnitTruck}},
};

std::set<int32_t> KindsNamedBy(const std::string& squadName) {
    for (const NamedKind& named : kNamedKinds) {
        // The search compares bytes. In UTF-8 a match can only begin at the start of a character,
        // which would not hold for CP932, where the second byte of one character may equal the
        // first of another.
        if (squadName.find(named.word) != std::string::npos) return named.types;
    }
    // A name with none of the words lands here, so a squad of another kind needs a word in the
    // table or its units fail the kind check.
    return {kUnitPowerLoader};
}

// The unit types the unit manager builds a unit for.
bool HasUnitClass(int32_t type) {
    // This is a fixed list kept by hand: a type the manager learns to build has to be added here
    // too, or the squads that use it fail.
    static const std::set<int32_t> kBuilt = {0, 1, 2, 3, 4, 5, 6, 8, 13, 17, 18, 23, 24};
    return kBuilt.count(type) != 0;
}

// Loads the unit list and every readable mission anew for each test. A fatal failure in SetUp
// keeps the test body from running, so the tests can rely on loaded data, while TearDown still
// clears the program folder for whatever test runs next in the process.
class SampleUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to be set before the first load, because the paths that follow are
        // relative to the game's folder.
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        ASSERT_TRUE(units_.Load(platform::Utf8ToCp932("Data\\Unit\\ユニットリスト.dat").c_str()));
        CMissionList list;
        ASSERT_TRUE(list.Load(platform::Utf8ToCp932("Data\\Mission\\ミッションリスト.dat").c_str()));
        for (int section = 0; section < 3; ++section) {
            for (int index = 0; index < list.GetCount(section); ++index) {
                const MissionListRecord* record = list.GetData(ListKey{section, index});
                ASSERT_NE(record, nullptr);
                // The entry is made first and read in place, so the mission data is never copied.
                // The reference holds only until the vector next grows or the entry is removed,
                // which is why nothing uses it after the pop below.
                MissionFile& file = missions_.emplace_back();
                file.name = std::to_string(section) + ":" + std::to_string(index);
                const std::string path = "Data\\Mission\\" + std::string(record->MissionFile);
                // Every campaign mission has its file; the network missions where the sample has one.
                const bool read = file.data.Read(path.c_str());
                // The assertion leaves SetUp at once, so a campaign mission is never silently
                // dropped by the line after it.
                if (section == kCampaignSection) { ASSERT_TRUE(read) << file.name; }
                if (!read) missions_.pop_back();
            }
        }
        // The tests loop over the missions and would pass with nothing to check if the list came
        // out short.
        ASSERT_GE(missions_.size(), 11u);
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    // Every member with a unit, with its mission and squad.
    void ForEachMember(const std::function<void(const MissionFile&, const MissionSquad&, const UnitSetup&)>& visit) {
        for (const MissionFile& file : missions_) {
            for (const MissionSquad& squad : file.data.Squads()) {
                for (const MissionMember& member : squad.Members) {
                    // A negative Reg marks a member without a unit; 0 is a valid number and is
                    // visited.
                    if (member.Unit.Reg >= 0) visit(file, squad, member.Unit);
                }
            }
        }
    }

    CUnitData units_;
    std::vector<MissionFile> missions_;
};

// Checks each unit three ways: its key is in the unit list, its type is one the manager builds,
// and its type is among those KindsNamedBy gives for the squad's name. The member count at the end
// proves that the visitor really ran.
TEST_F(SampleUnitsTest, EverySquadIsOfTheListedKindItsNameSays) {
    int members = 0;
    ForEachMember([&](const MissionFile& file, const MissionSquad& squad, const UnitSetup& unit) {
        const std::string name = platform::Cp932ToUtf8(squad.Name);
        SCOPED_TRACE(file.name + " " + name);
        const UnitKey key{unit.Country, unit.Type, unit.Reg};
        EXPECT_NE(units_.GetData(&key), nullptr) << unit.Country << "/" << unit.Type << "/" << unit.Reg;
        EXPECT_TRUE(HasUnitClass(unit.Type)) << unit.Type;
        // A set holds a value at most once, so a count of 1 simply means the type is one of those
        // allowed.
        EXPECT_EQ(KindsNamedBy(name).count(unit.Type), 1u) << "kind " << unit.Type;
        ++members;
    });
    EXPECT_GT(members, 200);
}

TEST_F(SampleUnitsTest, EveryMissionUnitIsBuiltWithItsModelAndAMountForEachWeapon) {
    for (const MissionFile& file : missions_) {
        SCOPED_TRACE(file.name);
        // Each mission gets its own model store and manager, so its units do not pile up on those
        // of the mission before. The store is declared first because the manager holds a pointer
        // to it and has to be destroyed before it.
        CModelMgr models(nullptr);
        UnitMgr manager(UnitMgrLinks{.models = &models, .baseDirectory = "."});
        for (const MissionSquad& squad : file.data.Squads()) {
            for (const MissionMember& member : squad.Members) {
                if (member.Unit.Reg < 0) continue;
                SCOPED_TRACE(platform::Cp932ToUtf8(member.Name));
                CUnit* unit = manager.CreateUnit(&member.Unit);
                // Fatal, since the next lines call through the pointer.
                ASSERT_NE(unit, nullptr);
                ASSERT_NE(unit->GetModel(), nullptr);
                for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
                    const int32_t type = member.Unit.Weapons[slot].Type;
                    // An empty slot has a negative type and is sorted out before ClassOfType is
                    // asked. A type of class kNone makes no weapon and so needs no mount frame.
                    if (type >= 0 && ClassOfType(type) != WeaponClass::kNone) {
                        EXPECT_NE(unit->GetWeaponFrame(slot), nullptr) << "slot " << slot << " type " << type;
                    }
                }
            }
        }
    }
}

// Checks both directions: no unit carries a kind that makes no weapon, and each kind that does
// make one is carried at least once. The second half can only run after all members have been
// visited.
TEST_F(SampleUnitsTest, EveryWeaponKindThatMakesAWeaponIsCarriedInTheCampaign) {
    std::set<int32_t> carried;
    ForEachMember([&](const MissionFile& file, const MissionSquad&, const UnitSetup& unit) {
        // Searching backwards from position 0 tests for a prefix: "0:12" passes, while "1:0" is
        // left out. The return leaves only this visit, not the whole walk.
        if (file.name.rfind(std::to_string(kCampaignSection) + ":", 0) != 0) return;
        for (const MissionWeaponSlot& slot : unit.Weapons) {
            if (slot.Type < 0) continue;
            carried.insert(slot.Type);
            EXPECT_NE(ClassOfType(slot.Type), WeaponClass::kNone) << "a weapon kind that makes no weapon: " << slot.Type;
        }
    });
    for (int32_t type = 0; type < kWeaponTypeCount; ++type) {
        if (ClassOfType(type) != WeaponClass::kNone) {
            EXPECT_EQ(carried.count(type), 1u) << "nobody carries kind " << type;
        }
    }
}

TEST_F(SampleUnitsTest, EveryListedModelIsPictured) {
    // Records that name the same file collapse into one entry here, before the contents are
    // compared further down.
    std::set<std::string> files;
    for (int32_t country = 0; country < 3; ++country) {
        for (int32_t type = 0; type < 25; ++type) {
            for (int32_t reg = 0; reg < units_.GetCount(country, type); ++reg) {
                const UnitKey key{country, type, reg};
                files.insert(platform::Cp932ToUtf8(units_.GetData(&key)->FileName));
            }
        }
    }
    ASSERT_GE(files.size(), 20u);
    CTempFolder folder;
    // The viewer runs inside the temporary folder: the link lets it find the models under Data,
    // while its pictures land beside the link and not in the sample game.
    fs::create_directory_symlink(fs::path(GM_SAMPLE_GAME_DIR) / "Data", folder.Path() / "Data");
    const fs::path shots = fs::path(SHOT_DIR) / "models";
    fs::create_directories(shots);
    std::set<std::string> pictured;  // the models' bytes: records that share a model get one picture
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The insertion fails when another file with the same bytes was already pictured, and the
        // loop goes on to the next file.
        if (!pictured.insert(CTempFolder::Read(folder.Path() / "Data" / "Unit" / file)).second) continue;
        const std::string stem = fs::path(file).stem().string();
        // The OpenGL driver's own leftovers at exit are not this test's subject.
        const ToolRun run = RunToolCommand("cd '" + folder.Path().string() + "' && ASAN_OPTIONS=detect_leaks=0 " +
                                           MODELVIEW_EXE + " 'Data/Unit/" + file + "' --shot '" + stem + ".bmp'");
        // A missing display shows at the first model and skips the whole test, as no later one
        // could be drawn either.
        if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
        ASSERT_EQ(run.status, 0);
        // Pictures of an earlier run are still there, and without the overwrite option the copy
        // would throw on the first of them.
        fs::copy_file(folder.Path() / (stem + ".bmp"), shots / (stem + ".bmp"), fs::copy_options::overwrite_existing);
    }
}

}  // namespace
