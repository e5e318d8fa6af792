// The tools: mkdata writes the list files of the sample Data tree (the build's sample game),
// the game's paths load them, and listtool compiles and dumps lists.
#include "game/data/MapObjectList.h"
#include "tests/game/data/ListTestSupport.h"
#include "tests/support/ToolRun.h"

namespace {

// Checks the tools from the outside, by their exit status, printed output and written files, and
// holds the results against the list classes running in the test itself. The first test reads an
// already built sample game through the fixture's program folder, while the second compiles and
// dumps in a temporary folder of its own. Command lines are assembled as text with each path in
// single quotes, so a path must not contain a single quote.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

class MkData : public ::testing::Test {
protected:
    // The relative .\Data paths in the test resolve against this folder. TearDown clears it again
    // because the setting is global and would reach later tests.
    void SetUp() override { platform::SetProgramFolder(game); }
    void TearDown() override { platform::SetProgramFolder({}); }
    const std::filesystem::path game = GM_SAMPLE_GAME_DIR;
};

TEST_F(MkData, WritesListFilesThatTheGameLoads) {
    // The stamp is written only when every step of mkdata succeeded.
    ASSERT_TRUE(std::filesystem::exists(game / "built")) << "no sample game";

    CUnitData units;
    ASSERT_TRUE(units.Load(SJIS(".\\Data\\Unit\\ユニットリスト.dat")));
    EXPECT_EQ(units.GetCount(0, 0), 5);
    CWeaponData weapons;
    ASSERT_TRUE(weapons.Load(SJIS(".\\Data\\Weapon\\武器リスト.dat")));
    EXPECT_EQ(weapons.FindType(0, 7)->Count, 5);
    CAiData crews;
    ASSERT_TRUE(crews.Load(SJIS(".\\Data\\AI\\ＡＩリスト.dat")));
    EXPECT_EQ(crews.GetCount(0), 11);
    CMissionList missions;
    ASSERT_TRUE(missions.Load(SJIS(".\\Data\\Mission\\ミッションリスト.dat")));
    EXPECT_EQ(missions.GetCount(0), 11);
    CBulletData bullets;
    // Lists whose contents are not looked at use EXPECT, so one bad file does not hide the others.
    // Where a count follows, ASSERT stops before an unloaded list is queried.
    EXPECT_TRUE(bullets.Load(SJIS(".\\Data\\Bullet\\弾リスト.dat")));
    CCartridgeData cartridges;
    EXPECT_TRUE(cartridges.Load(SJIS(".\\Data\\Cartridge\\薬莢リスト.dat")));
    CEffectData effects;
    EXPECT_TRUE(effects.Load(SJIS(".\\Data\\Effect\\エフェクトリスト.dat")));
    CSoundData sounds;
    ASSERT_TRUE(sounds.Load(SJIS(".\\Data\\SOUND\\効果音リスト.dat")));
    EXPECT_EQ(sounds.GetCount(0), 4);
    CBgmData music;
    EXPECT_TRUE(music.Load(SJIS(".\\Data\\BGM\\ＢＧＭリスト.dat")));
    CMapObjectList objects;
    EXPECT_TRUE(objects.LoadMapObjectList(SJIS("Data\\Map\\Field01\\MapObject\\マップオブジェクトリスト.txt")));

    const ToolRun dump = RunToolCommand(std::string("'" LISTTOOL_EXE "' dump mission ") +
                             Quoted(game / "Data" / "Mission" / "ミッションリスト.dat"));
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.output.find("名称 : ミッション00 実機演習"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("＜マルチ 対戦＞ 総数 : 2"), std::string::npos);
}

TEST(ListTool, CompileMatchesTheWriterAndDumpReadsBothForms) {
    CListFolder folder;
    const std::string text = folder.WriteText("弾.txt", SampleListText(kBullet));
    const ToolRun compile = RunToolCommand(std::string("'" LISTTOOL_EXE "' compile bullet ") + Quoted(folder.Path() / "弾.txt") + " " +
                                Quoted(folder.Path() / "弾.dat"));
    ASSERT_EQ(compile.status, 0);
    CBulletData list;
    // The loader gets the name through SJIS, the tool the plain path of the same file. Saving from
    // here gives an independent result to hold the tool's bytes against.
    ASSERT_TRUE(list.LoadText(SJIS("弾.txt")));
    ASSERT_TRUE(list.Save("direct.dat"));
    EXPECT_EQ(folder.ReadBytes("弾.dat"), folder.ReadBytes("direct.dat"));

    const ToolRun fromText = RunToolCommand(std::string("'" LISTTOOL_EXE "' dump bullet ") + Quoted(folder.Path() / "弾.txt"));
    const ToolRun fromDat = RunToolCommand(std::string("'" LISTTOOL_EXE "' dump bullet ") + Quoted(folder.Path() / "弾.dat"));
    EXPECT_EQ(fromText.status, 0);
    // A dump may not reveal which form it was read from, so text and .dat have to print
    // identically.
    EXPECT_EQ(fromText.output, fromDat.output);
    EXPECT_NE(fromDat.output.find("名称 : 120mm APFSDS"), std::string::npos) << fromDat.output;
    EXPECT_NE(fromDat.output.find("軌道 : 3"), std::string::npos);

    // A missing input file and an unknown list kind must both show in the exit status.
    EXPECT_NE(RunToolCommand(std::string("'" LISTTOOL_EXE "' compile bullet ") + Quoted(folder.Path() / "none.txt") + " " +
                  Quoted(folder.Path() / "x.dat")).status, 0);
    EXPECT_NE(RunToolCommand(std::string("'" LISTTOOL_EXE "' dump nothing x")).status, 0);
}

}  // namespace
