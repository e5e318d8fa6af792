// A versus battle of two machines over the in-memory network whose squads have an empty member,
// on the host's side or the client's: nobody drives the empty member, and the client's player
// is its own machine, which it drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/shell/Config.h"
#include "game/shell/PlayerData.h"
#include "game/units/Unit.h"
#include "platform/files/GamePath.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/net/SampleGameSuite.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kVersus = 2;
constexpr int32_t kSteps = 120;

class EmptySeatBattle : public SampleGameSuite {
protected:
    // The sample game in a new folder of its own, where network save files can be written:
    // every entry a link to the sample's.
    void FreshGame() {
        rig.reset();
        folder = std::make_unique<CTempFolder>();
        for (const fs::directory_entry& entry : fs::directory_iterator(GM_SAMPLE_GAME_DIR)) {
            fs::create_symlink(entry.path(), folder->Path() / entry.path().filename());
        }
        platform::SetProgramFolder(folder->Path());
    }
    void TearDown() override {
        rig.reset();
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    }

    // The network save slot: the player data a new game starts with (what a slot without a
    // save file plays), member m empty.
    static void Empty(int slot, int m) {
        CPlayerData data(".");
        ASSERT_TRUE(data.SetMemberUnit(m, UnitKey{0, -1, -1}));
        ASSERT_TRUE(data.Save(slot));
    }

    // The host and one client meet in the versus mission; the client holds forward.
    void Begin() {
        rig = std::make_unique<CNetBattleRig>([this] { return hub.CreateEndpoint(); }, [this] { hub.Step(); }, "hub");
        ASSERT_TRUE(rig->Gather(2, kVersus)) << rig->GetError();
        CConfig config(".");
        config.Load();
        std::string error;
        ASSERT_TRUE(forward.Parse("0-3599 forward\n", config.GetSettings()->keys, error)) << error;
        rig->At(1)->script = &forward;
        ASSERT_TRUE(rig->Start()) << rig->GetError();
    }

    std::unique_ptr<CTempFolder> folder;
    platform::net::MemoryHub hub{11};
    CInputScript forward;
    std::unique_ptr<CNetBattleRig> rig;
};

TEST_F(EmptySeatBattle, TheClientDrivesItsOwnMachineWhateverSeatIsEmpty) {
    const struct {
        const char* name;
        int slot, member;  // emptied; -1: every member filled
        int32_t squad;     // of the empty member
    } cases[] = {
        {"the host's Fox 4 empty", 2, 3, 0},
        {"the client's Hound 2 empty", 3, 1, 1},
        {"every member filled", 2, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshGame();
        if (c.member >= 0) Empty(c.slot, c.member);
        Begin();
        CBattleWorld& client = *rig->At(1)->World();
        CUnit* own = client.GetPlayerUnit();
        ASSERT_NE(own, nullptr) << "the client's player has a machine";
        EXPECT_EQ(client.GetPlayerSquadIndex(), 1);
        EXPECT_EQ(client.GetPlayerSlot(), 0) << "Hound 1";
        const CVector3 start = own->GetPosition();
        EXPECT_NEAR(start.x, 1400.0f, 0.01f);
        EXPECT_NEAR(start.y, 48.8f, 0.05f);
        EXPECT_NEAR(start.z, 1500.0f, 0.01f);
        for (int32_t n = 0; n < kSteps; ++n) rig->Step();
        EXPECT_GT((own->GetPosition() - start).Length(), 1.0f) << "the client drives it";
        if (c.member >= 0) {
            for (size_t machine = 0; machine < 2; ++machine) {
                const CSquadMember* empty = rig->At(machine)->World()->GetMember(c.squad, c.member);
                ASSERT_NE(empty, nullptr);
                EXPECT_EQ(empty->GetUnit(), nullptr);
                ASSERT_NE(empty->GetController(), nullptr);
                EXPECT_EQ(empty->GetController()->GetKind(), kControllerInert) << "machine " << machine;
            }
        }
    }
}

}  // namespace
