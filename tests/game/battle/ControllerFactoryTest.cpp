// The AI manager's factories for the inert, player and remote controllers.
#include "BattleTestSupport.h"
#include "game/ai/AiMgr.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/NullController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

// A program folder holding the crew list compiled from the repository's sample text.
class CrewListFolder {
public:
    // The program folder is set first because the relative paths given to LoadText and Save are
    // resolved against it. A constructor cannot use ASSERT, so the outcome is left in ok for the
    // test to check before it goes on.
    CrewListFolder() {
        platform::SetProgramFolder(m_temp.Path());
        const std::string text =
            CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "ＡＩリスト.txt");
        m_temp.Write("crews.txt", platform::Utf8ToCp932(text));
        std::filesystem::create_directories(m_temp.Path() / "Data" / "AI");
        ok = crews.LoadText(".\\crews.txt") && crews.Save(SJIS(".\\Data\\AI\\ＡＩリスト.dat"));
    }
    // The program folder is global. This body runs before m_temp is destroyed, so the setting does
    // not outlast the folder it names.
    ~CrewListFolder() { platform::SetProgramFolder({}); }

    CTempFolder m_temp;
    CAiData crews;
    bool ok = false;
};

}  // namespace

TEST(ControllerFactory, ControllersCopyTheSetUpAndPlayersTheirCrewSkills) {
    CrewListFolder folder;
    ASSERT_TRUE(folder.ok);
    // This is the record whose skills a controller of side 1 with AI number 2 has to end up with.
    const AiRecord* crew = folder.crews.GetData(ListKey{1, 2});
    ASSERT_NE(crew, nullptr);

    CBattleWorld world(nullptr, nullptr, nullptr, ".");
    CSquad* squad = world.GetSquadMgr()->CreateSquad(MakeSquadDesc(0, 1));
    FakeUnit unit(1);
    // One set-up is reused and changed between the calls. The first three controllers must still
    // report their own kind and AI number 2 after it has moved on to 9999, which holds only if
    // they copied the values.
    ControllerSetup setup;
    setup.Side = 1;
    setup.Squad = squad;
    setup.Member = squad->GetMember(2);
    setup.Unit = &unit;
    setup.AiNumber = 2;

    setup.Kind = kControllerPlayer;
    CPlayerController* player = world.GetAiMgr()->CreatePlayerController(setup);
    setup.Kind = kControllerRemote;
    CRemoteController* remote = world.GetAiMgr()->CreateRemoteController(setup);
    setup.Kind = kControllerInert;
    CNullController* inert = world.GetAiMgr()->CreateNullController(setup);
    setup.Kind = kControllerPlayer;
    // No crew has this number. The controller is made all the same, with its skills at 0.
    setup.AiNumber = 9999;
    CPlayerController* stranger = world.GetAiMgr()->CreatePlayerController(setup);

    const CUnitController* all[] = {player, remote, inert};
    const int32_t kinds[] = {kControllerPlayer, kControllerRemote, kControllerInert};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i]->GetKind(), kinds[i]);
        EXPECT_EQ(all[i]->GetSide(), 1);
        EXPECT_EQ(all[i]->GetSquad(), squad);
        EXPECT_EQ(all[i]->GetMember(), squad->GetMember(2));
        EXPECT_EQ(all[i]->GetUnit(), &unit);
        EXPECT_EQ(all[i]->GetAiNumber(), 2);
        // A new controller comes with one reference, which belongs to the caller.
        EXPECT_EQ(all[i]->GetRefCount(), 1);
    }
    for (int s = 0; s < kSkillValues; ++s) {
        EXPECT_EQ(player->GetSkills()[s], crew->Skills[s]) << s;
        // A network player's machine has its crew on every machine, not only its own.
        EXPECT_EQ(remote->GetSkills()[s], crew->Skills[s]) << s;
        // The inert controller was set up with AI number 2 as well, yet takes no skills from that
        // crew.
        EXPECT_EQ(inert->GetSkills()[s], 0);
        EXPECT_EQ(stranger->GetSkills()[s], 0);
    }
    // The casts give the list a single element type. The references are given back here, while the
    // unit, squad and world the controllers were set up with still exist.
    for (CUnitController* c : {static_cast<CUnitController*>(player), static_cast<CUnitController*>(remote),
                               static_cast<CUnitController*>(inert), static_cast<CUnitController*>(stranger)}) {
        c->Release();
    }
}
