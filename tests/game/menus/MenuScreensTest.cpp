// The menus of the sample game driven through the front end: the server creation screen hosts
// with the password typed into it (and the game's own join of such a session is refused), the
// squad screen's network form sends the player's own choices and writes the two-handed rule as
// it loads, a save returns the save screen to its first file, the result screen after a network
// battle saves the campaign slot and leads on as after a single battle while it ends the
// session; and the real lobby screen against a hostile host on the in-memory network: no
// record is read after the session has freed it, and nobody outside the room is seated.
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ImeEdit.h"
#include "game/menus/LobbyScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/NetSessionPort.h"
#include "game/menus/ResultScreen.h"
#include "game/menus/SaveDataScreen.h"
#include "game/menus/ServerCreateScreen.h"
#include "game/menus/SquadScreen.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetGame.h"
#include "game/net/SessionAppData.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlaySession.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

using platform::net::JoinResult;

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// The program's port that writes down the equipment sent and the session's end.
class RecordingPort : public CNetGamePort {
public:
    RecordingPort() : CNetGamePort(nullptr) {}
    struct Equipment {
        UnitKey machine;
        std::array<WeaponKey, squad::kSlots> slots;
    };
    bool SendEquipment(const UnitKey* machine, const WeaponKey* equipment) override {
        Equipment sent{*machine, {}};
        for (size_t s = 0; s < sent.slots.size(); ++s) sent.slots[s] = equipment[s];
        equipments.push_back(sent);
        return true;
    }
    bool CloseSession() override {
        calls.push_back("close");
        return true;
    }
    bool SetRole(int32_t role) override {
        calls.push_back("role " + std::to_string(role));
        return true;
    }
    std::vector<Equipment> equipments;
    std::vector<std::string> calls;
};

bool Same(const WeaponKey& a, const WeaponKey& b) { return a.Country == b.Country && a.Type == b.Type && a.Reg == b.Reg; }

class MenuScreens : public FrontEndFixture {
protected:
    void TearDown() override {
        menus.reset();
        FrontEndFixture::TearDown();
    }
    CMenuFrontEnd& Open(CNetGame* net = nullptr) {
        ime.Initialize(nullptr, 0, 512);
        menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, &ime, net, ".");
        return *menus;
    }
    // One frame: the network, the screen (a finished one gives way), the picture.
    void Frame(MouseBlock mouse) {
        if (CNetGame* net = network) net->Update(0);
        CMenuScreen* screen = menus->GetScreen();
        screen->Update(&mouse);
        if (screen->GetState() == CMenuScreen::kFinished) menus->ChangeScreen(screen->GetNextScreen());
        menus->Draw();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(Mouse(5, 595));
    }
    void Click(int32_t x, int32_t y) {
        Frame(Mouse(x, y, true, true));
        Frame(Mouse(x, y, false, true));
    }
    bool ActiveOn(int32_t screen) {
        for (int i = 0; i < 200; ++i) {
            if (menus->GetScreenId() == screen && menus->GetScreen()->GetState() == CMenuScreen::kActive) return true;
            Frames(1);
        }
        return false;
    }
    std::filesystem::path SaveFile(int32_t slot) const { return temp_.Path() / CPlayerData::SlotFileName(slot).substr(1); }

    CImeEdit ime;
    CNetGame* network = nullptr;
    std::unique_ptr<CMenuFrontEnd> menus;
};

