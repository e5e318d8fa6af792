// The mission manager: a battle from a mission-list record and the players' squads, the
// copy rules of each mission type, and the records, files and maps that give no battle.
#include "game/battle/MissionMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/SquadSetup.h"
#include "game/data/MissionList.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

// Source for the fixture, which copies from it into a temporary folder, and the program folder
// itself for the last test below.
const std::filesystem::path kSample = GM_SAMPLE_GAME_DIR;

// Builds one list record as UTF-8 text; the fixture joins the records and converts the whole list
// to CP932 in one go. The labels are what CMissionList parses, so they have to stay exactly as
// written. A network record carries two extra blocks of clear conditions, one for each platoon,
// with three lines apiece.
std::string Entry(const char* name, const char* mission, const char* map, bool network) {
    std::string t = std::string("(") + name + "\nミッションデータファイル名 : " + mission +
                    "\nマップデータファイル名 : " + map + "\nブリーフィングデータファイル名 : B.dat\n";
    if (network) {
        t += "フォックス小隊クリア条件\n(1)\n(2)\n(3)\nハウンド小隊クリア条件\n(1)\n(2)\n(3)\n";
    }
    // The blank line ends the record, so the next entry or section heading starts apart from it.
    return t + "\n";
}

// Clears all 64 bytes first and copies at most 63, so the text stays terminated even when the name
// is longer than the field.
void SetName(char (&to)[64], const char* name) {
    std::memset(to, 0, sizeof to);
    std::strncpy(to, name, sizeof to - 1);
}

// Fox: four members "F1".."F4" with unit type 23, number m, country 2 and controller kind 3.
SquadSetup MakeSetup(const char* squad, const char* prefix) {
    SquadSetup s;
    SetName(s.Name, squad);
    for (int m = 0; m < kMissionSquadMembers; ++m) {
        MemberSetup& member = s.Members[m];
        SetName(member.Name, (std::string(prefix) + std::to_string(m + 1)).c_str());
        member.Country = 2;
        member.Type = 23;
        member.Reg = m;
        member.ControllerKind = kControllerRemote;
        member.AiParam = 5;
        // The offsets make each member recognisable after the copy: member 2 carries AiNumber 9
        // and NetSlot 102, member 3 carries 10 and 103.
        member.AiNumber = 7 + m;
        member.NetSlot = 100 + m;
        for (MissionWeaponSlot& w : member.Weapons) w = {0, -1, 0};
        // Slot 1 differs from the other slots, so a test that reads Weapons[1].Reg back as 1 knows
        // the weapons came from the setup and not from the file.
        member.Weapons[1] = {0, 0, 1};
    }
    return s;
}

// The file's side of the copy tests. Its values differ on purpose from those of MakeSetup (inert
// controllers, NetSlot 9, Reg -1, no member names), so each expectation can tell whether a field
// was kept from the file or taken from the players.
MissionSquad FileSquad(int32_t type, int32_t country, const char* name) {
    MissionSquad s;
    SetName(s.Name, name);
    s.Type = type;
    s.Country = country;
    for (MissionMember& m : s.Members) {
        m.Unit.Reg = -1;
        m.Unit.Country = country;
        m.ControllerKind = kControllerInert;
        m.NetSlot = 9;
        for (MissionWeaponSlot& w : m.Unit.Weapons) w = {0, -1, 0};
    }
    return s;
}

