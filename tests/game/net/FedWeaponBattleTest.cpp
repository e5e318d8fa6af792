// A weapon fed by a spare magazine in a network battle: the state each machine sends carries
// the raised weapon's rounds, and the host (of a player's machine) and a client (of the host's)
// keep a fed weapon's count, and take a state's count above the magazine and its feed as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "engine/core/MathTable.h"
#include "game/battle/BattleWorld.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlayServer.h"
#include "game/shell/Config.h"
#include "game/shell/PlayerData.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"
#include "platform/net/MemoryHub.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kHost = 0, kFed = 1, kOther = 2;
constexpr int32_t kRightHand = 1, kRightPocket = 5;

// The sample game's Data, and network slots whose Fox 2 and Fox 3 (the two clients' machines in
// a co-operative battle of three; Fox 1, the host's, has fixed weapons) carry a spare magazine
// in the right pocket, which feeds the submachine gun in the right hand.
class FedSquadFolder {
public:
    FedSquadFolder() {
        fs::create_directory_symlink(fs::path(GM_SAMPLE_GAME_DIR) / "Data", m_folder.Path() / "Data");
        platform::SetProgramFolder(m_folder.Path());
        CPlayerData squads(".");
        squads.Load(1);  // a new game's second set-up: every weapon in stock
        for (int member : {1, 2}) {
            m_saved = squads.SetMemberWeapon(member, kRightHand, WeaponKey{0, kWeaponSubMachineGun, 0}) &&
                      squads.SetMemberWeapon(member, kRightPocket, WeaponKey{0, kWeaponSpareMagazine, 0});
        }
        m_saved = m_saved && squads.Save(2) && squads.Save(3);
    }
    ~FedSquadFolder() { platform::SetProgramFolder({}); }
    bool Saved() const { return m_saved; }

private:
    CTempFolder m_folder;
    bool m_saved = false;
};

class FedWeaponBattle : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        gfx::NullBackend::Install();
    }

    void SetUp() override {
        ASSERT_TRUE(folder.Saved());
        ASSERT_TRUE(rig.Gather(3, 0)) << rig.GetError();
        CConfig config(".");
        config.Load();
        std::string error;
        ASSERT_TRUE(raise.Parse("0 next-weapon\n", config.GetSettings()->keys, error)) << error;
        for (size_t m = 0; m < rig.GetCount(); ++m) rig.At(m)->script = &raise;
        ASSERT_TRUE(rig.Start()) << rig.GetError();
    }

    CBattleWorld& World(size_t machine) { return *rig.At(machine)->World(); }
    // Machine `owner`'s own machine as machine `seen` has it.
    CUnit& UnitOf(size_t owner, size_t seen) { return *World(seen).GetUnitAt(World(owner).GetPlayerUnitIndex()); }
    // The raised weapon of that unit.
    CWeapon& Raised(size_t owner, size_t seen) {
        CUnit& unit = UnitOf(owner, seen);
        return *unit.GetWeapon(unit.GetSelectedWeapon());
    }
    void Steps(int32_t count) {
        for (int32_t i = 0; i < count; ++i) rig.Step();
    }

    FedSquadFolder folder;
    platform::net::MemoryHub hub{5};
    CNetBattleRig rig{[this] { return hub.CreateEndpoint(); }, [this] { hub.Step(); }, "hub"};
    CInputScript raise;
};

TEST_F(FedWeaponBattle, AFedWeaponKeepsItsCountThroughTheStatesAndAStatesCountIsTakenAsItIs) {
    Steps(10);
    for (size_t owner : {kFed, kOther}) {
        const CWeapon& own = Raised(owner, owner);
        ASSERT_EQ(own.GetMountSlot(), kRightHand) << "machine " << owner << " raised its submachine gun";
        ASSERT_GT(own.GetAmmo(), uint32_t(own.GetData().Magazine)) << "the spare magazine fed it";
    }
    // Rounds of states: the host takes each client's state of its own machine and passes it on
    // in its own states to the other client, with the full fed count.
    Steps(3 * int32_t(CNetServer::kStateInterval));
    for (size_t seen : {kHost, kOther}) {
        EXPECT_EQ(Raised(kFed, seen).GetAmmo(), Raised(kFed, kFed).GetAmmo()) << "machine " << seen << " cut it";
    }

    // A count one above the fed magazine: from the client of its own machine to the host, and
    // from the host in its states to the other client. Each machine takes it as it is.
    const uint16_t over = uint16_t(Raised(kFed, kFed).GetAmmo() + 1);
    GameMessage own = MakeMessage(kMsgUnitState);
    own.states.push_back(UnitStateOf(World(kFed), UnitOf(kFed, kFed), int32_t(World(kFed).GetFrame())));
    own.states[0].Ammo = over;
    GameMessage states = MakeMessage(kMsgUnitStates);
    states.states = own.states;
    const std::vector<uint8_t> fromClient = EncodeGameMessage(own), fromHost = EncodeGameMessage(states);
    rig.At(kFed)->net->GetClient()->GetEngineClient()->Send(fromClient.data(), fromClient.size());
    rig.At(kHost)->net->GetServer()->GetEngineServer()->Send(rig.At(kOther)->Id(), fromHost.data(), fromHost.size());
    Steps(2);
    for (size_t seen : {kHost, kOther}) EXPECT_EQ(Raised(kFed, seen).GetAmmo(), over) << "machine " << seen;
}

}  // namespace