TEST_F(MenuScreens, ServerCreationHostsWithTheTypedPasswordAndTheGamesJoinIsRefused) {
    platform::net::MemoryHub hub;
    const auto endpoints = [&hub] { return hub.CreateEndpoint(); };
    CNetGame host(endpoints), joiner(endpoints);
    network = &host;
    Open(&host).Start(CMenuFrontEnd::kTitle, 0);
    menus->ChangeScreen(CMenuFrontEnd::kMultiTop);
    menus->ChangeScreen(CMenuFrontEnd::kServerCreate);
    ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kServerCreate));
    auto* screen = dynamic_cast<CServerCreateScreen*>(menus->GetScreen());
    ASSERT_NE(screen, nullptr);
    Click(32 + 100, 212 + 35);  // the password field
    ASSERT_EQ(screen->GetPassword().GetState(), CEditBox::kFocused);
    ime.Insert("secret");
    Frames(1);
    ime.OnChar(13);
    Frames(1);
    char typed[64] = {};
    screen->GetPassword().GetText(typed, sizeof typed);
    EXPECT_STREQ(typed, "secret");
    std::vector<uint8_t> appData;
    const HostSettings settings = screen->MakeHostSettings(appData);
    EXPECT_EQ(settings.passwordFlag, 1);
    EXPECT_STREQ(settings.password, "secret");
    // The player count shows its fixed text and is not read: the limit hosted is 2, the one the
    // server list shows as "1 / 2".
    char count[40] = {};
    ASSERT_TRUE(screen->GetPlayerCount().GetItemText(0, count, sizeof count));
    EXPECT_EQ(Utf8(count), "８人");
    EXPECT_EQ(settings.maxPlayers, 2);
    SaveMenuShot(*menus, *render_->context, temp_.Path(), "server-create-password.bmp");

    Click(552 + 50, 86 + 14);  // 作成
    ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kLobby));
    joiner.OpenSession();
    joiner.SetRole(kNetRoleClient);
    joiner.EnumSessions(nullptr);
    joiner.Update(0);
    ASSERT_EQ(joiner.GetSessionList()->size(), 1u);
    EXPECT_EQ(joiner.GetSessionList()->front()->maxPlayers, 2);
    EXPECT_FALSE(joiner.JoinSession(0, "Bea"));
    EXPECT_EQ(joiner.GetClient()->GetEngineClient()->GetLastJoinResult(), JoinResult::WrongPassword);
    Frames(2);
    EXPECT_EQ(menus->GetRoster().GetRoomEntry(1)->player, nullptr) << "nobody else is in the lobby";
    menus.reset();  // before the network game it holds
}

TEST_F(MenuScreens, TheNetworkSquadScreenSendsThePlayersOwnChoicesAndWritesTheTwoHandedRule) {
    RecordingPort port;
    Open().Start(CMenuFrontEnd::kTitle, 0);
    menus->SetNetPort(&port);
    CPlayerData& hound = *menus->GetPlayerData(1);
    ASSERT_TRUE(hound.Load(1));
    ASSERT_EQ(hound.GetMemberWeapon(3, squad::kRH)->Type, 4);
    ASSERT_TRUE(hound.SetMemberWeapon(3, squad::kLH, WeaponKey{0, 1, 0}));
    const uint32_t freeBefore = hound.GetFreeWeaponCount(WeaponKey{0, 1, 0});
    SessionPlayer me{};
    std::strcpy(me.name, "me");
    me.id = 5;
    menus->GetRoster().SetLocalPlayer(&me);
    menus->GetRoster().OnPlayerEnter(&me, nullptr);
    menus->GetRoster().OnJoinSquad(&me, 1, 2, nullptr);
    menus->ChangeScreen(CMenuFrontEnd::kNetworkSquad);
    auto* screen = dynamic_cast<CSquadScreen*>(menus->GetScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(hound.GetMemberWeapon(3, squad::kLH)->Type, -1) << "the two-handed rule, written as the screen loads";
    EXPECT_EQ(hound.GetFreeWeaponCount(WeaponKey{0, 1, 0}), freeBefore + 1);
    ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kNetworkSquad));
    ASSERT_EQ(screen->GetCurrentMember(), 2);

    // Another machine: the machine with eleven empty slots goes to the session; the squad stays.
    const UnitKey unit = *hound.GetMemberUnit(2);
    const int32_t other = unit.Reg == 1 ? 2 : 1;
    screen->ChooseUnit(other);
    ASSERT_EQ(port.equipments.size(), 1u);
    EXPECT_EQ(port.equipments[0].machine.Reg, other);
    EXPECT_EQ(port.equipments[0].machine.Type, 0);
    for (const WeaponKey& slot : port.equipments[0].slots) EXPECT_EQ(slot.Type, -1);
    EXPECT_EQ(hound.GetMemberUnit(2)->Reg, unit.Reg);

    // A weapon: the member's machine and slots as shown, the chosen slot changed.
    std::array<WeaponKey, squad::kSlots> stored{};
    for (int32_t s = 0; s < squad::kSlots; ++s) stored[size_t(s)] = *hound.GetMemberWeapon(2, s);
    const WeaponKey chosen{0, 1, 0};
    screen->ChooseWeapon(chosen.Type, chosen.Reg);
    ASSERT_EQ(port.equipments.size(), 2u);
    EXPECT_EQ(port.equipments[1].machine.Reg, unit.Reg);
    const int32_t slot = screen->GetCurrentSlot();
    for (int32_t s = 0; s < squad::kSlots; ++s) {
        EXPECT_TRUE(Same(port.equipments[1].slots[size_t(s)], s == slot ? chosen : stored[size_t(s)])) << "slot " << s;
        EXPECT_TRUE(Same(*hound.GetMemberWeapon(2, s), stored[size_t(s)])) << "slot " << s;
    }
    // The "なし" row's key (type -1, record 0) goes as an empty slot.
    screen->ChooseWeapon(-1, 0);
    ASSERT_EQ(port.equipments.size(), 3u);
    EXPECT_TRUE(Same(port.equipments[2].slots[size_t(slot)], WeaponKey{0, -1, -1}));
    EXPECT_TRUE(Same(*hound.GetMemberWeapon(2, slot), stored[size_t(slot)]));

    // Another player's member sends nothing.
    Click(100, 86 + 31 + 8);  // the member list's first row
    ASSERT_EQ(screen->GetCurrentMember(), 0);
    screen->ChooseUnit(other);
    screen->ChooseWeapon(chosen.Type, chosen.Reg);
    EXPECT_EQ(port.equipments.size(), 3u);
}