// A program folder with the sample map Field00, a mission list of our own and its files.
class MissionMgrTest : public ::testing::Test {
protected:
    // The order matters: the folder tree comes first, then the program folder, then the list and
    // mission files saved through it, and last the manager that works from them.
    void SetUp() override {
        const std::filesystem::path root = temp.Path();
        std::filesystem::create_directories(root / "Data" / "Map");
        std::filesystem::create_directories(root / "Data" / "Mission");
        std::filesystem::copy(kSample / "Data" / "Map" / "Field00", root / "Data" / "Map" / "Field00",
                              std::filesystem::copy_options::recursive);
        // A copy of its own lets a test overwrite Map00.dat with damaged bytes without touching
        // the sample data.
        std::filesystem::copy(kSample / "Data" / "Mission" / "Map00.dat", root / "Data" / "Mission" / "Map00.dat");
        // Has to precede every Load and Save below, since those take paths relative to the program
        // folder.
        platform::SetProgramFolder(root);

        // The totals in the headings match the entries that follow. The titles count from 1 but
        // BuildMission counts from 0, so "3)Damaged" is index 2 and index 5 lies just past the end
        // of this section.
        std::string list = "ミッションリスト\n\n＜シングル＞\n総数 : 5\n\n";
        list += Entry("1)Good", "Single.dat", "Map00.dat", false);
        list += Entry("2)No map", "Single.dat", "NoMap.dat", false);
        list += Entry("3)Damaged", "Short.dat", "Map00.dat", false);
        list += Entry("4)Missing", "Nothing.dat", "Map00.dat", false);
        list += Entry("5)Computers only", "Computers.dat", "Map00.dat", false);
        // The cooperative list becomes section 1 and the versus list section 2; the single list
        // above is section 0.
        list += "＜マルチ 協力＞\n総数 : 1\n\n" + Entry("1)Coop", "Coop.dat", "Map00.dat", true);
        list += "＜マルチ 対戦＞\n総数 : 1\n\n" + Entry("1)Versus", "Versus.dat", "Map00.dat", true);
        temp.Write("Data/Mission/list.txt", platform::Utf8ToCp932(list));
        CMissionList missions;
        ASSERT_TRUE(missions.Load("Data\\Mission\\list.txt"));
        // The file name holds Japanese characters too, so it is converted to CP932 just as the
        // text was.
        ASSERT_TRUE(missions.Save(platform::Utf8ToCp932("Data\\Mission\\ミッションリスト.dat").c_str()));

        CMissionData single;
        // The enemy stands first and two squads have the single-play type. The players must
        // therefore be placed by squad type, not at index 0, and the squad named "Second" must
        // stay as it is.
        single.Squads() = {FileSquad(5, 1, "Enemy"), FileSquad(kSquadSingle, 0, "File Fox"),
                           FileSquad(kSquadSingle, 0, "Second")};
        single.Squads()[1].Members[0].ControllerKind = kControllerPlayer;
        ASSERT_TRUE(single.Save("Data\\Mission\\Single.dat"));
        const std::string bytes = single.Encode();
        // The last 100 bytes are missing, so the file exists but cannot be read in full. That
        // gives no battle, whereas a file that is absent gives the default one.
        temp.Write("Data/Mission/Short.dat", bytes.substr(0, bytes.size() - 100));

        CMissionData computers;
        // The network squad must not be taken for a single-play squad, so this mission has nowhere
        // to put the players.
        computers.Squads() = {FileSquad(5, 1, "Enemy"), FileSquad(kSquadNetFox, 0, "Not single")};
        ASSERT_TRUE(computers.Save("Data\\Mission\\Computers.dat"));

        CMissionData coop;
        coop.SetMissionType(kMissionCooperative);
        // Country 1 here against country 2 in the setup shows which side wins in a network
        // mission.
        coop.Squads() = {FileSquad(kSquadNetFox, 1, "Fox")};
        ASSERT_TRUE(coop.Save("Data\\Mission\\Coop.dat"));
        CMissionData versus;
        versus.SetMissionType(kMissionVersus);
        versus.Squads() = {FileSquad(kSquadNetFox, 0, "Fox"), FileSquad(kSquadNetHound, 1, "Hound")};
        ASSERT_TRUE(versus.Save("Data\\Mission\\Versus.dat"));

        setups[0] = MakeSetup("Players", "F");
        setups[1] = MakeSetup("Others", "H");
        manager = std::make_unique<CMissionMgr>(nullptr, nullptr, nullptr, ".");
    }
    // The manager goes while the program folder is still set. The temporary folder is declared
    // before it and is removed later, when the fixture itself is destroyed.
    void TearDown() override {
        manager.reset();
        platform::SetProgramFolder({});
    }

    CTempFolder temp;
    SquadSetup setups[2];
    std::unique_ptr<CMissionMgr> manager;
};