TEST_F(MenuScreens, ASaveReturnsTheSelectionRunLabelAndTitleToTheFirstFile) {
    Open().Start(CMenuFrontEnd::kSingleTop, 0);
    menus->ChangeScreen(CMenuFrontEnd::kSaveLoad);
    ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kSaveLoad));
    auto* screen = dynamic_cast<CSaveDataScreen*>(menus->GetScreen());
    ASSERT_NE(screen, nullptr);
    Click(470, 170 + 16 * 4 + 5);  // ファイル０５
    ASSERT_EQ(screen->GetSelectedFile(), 4);
    EXPECT_EQ(Utf8(screen->GetTitleText()), "データ管理 － 保存 － ファイル０５");
    Click(600, 390);  // run
    EXPECT_TRUE(std::filesystem::exists(SaveFile(4 + 4)));
    EXPECT_EQ(Utf8(screen->GetStatus()), "データ保存が正常に終了しました");
    EXPECT_EQ(screen->GetSelectedFile(), 0);
    EXPECT_EQ(screen->GetFileList().GetSelected(), 0);
    EXPECT_EQ(Utf8(screen->GetTitleText()), "データ管理 － 保存 － ファイル０１");
    EXPECT_NE(screen->GetRowText(4, 0), "---------") << "the saved file is listed";
}

TEST_F(MenuScreens, AfterANetworkBattleTheResultSavesTheCampaignAndItsButtonEndsTheSession) {
    const struct {
        bool won;
        int32_t next;
    } rows[] = {{false, CMenuFrontEnd::kSingleTop}, {true, CMenuFrontEnd::kStill}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.won ? "won" : "lost");
        std::filesystem::remove(SaveFile(2));
        RecordingPort port;
        Open();
        menus->SetNetPort(&port);
        MissionResult result;
        result.primary.push_back(ObjectiveResult{"Hound", uint8_t(row.won ? 1 : 0)});
        std::strcpy(result.squadName, "Hound");
        menus->SetResult(result);
        menus->SetAfterNetworkBattle(true);
        menus->Start(CMenuFrontEnd::kResult, 0);
        ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kResult));
        EXPECT_EQ(std::filesystem::exists(SaveFile(2)), row.won) << "the campaign slot, saved as it stands";
        EXPECT_TRUE(port.calls.empty());
        Click(292 + 100, 540 + 14);
        EXPECT_EQ(port.calls, (std::vector<std::string>{"close", "role 0"}));
        ASSERT_TRUE(ActiveOn(row.next));
        menus.reset();
    }
}

// ---- the real lobby against a hostile host