// The mission holds Enemy, File Fox and Second. The setup named "Players" must land in squad 1,
// both in the mission data and in the world built from it.
TEST_F(MissionMgrTest, SinglePlayCopiesThePlayersIntoTheFirstPlayerSquad) {
    CBattleWorld* world = manager->BuildMission(0, 0, setups);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(manager->GetWorld(), world);
    ASSERT_NE(manager->GetMap(), nullptr);
    EXPECT_EQ(world->GetMap(), manager->GetMap());
    EXPECT_EQ(world->GetMissionData(), manager->GetMissionData());
    // Fatal, because the next lines dereference squads 1 and 2.
    ASSERT_EQ(world->GetSquadCount(), 3);
    EXPECT_STREQ(world->GetSquadAt(1)->GetName(), "Players");
    EXPECT_STREQ(world->GetSquadAt(2)->GetName(), "Second");

    const MissionSquad& fox = manager->GetMissionData()->Squads()[1];
    for (int m = 0; m < kMissionSquadMembers; ++m) {
        const MissionMember& member = fox.Members[m];
        EXPECT_STREQ(member.Name, ("F" + std::to_string(m + 1)).c_str());
        EXPECT_STREQ(member.ControllerName, member.Name);
        // In single play the country comes from the setup: the file had 0 here. Network missions
        // keep the file's country instead.
        EXPECT_EQ(member.Unit.Country, 2);
        EXPECT_EQ(member.Unit.Type, 23);
        EXPECT_EQ(member.Unit.Reg, m);
        EXPECT_EQ(member.AiParam, 5);
        EXPECT_EQ(member.AiNumber, 7 + m);
        EXPECT_EQ(member.Unit.Weapons[1].Reg, 1);
        EXPECT_EQ(member.NetSlot, 9);  // the file decides
    }
    // The file decides which member the player drives.
    EXPECT_EQ(fox.Members[0].ControllerKind, kControllerPlayer);
    // The setup asked for kControllerRemote, so an inert member shows that controller kinds are
    // not copied in single play.
    EXPECT_EQ(fox.Members[1].ControllerKind, kControllerInert);
    EXPECT_STREQ(world->GetMember(1, 2)->GetName(), "F3");
    EXPECT_EQ(world->GetPlayerMember(), world->GetMember(1, 0));
}

TEST_F(MissionMgrTest, SinglePlayWithoutAPlayerSquadTakesNoSetup) {
    CBattleWorld* world = manager->BuildMission(0, 4, setups);
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(world->GetSquadAt(1)->GetName(), "Not single");
    // An empty name instead of "F1" proves that setups[0] was not copied into the network squad.
    EXPECT_STREQ(manager->GetMissionData()->Squads()[1].Members[0].Name, "");
    EXPECT_EQ(world->GetPlayerController(), nullptr);
}

// Member 2 shows the mixed rule for network play: country 1 stays from the file, while NetSlot 100
// + 2 = 102 and the remote controller replace the file's 9 and inert.
TEST_F(MissionMgrTest, CoopKeepsTheFilesCountryAndTakesTheLobbysPlayers) {
    ASSERT_NE(manager->BuildMission(1, 0, setups), nullptr);
    const MissionMember& member = manager->GetMissionData()->Squads()[0].Members[2];
    EXPECT_EQ(member.Unit.Country, 1);
    EXPECT_EQ(member.NetSlot, 102);
    EXPECT_EQ(member.ControllerKind, kControllerRemote);
    EXPECT_STREQ(manager->GetMissionData()->Squads()[0].Name, "Players");
}

// setups[0] goes to the Fox squad and setups[1] to the Hound squad. Member 3 of the latter is "H4"
// with NetSlot 103, yet it keeps country 1 from the file.
TEST_F(MissionMgrTest, VersusCopiesBothSquadsWithTheirNetSlots) {
    ASSERT_NE(manager->BuildMission(2, 0, setups), nullptr);
    const auto& squads = manager->GetMissionData()->Squads();
    EXPECT_STREQ(squads[0].Name, "Players");
    EXPECT_STREQ(squads[1].Name, "Others");
    EXPECT_STREQ(squads[1].Members[3].Name, "H4");
    EXPECT_EQ(squads[1].Members[3].NetSlot, 103);
    EXPECT_EQ(squads[1].Members[3].Unit.Country, 1);
    EXPECT_EQ(manager->GetWorld()->GetMissionType(), kMissionVersus);
}

TEST_F(MissionMgrTest, RecordsFilesAndMapsThatGiveNoBattle) {
    struct Case {
        int32_t section, index;
        const char* why;
    } cases[] = {{0, 5, "no such record"}, {3, 0, "no such section"}, {-1, 0, "negative section"},
                 {0, 1, "map data missing"}, {0, 2, "short mission file"}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager->BuildMission(c.section, c.index, setups), nullptr) << c.why;
        // A failed build must leave no half-made world behind in the manager.
        EXPECT_EQ(manager->GetWorld(), nullptr) << c.why;
    }
}

// A map data file that cannot be opened leaves the default map data, whose folder holds no
// terrain: the map's own terrain box is shown and no battle is built. A map file that is there
// but damaged is named in a box of its own; an intact one builds without a box.
TEST_F(MissionMgrTest, TheBoxOfAMapThatGivesNoBattleSaysWhatIsMissing) {
    const std::string terrainBox = "エラー: ランドスケープ 作成 エラー";
    const std::string fileBox = "エラー: マップデータ";
    std::string map;
    ASSERT_TRUE(platform::ReadWholeFile(temp.Path() / "Data" / "Mission" / "Map00.dat", 64u << 20, map));
    // The first case uses index 1, whose record names NoMap.dat, so the bytes written to Map00.dat
    // play no part in it. The other two use index 0, which reads exactly those bytes; cutting one
    // byte is enough to make the file damaged.
    struct Case {
        const char* what;
        int32_t index;
        std::string mapBytes;
        bool builds, terrainShown, fileShown;
    } cases[] = {
        {"map data file missing", 1, map, false, true, false},
        {"map data file cut short", 0, map.substr(0, map.size() - 1), false, false, true},
        {"map data file whole", 0, map, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten for each case, so the damage of one case cannot reach the next.
        temp.Write("Data/Mission/Map00.dat", c.mapBytes);
        // Message boxes end up on stderr in this build, which is how their text can be checked.
        // The capture has to be collected each round, as googletest allows one stderr capture at a
        // time.
        testing::internal::CaptureStderr();
        const bool built = manager->BuildMission(0, c.index, setups) != nullptr;
        const std::string boxes = testing::internal::GetCapturedStderr();
        EXPECT_EQ(built, c.builds);
        EXPECT_EQ(boxes.find(terrainBox) != std::string::npos, c.terrainShown) << boxes;
        EXPECT_EQ(boxes.find(fileBox) != std::string::npos, c.fileShown) << boxes;
    }
}

// Record 3 names Nothing.dat, which is never written. The battle then has single type, one squad
// and no units, and the first Update ends it as a failure.
TEST_F(MissionMgrTest, AMissingMissionFileGivesTheDefaultBattle) {
    CBattleWorld* world = manager->BuildMission(0, 3, setups);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetMissionType(), kMissionSingle);
    ASSERT_EQ(world->GetSquadCount(), 1);
    EXPECT_EQ(world->GetUnitCount(), 0);
    world->Update();
    EXPECT_EQ(world->GetEndState(), kEndFailure);
}

TEST_F(MissionMgrTest, ListEntriesAreCopiedWhole) {
    MissionListRecord record;
    EXPECT_TRUE(manager->GetMissionListEntry(0, 0, &record));
    EXPECT_STREQ(record.MissionFile, "Single.dat");
    // An index past the end and a null target are both refused by the return value.
    EXPECT_FALSE(manager->GetMissionListEntry(0, 9, &record));
    EXPECT_FALSE(manager->GetMissionListEntry(0, 0, nullptr));
}

// The map can go before the world does. The world must drop its pointer and still update and
// render without a map.
TEST_F(MissionMgrTest, ReleasingTheMapDetachesItFromTheWorld) {
    CBattleWorld* world = manager->BuildMission(0, 0, setups);
    ASSERT_NE(world, nullptr);
    manager->ReleaseMap();
    EXPECT_EQ(world->GetMap(), nullptr);
    EXPECT_EQ(manager->GetMap(), nullptr);
    world->Update();
    EXPECT_TRUE(world->Render());
}

// The campaign mission of a new game builds on the sample data.
TEST(MissionMgrSample, CampaignMissionBuilds) {
    // No fixture here: the sample folder is used directly. The inner block makes sure the manager
    // is destroyed before the program folder is reset.
    platform::SetProgramFolder(kSample);
    {
        CMissionMgr manager(nullptr, nullptr, nullptr, ".");
        SquadSetup setups[2];
        CBattleWorld* world = manager.BuildMission(0, 10, setups);
        ASSERT_NE(world, nullptr);
        EXPECT_GT(world->GetSquadCount(), 1);
        EXPECT_NE(world->GetMap(), nullptr);
        for (int i = 0; i < 10; ++i) world->Update();
        // The frame count starts at 0 and goes up by one for each Update.
        EXPECT_EQ(world->GetFrame(), 10u);
    }
    platform::SetProgramFolder({});
}

}  // namespace