// A host that greets a newcomer as a host does (its own player, the players it names, the
// newcomer, then the newcomer's id), then sends whatever it is told to.
class TrapHost {
public:
    explicit TrapHost(platform::net::MemoryHub& hub) : m_end(hub.CreateEndpoint()) {}
    bool Start() {
        platform::net::HostOptions options;
        options.application = kApplicationGuid;
        options.port = CNetGame::kSearchPort;
        options.maxPlayers = 16;
        SessionAppData data;
        data.mode = 2;
        options.appData = EncodeSessionAppData(data);
        return m_end->Host(options, m_host);
    }
    // Takes arrivals; greets a newcomer with the others named. The newcomer's id, 0 for none.
    uint32_t Greet(const std::vector<std::pair<uint32_t, std::string>>& before,
                   const std::vector<std::pair<uint32_t, std::string>>& after) {
        platform::net::NetEvent event;
        while (m_end->Poll(event)) {
            if (event.kind != platform::net::NetEvent::Kind::PlayerCreated) continue;
            m_victim = event.player;
            Send(EncodeCreatePlayerMsg(m_host, "Trapper"));
            for (const auto& [id, name] : before) Send(EncodeCreatePlayerMsg(id, name.c_str()));
            Send(EncodeCreatePlayerMsg(m_victim, event.name.c_str()));
            Send(EncodePlayerIdMsg(m_victim));
            for (const auto& [id, name] : after) Send(EncodeCreatePlayerMsg(id, name.c_str()));
        }
        return m_victim;
    }
    // The ids of the game messages the newcomer sent since the last call.
    std::vector<uint16_t> Heard() {
        std::vector<uint16_t> ids;
        platform::net::NetEvent event;
        while (m_end->Poll(event)) {
            if (event.kind != platform::net::NetEvent::Kind::Received) continue;
            if (const auto message = DecodeGameMessage(event.data.data(), event.data.size())) ids.push_back(message->id);
        }
        return ids;
    }
    void Send(const std::vector<uint8_t>& bytes) { m_end->Send(m_victim, bytes.data(), bytes.size(), platform::net::Channel::Reliable); }
    void Send(const GameMessage& message) { Send(EncodeGameMessage(message)); }
    uint32_t HostId() const { return m_host; }

private:
    std::unique_ptr<platform::net::Transport> m_end;
    uint32_t m_host = 0;
    uint32_t m_victim = 0;
};

class HostileLobby : public MenuScreens {
protected:
    // The victim's menus join the trap's session from the server select screen and reach the
    // lobby, greeted with the players named.
    void Join(const std::vector<std::pair<uint32_t, std::string>>& before,
              const std::vector<std::pair<uint32_t, std::string>>& after = {}) {
        ASSERT_TRUE(trap.Start());
        network = &net;
        Open(&net).Start(CMenuFrontEnd::kTitle, 0);
        menus->ChangeScreen(CMenuFrontEnd::kMultiTop);
        menus->ChangeScreen(CMenuFrontEnd::kServerSelect);
        ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kServerSelect));
        Click(552 + 50, 86 + 14);  // 参加: the first row
        ASSERT_TRUE(ActiveOn(CMenuFrontEnd::kLobby));
        ASSERT_NE(trap.Greet(before, after), 0u);
        Carry();
    }
    // The trap's messages reach the victim, which runs them and draws its lobby.
    void Carry() {
        hub.Step();
        Frames(2);
    }
    // Whether every seated record is one the session still lists (compared as addresses only).
    bool SeatsAreListed() {
        for (int32_t squad = 0; squad < 2; ++squad) {
            for (int32_t slot = 0; slot < 4; ++slot) {
                const SessionPlayer* seated = menus->GetRoster().GetSlotPlayerId(squad, slot);
                if (seated == nullptr) continue;
                bool listed = false;
                for (const SessionPlayer* p = net.GetSession()->GetPlayerList()->first; p; p = p->next) listed |= p == seated;
                if (!listed) return false;
            }
        }
        return true;
    }
    int32_t Refused() { return net.GetClient()->GetRefusedCount(); }

    platform::net::MemoryHub hub;
    CNetGame net{[this] { return hub.CreateEndpoint(); }};
    TrapHost trap{hub};
};

// Once the host has spent the client's refusal budget the client is leaving, yet a departure
// that comes in the same breath reaches the menus before the session frees the record: the
// lobby, told to redraw its slots, never reads it.
TEST_F(HostileLobby, ADepartureAfterTheRefusalBudgetReachesTheLobbyBeforeItsRecordIsFreed) {
    constexpr uint32_t kGhost = 7001;
    Join({{kGhost, "Ghost"}});
    trap.Send(MakeMessage(kMsgJoinSquad, kGhost, 0, 1));
    Carry();
    const SessionPlayer* ghost = net.GetSession()->FindPlayer(kGhost);
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(menus->GetRoster().GetSlotPlayerId(0, 1), ghost);
    // One batch: a seat that has the lobby redraw its slots, the budget of refusals (seats taken
    // by the ghost), then the ghost's departure.
    trap.Send(MakeMessage(kMsgJoinSquad, trap.HostId(), 0, 0));
    for (int32_t n = 0; n < CNetClient::kRefusalBudget; ++n) trap.Send(MakeMessage(kMsgJoinSquad, trap.HostId(), 0, 1));
    trap.Send(EncodeDestroyPlayerMsg(kGhost));
    Carry();
    EXPECT_EQ(net.GetSession()->FindPlayer(kGhost), nullptr) << "the session let the ghost go";
    EXPECT_EQ(menus->GetRoster().GetSlotPlayerId(0, 1), nullptr);
    EXPECT_TRUE(SeatsAreListed());
    EXPECT_EQ(menus->GetScreenId(), CMenuFrontEnd::kLobby);
    auto* lobby = dynamic_cast<CLobbyScreen*>(menus->GetScreen());
    ASSERT_NE(lobby, nullptr);
    EXPECT_NE(lobby->GetErrorBoxState(), CLobbyScreen::kBoxHidden) << "the client left as if the host had closed";
    Frames(30);
}

// The session may list more players than the lobby's room holds; a seat the host gives one of
// them is taken as any free seat is, and a seat already taken is refused.
TEST_F(HostileLobby, APlayerOutsideTheRoomTakesAFreeSeatAndATakenOneIsRefused) {
    std::vector<std::pair<uint32_t, std::string>> crowd;
    for (uint32_t i = 0; i < 7; ++i) crowd.push_back({8001 + i, "P" + std::to_string(i + 1)});
    Join({}, crowd);  // the trapper, the victim and six fill the room; P7 is left outside
    const SessionPlayer* outside = net.GetSession()->FindPlayer(8007);
    ASSERT_NE(outside, nullptr);
    ASSERT_EQ(menus->GetRoster().FindPlayer(8007), nullptr);
    ASSERT_NE(menus->GetRoster().FindPlayer(8006), nullptr);
    ASSERT_EQ(menus->GetRoster().FindPlayer(8006), net.GetSession()->FindPlayer(8006));
    const int32_t refused = Refused();
    trap.Send(MakeMessage(kMsgJoinSquad, 8007, 0, 2));
    trap.Send(MakeMessage(kMsgJoinSquad, 8006, 0, 3));
    Carry();
    EXPECT_EQ(menus->GetRoster().GetSlotPlayerId(0, 2), outside);
    EXPECT_EQ(menus->GetRoster().GetSlotPlayerId(0, 3), net.GetSession()->FindPlayer(8006));
    EXPECT_EQ(Refused(), refused);
    trap.Send(MakeMessage(kMsgJoinSquad, 8005, 0, 2));
    Carry();
    EXPECT_EQ(menus->GetRoster().GetSlotPlayerId(0, 2), outside);
    EXPECT_EQ(Refused(), refused + 1);
    EXPECT_TRUE(SeatsAreListed());
}

// The host names as this machine's own an id the session does not know: the lobby goes on with
// no local player, nothing counted against the host, and a click on the player's own slot asks
// the host for it as for any slot; named by its own id, the same click leaves the slot.
TEST_F(HostileLobby, AnOwnIdNamingNoPlayerLeavesTheLobbyWithoutOne) {
    Join({});
    const SessionPlayer* self = net.GetSession()->GetPlayerList()->local;
    ASSERT_NE(self, nullptr);
    trap.Send(MakeMessage(kMsgJoinSquad, self->id, 1, 2));
    Carry();
    ASSERT_EQ(menus->GetRoster().GetSlotPlayerId(1, 2), self);
    auto* lobby = dynamic_cast<CLobbyScreen*>(menus->GetScreen());
    ASSERT_NE(lobby, nullptr);
    const struct Row {
        const char* rule;
        uint32_t ownId;
        const SessionPlayer* local;  // the lobby's local player
        uint16_t asked;              // what a click on the seat asks the host
    } rows[] = {
        {"its own id", self->id, self, kMsgLeaveSquad},
        {"an id the session does not know", 4242, nullptr, kMsgJoinSquad},
        {"its own id again", self->id, self, kMsgLeaveSquad},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        trap.Send(EncodePlayerIdMsg(row.ownId));
        Carry();
        EXPECT_EQ(menus->GetRoster().GetLocalPlayer(), row.local);
        EXPECT_EQ(Refused(), 0);
        trap.Heard();
        EXPECT_TRUE(lobby->ToggleSlot(1, 2));
        hub.Step();
        EXPECT_EQ(trap.Heard(), std::vector<uint16_t>{row.asked});
        Frames(10);
        EXPECT_EQ(menus->GetScreen(), lobby) << "the lobby runs on";
    }
    EXPECT_EQ(net.GetSession()->GetPlayerList()->local, self) << "the session keeps its own record";
}

}  // namespace
