// The network screens on the sample Data, driven by mouse blocks, against a stand-in for the
// network game manager that answers like a host would (the roster hears of every request it
// grants): the title's way in, the multiplayer top, player select and the campaign save it
// leaves alone, server creation's hosting request, the server list and joining, and the
// lobby's slots, ready and start buttons, chat log and closed-server box; and the server list
// against the program's own network game on the in-memory network. Pictures of the server list
// and the lobby are left under shots/.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ImeEdit.h"
#include "game/menus/LobbyScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MultiTopScreen.h"
#include "game/menus/NetSessionPort.h"
#include "game/menus/PlayerSelectScreen.h"
#include "game/menus/ProfileFile.h"
#include "game/menus/ServerCreateScreen.h"
#include "game/menus/ServerSelectScreen.h"
#include "game/menus/TitleScreen.h"
#include "game/net/EngineMessages.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetGame.h"
#include "game/net/SessionAppData.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayClient.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

SessionPlayer Player(uint32_t id, const char* name) {
    SessionPlayer player{};
    std::strncpy(player.name, name, sizeof player.name - 1);
    player.id = id;
    return player;
}

// Stands in for the network game manager: records what the screens ask, and as the session's
// host grants every lobby request at once through the front end's roster calls.
class FakeNet : public CNetSessionPort {
public:
    CMenuFrontEnd* menus = nullptr;
    SessionPlayer local = Player(1, "Alice"), other = Player(2, "Bob");
    int32_t mode = kClient;
    bool opened = false, attached = false, hostResult = true, joinResult = true;
    int32_t closes = 0, searches = 0, starts = 0;
    std::string lastSearch = "-";
    HostSettings hosted;
    std::vector<uint8_t> hostedData;
    int32_t joinedIndex = -1;
    std::string joinedName;
    std::vector<std::unique_ptr<HostListEntry>> sessions;
    std::vector<std::string> chats;

    bool OpenSession() override { return opened = true; }
    bool AttachMenu(CNetMenuLink* link) override { return attached = link == menus; }
    bool SetRole(int32_t role) override {
        mode = role;
        return true;
    }
    int32_t GetMode() const override { return mode; }
    bool HostSession(const HostSettings* settings) override {
        hosted = *settings;
        hostedData.assign(static_cast<const uint8_t*>(settings->appData),
                          static_cast<const uint8_t*>(settings->appData) + settings->appDataSize);
        if (!hostResult) return false;
        Enter(SessionSettings{2, 0, 0, 1});
        return true;
    }
    bool CloseSession() override { return ++closes > 0; }
    bool StartMission() override { return ++starts > 0; }
    bool EnumSessions(const char* host) override {
        ++searches;
        lastSearch = host ? host : "";
        return true;
    }
    int32_t GetSessionCount() const override { return mode == kClient ? int32_t(sessions.size()) : -1; }
    const HostListEntry* GetSession(int32_t i) const override { return sessions[size_t(i)].get(); }
    bool JoinSession(int32_t index, const char* name) override {
        joinedIndex = index;
        joinedName = name;
        if (!joinResult) return false;
        Enter(SessionSettings{2, 0, 0, 1});
        return true;
    }
    bool JoinSquad(int32_t squad, int32_t slot) override { return menus->OnJoinSquad(&local, squad, slot); }
    bool LeaveSquad(int32_t squad, int32_t slot) override { return menus->OnLeaveSquad(squad, slot); }
    bool SetReady(uint8_t ready) override { return menus->OnReady(&local, ready); }
    bool SetMemberMode(int32_t status) override { return menus->OnStatus(&local, status); }
    bool SendEquipment(const UnitKey*, const WeaponKey*) override { return ++equipment > 0; }
    int32_t equipment = 0;
    bool SendChat(int32_t, int32_t, const char* text) override {
        chats.push_back(text);
        ChatEntry entry{local.id, const_cast<char*>(text), nullptr};
        return menus->OnChat(&entry);
    }

    void Enter(const SessionSettings& settings) {
        menus->GetRoster().SetLocalPlayer(&local);
        menus->OnPlayerEnter(&local);
        menus->SetSessionSettings(settings);
    }
    void AddSession(const char* name, int32_t current, int32_t mode, const char* mission) {
        auto entry = std::make_unique<HostListEntry>();
        std::strncpy(entry->name, name, sizeof entry->name - 1);
        entry->instance.bytes[0] = uint8_t(sessions.size() + 1);
        entry->maxPlayers = 2;
        entry->currentPlayers = current;
        SessionAppData app;
        CopyNetText(app.missionName, sizeof app.missionName, mission, std::strlen(mission));
        app.mode = mode;
        app.option = 1;
        entry->appData = EncodeSessionAppData(app);
        sessions.push_back(std::move(entry));
    }
};

class NetMenusTest : public FrontEndFixture {
protected:
    void TearDown() override {
        menus_.reset();
        FrontEndFixture::TearDown();
    }
    void Start(int32_t screen) {
        ime_.Initialize(nullptr, 0, 512);
        menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, &ime_, nullptr, ".");
        net_.menus = menus_.get();
        menus_->SetNetPort(&net_);
        menus_->Start(CMenuFrontEnd::kTitle, 0);
        if (screen != CMenuFrontEnd::kTitle) menus_->ChangeScreen(screen);
        Frames(21);
    }
    template <typename Screen>
    Screen* Current() {
        return dynamic_cast<Screen*>(menus_->GetScreen());
    }
    void Frames(int n, MouseBlock mouse = Mouse(5, 595)) {
        for (int i = 0; i < n; ++i) {
            for (CNetGame* net : networks_) net->Update(0);
            menus_->GetScreen()->Update(&mouse);
            if (menus_->GetScreen()->GetState() == CMenuScreen::kFinished) menus_->ChangeScreen(menus_->GetScreen()->GetNextScreen());
        }
    }
    void Click(int32_t x, int32_t y) {
        Frames(1, Mouse(x, y, true, true));
        Frames(1, Mouse(x, y, false, true));
    }
    // Frames until the front end shows `screen`, active.
    void Reach(int32_t screen) {
        for (int i = 0; i < 100 && !(menus_->GetScreenId() == screen && menus_->GetScreen() &&
                                     menus_->GetScreen()->GetState() == CMenuScreen::kActive);
             ++i)
            Frames(1);
        ASSERT_EQ(menus_->GetScreenId(), screen);
        ASSERT_EQ(menus_->GetScreen()->GetState(), CMenuScreen::kActive);
    }
    // The lobby of a session joined from server select, as a player (not the host) sees it.
    CLobbyScreen* JoinedLobby() {
        net_.AddSession("First", 1, 2, "m");
        Start(CMenuFrontEnd::kServerSelect);
        Click(552 + 50, 86 + 14);
        Reach(CMenuFrontEnd::kLobby);
        return Current<CLobbyScreen>();
    }
    void Type(const char* text) {
        ime_.Insert(text);
        ime_.OnChar(13);
    }
    static std::string FileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    CImeEdit ime_;
    FakeNet net_;
    std::unique_ptr<CMenuFrontEnd> menus_;
    std::vector<CNetGame*> networks_;  // updated every frame ahead of the screen
};

TEST_F(NetMenusTest, TitleLeadsToTheMultiplayerTopWhichLinksTheMenusToTheNetwork) {
    Start(CMenuFrontEnd::kTitle);
    Click(149 + 80, 369 + 25);
    Reach(CMenuFrontEnd::kMultiTop);
    EXPECT_TRUE(net_.opened);
    EXPECT_TRUE(net_.attached);
    auto* top = Current<CMultiTopScreen>();
    ASSERT_NE(top, nullptr);
    for (int32_t k = 0; k < CMultiTopScreen::kBands; ++k) EXPECT_TRUE(top->IsBandEnabled(k)) << k;
    Frames(1, Mouse(400, 245));
    EXPECT_EQ(top->GetHovered(), 3);
    int32_t x = 0, y = 0;
    top->GetDescription().GetPosition(&x, &y);
    EXPECT_EQ(x, 598);
    EXPECT_EQ(y, 260);
    // Each band leads to its screen after 41 fade-out steps; back leads to the title.
    struct Case {
        int32_t x, y, screen;
    };
    for (const Case& c : {Case{400, 35, 12}, Case{400, 105, 13}, Case{400, 175, 14}, Case{700, 560, 1}}) {
        menus_->ChangeScreen(CMenuFrontEnd::kMultiTop);
        Frames(21);
        Click(c.x, c.y);
        Frames(40);
        EXPECT_NE(menus_->GetScreenId(), c.screen) << "not before the 41st step";
        Frames(1);
        EXPECT_EQ(menus_->GetScreenId(), c.screen);
    }
}

TEST_F(NetMenusTest, PlayerSelectKeepsProfilesInTheirOwnFileAndLeavesTheCampaignSaveAlone) {
    // A campaign in progress in the working save.
    {
        CPlayerData campaign(".");
        campaign.GetProgress()->progress = 4;
        ASSERT_TRUE(campaign.Save(2));
    }
    const std::filesystem::path save = temp_.Path() / "SaveData_A.dat";
    const std::string before = FileBytes(save);
    Start(CMenuFrontEnd::kMultiTop);
    menus_->ChangeScreen(CMenuFrontEnd::kPlayerSelect);
    Reach(CMenuFrontEnd::kPlayerSelect);
    auto* screen = Current<CPlayerSelectScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetList().GetCount(), 1) << "the new-game profile";

    // A new profile from a typed name: the entry opens over 10 frames, Enter adds the row.
    Click(32 + 70, 86 + 14);
    EXPECT_EQ(screen->GetEntryState(), CPlayerSelectScreen::kOpening);
    Frames(11);
    ASSERT_EQ(screen->GetEntryState(), CPlayerSelectScreen::kTyping);
    Type("Carol");
    Frames(1);
    EXPECT_EQ(screen->GetEntryState(), CPlayerSelectScreen::kClosing);
    EXPECT_EQ(screen->GetList().GetCount(), 2);
    Frames(11);
    EXPECT_EQ(screen->GetEntryState(), CPlayerSelectScreen::kIdle);

    // Choose it (second row) and leave: it becomes the current profile and is written to the
    // profile file; the campaign save keeps every byte.
    Click(200, 147 + 24 + 17 + 8);
    EXPECT_EQ(screen->GetList().GetSelected(), 1);
    Click(700, 100);
    Reach(CMenuFrontEnd::kMultiTop);
    EXPECT_EQ(FileBytes(save), before);
    CPlayerData reread(".");
    ASSERT_EQ(profile_file::Load(".", reread), profile_file::kLoaded);
    ASSERT_EQ(reread.GetProfileCount(), 2u);
    ASSERT_NE(reread.GetCurrentProfile(), nullptr);
    EXPECT_STREQ(reread.GetCurrentProfile()->Name, "Carol");
    // The next visit to the multiplayer top brings the profiles back.
    menus_->ChangeScreen(CMenuFrontEnd::kMultiTop);
    EXPECT_STREQ(menus_->GetPlayerData(0)->GetCurrentProfile()->Name, "Carol");
}

TEST_F(NetMenusTest, ProfileFileRefusesDamagedFiles) {
    CPlayerData player(".");
    ASSERT_TRUE(profile_file::Save(".", player));
    const std::filesystem::path file = temp_.Path() / "Profiles.dat";
    const std::string good = FileBytes(file);
    ASSERT_EQ(good.size(), 8u + 36u);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badCount = good;
    badCount[0] = 2;
    for (const Case& c : {Case{"short", good.substr(0, 6)}, Case{"count beyond the records", badCount}}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        CPlayerData target(".");
        target.DeleteProfile(0);
        EXPECT_EQ(profile_file::Load(".", target), profile_file::kUnreadable) << c.what;
        EXPECT_EQ(target.GetProfileCount(), 0u) << c.what;
    }
}

TEST_F(NetMenusTest, ServerCreationHostsAVersusSessionForTwoAndOpensTheLobby) {
    Start(CMenuFrontEnd::kServerCreate);
    auto* screen = Current<CServerCreateScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetMissions().GetCount(), 1);
    // Either field takes the focus from the other; a password left empty asks for none.
    Click(32 + 100, 212 + 35);
    EXPECT_EQ(screen->GetPassword().GetState(), CEditBox::kFocused);
    Click(32 + 100, 147 + 43);
    EXPECT_EQ(screen->GetSessionName().GetState(), CEditBox::kFocused);
    EXPECT_EQ(screen->GetPassword().GetState(), CEditBox::kShown);

    net_.hostResult = false;
    Click(552 + 50, 86 + 14);
    EXPECT_EQ(net_.mode, CNetSessionPort::kHostAndPlayer);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kActive) << "a failed hosting stays";
    net_.hostResult = true;
    Click(552 + 50, 86 + 14);
    EXPECT_STREQ(net_.hosted.sessionName, "New Server");
    EXPECT_STREQ(net_.hosted.hostName, "New Player");
    EXPECT_EQ(net_.hosted.maxPlayers, 2);
    EXPECT_EQ(net_.hosted.port, -1);
    EXPECT_EQ(net_.hosted.passwordFlag, 0);
    EXPECT_EQ(net_.hosted.hostPlays, 1);
    const std::optional<SessionAppData> app = DecodeSessionAppData(net_.hostedData.data(), net_.hostedData.size());
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(net_.hostedData.size(), 272u);
    EXPECT_EQ(app->mode, 2);
    EXPECT_EQ(app->mission, 0);
    EXPECT_EQ(app->option, 1);
    EXPECT_EQ(platform::Cp932ToUtf8(app->missionName), "対戦01 市街地戦");
    Reach(CMenuFrontEnd::kLobby);
    EXPECT_NE(Current<CLobbyScreen>(), nullptr);
}

TEST_F(NetMenusTest, ServerSelectListsEverySessionRebuildsOnANewCountAndJoinsTheChosenOne) {
    net_.AddSession("First", 1, 2, SJIS("対戦01 市街地戦"));
    Start(CMenuFrontEnd::kServerSelect);
    auto* screen = Current<CServerSelectScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(net_.closes, 1) << "the old session is closed when the screen is built";
    EXPECT_EQ(net_.mode, CNetSessionPort::kClient);
    EXPECT_EQ(net_.lastSearch, "") << "the local network";
    EXPECT_EQ(screen->GetList().GetCount(), 1);

    // A second session rebuilds the rows. A session answering again with other figures, the
    // count of sessions the same, leaves the rows as they were built; the next new session
    // rebuilds them all, and the chosen row stays chosen.
    net_.AddSession("Second", 1, 1, SJIS("協力01 防衛線"));
    menus_->OnSessionListChanged();
    ASSERT_EQ(screen->GetList().GetCount(), 2);
    Click(200, 147 + 24 + 17 + 8);
    EXPECT_EQ(screen->GetList().GetSelected(), 1);
    net_.sessions[0]->currentPlayers = 2;
    menus_->OnSessionListChanged();
    EXPECT_EQ(screen->GetRowTexts(0).at(1), "1 / 2") << "the same number of sessions: no rebuild";
    EXPECT_EQ(screen->GetList().GetSelected(), 1);
    net_.AddSession("Third", 1, 2, SJIS("対戦01 市街地戦"));
    menus_->OnSessionListChanged();
    ASSERT_EQ(screen->GetList().GetCount(), 3);
    EXPECT_EQ(screen->GetRowTexts(0).at(1), "2 / 2");
    EXPECT_EQ(screen->GetList().GetSelected(), 1);
    const auto rows = CServerSelectScreen::RowTexts(*net_.sessions[0]);
    EXPECT_EQ(rows[1], "2 / 2");
    EXPECT_EQ(rows[2], "0");
    EXPECT_EQ(platform::Cp932ToUtf8(rows[3]), "対戦");
    EXPECT_EQ(platform::Cp932ToUtf8(CServerSelectScreen::RowTexts(*net_.sessions[1])[3]), "協力");
    SaveMenuShot(*menus_, *render_->context, temp_.Path(), "server-select.bmp");

    // Searches repeat every 600 active frames.
    const int32_t searches = net_.searches;
    Frames(600);
    EXPECT_EQ(net_.searches, searches + 1);

    // The address panel: typed parts are searched from then on.
    Click(32 + 70, 86 + 14);
    Frames(11);
    ASSERT_EQ(screen->GetPanelState(), CServerSelectScreen::kOpen);
    ime_.SetText("");
    Type("127");
    Frames(1);
    ASSERT_EQ(screen->GetPanelState(), CServerSelectScreen::kClosing);
    Frames(11);
    EXPECT_EQ(net_.lastSearch, "127.0.0.0");

    net_.joinResult = false;
    Click(552 + 50, 86 + 14);
    EXPECT_EQ(net_.joinedIndex, 1);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kActive) << "a failed join stays";
    net_.joinResult = true;
    Click(552 + 50, 86 + 14);
    EXPECT_EQ(net_.joinedName, "New Player");
    Reach(CMenuFrontEnd::kLobby);
}

// Hosts a versus session for two on the in-memory network, as server creation does.
bool HostVersus(CNetGame& host, const char* name) {
    host.OpenSession();
    host.SetRole(kNetRoleHostAndPlayer);
    SessionAppData app;
    const char* mission = SJIS("対戦01 市街地戦");
    CopyNetText(app.missionName, sizeof app.missionName, mission, std::strlen(mission));
    app.mode = 2;
    app.option = 1;
    const std::vector<uint8_t> data = EncodeSessionAppData(app);
    HostSettings settings;
    std::strcpy(settings.sessionName, name);
    std::strcpy(settings.hostName, "Host");
    settings.appData = data.data();
    settings.appDataSize = uint32_t(data.size());
    return host.HostSession(&settings);
}

TEST_F(NetMenusTest, ServerSelectRowsAfterAFailedJoinNameTheSessionsFoundAgain) {
    // A failed join empties the program's list of sessions found; the next search fills it again.
    struct Case {
        const char* what;
        bool firstStays;  // else it goes and another session is hosted in its place
        platform::net::JoinResult refused;
        int32_t foundPlayers;  // as the session answers the search
        const char* name;      // row 0 then
        const char* players;
    };
    using platform::net::JoinResult;
    const Case cases[] = {
        {"the same session, full now: the row it was listed with", true, JoinResult::Full, 2, "Alpha", "1 / 2"},
        {"another session where it stood: that session's row", false, JoinResult::NoAnswer, 1, "Bravo", "1 / 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::net::MemoryHub hub;
        const auto endpoints = [&hub] { return hub.CreateEndpoint(); };
        auto first = std::make_unique<CNetGame>(endpoints);
        CNetGame joiner(endpoints), filler(endpoints), second(endpoints);
        // The menus go before the network game they hold.
        struct MenusGoFirst {
            std::unique_ptr<CMenuFrontEnd>& menus;
            std::vector<CNetGame*>& networks;
            ~MenusGoFirst() {
                menus.reset();
                networks.clear();
            }
        } menusGoFirst{menus_, networks_};
        networks_ = {&joiner, first.get(), &filler, &second};
        ASSERT_TRUE(HostVersus(*first, "Alpha"));
        ime_.Initialize(nullptr, 0, 512);
        menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, &ime_, &joiner, ".");
        menus_->Start(CMenuFrontEnd::kTitle, 0);
        menus_->ChangeScreen(CMenuFrontEnd::kMultiTop);
        menus_->ChangeScreen(CMenuFrontEnd::kServerSelect);
        Reach(CMenuFrontEnd::kServerSelect);
        auto* screen = Current<CServerSelectScreen>();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->GetList().GetCount(), 1);
        if (c.firstStays) {
            filler.OpenSession();
            filler.SetRole(kNetRoleClient);
            filler.EnumSessions(nullptr);
            Frames(1);
            ASSERT_TRUE(filler.JoinSession(0, "Filler"));
        } else {
            networks_ = {&joiner, &second};
            first.reset();
        }
        Click(552 + 50, 86 + 14);  // 参加
        ASSERT_EQ(menus_->GetScreenId(), CMenuFrontEnd::kServerSelect);
        ASSERT_EQ(joiner.GetSessionList()->size(), 0u);
        EXPECT_EQ(joiner.GetClient()->GetEngineClient()->GetLastJoinResult(), c.refused);
        if (!c.firstStays) { ASSERT_TRUE(HostVersus(second, "Bravo")); }
        Click(194 + 50, 86 + 14);  // 更新
        Frames(1);
        ASSERT_EQ(joiner.GetSessionList()->size(), 1u);
        EXPECT_EQ(joiner.GetSessionList()->front()->currentPlayers, c.foundPlayers);
        ASSERT_EQ(screen->GetList().GetCount(), 1);
        EXPECT_EQ(screen->GetRowTexts(0).at(0), std::string(SJIS("　　　　")) + c.name);
        EXPECT_EQ(screen->GetRowTexts(0).at(1), c.players);
    }
}

TEST_F(NetMenusTest, LobbySlotsReadinessStartAndChat) {
    Start(CMenuFrontEnd::kServerCreate);
    Click(552 + 50, 86 + 14);
    Reach(CMenuFrontEnd::kLobby);
    auto* lobby = Current<CLobbyScreen>();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetReadyButton().GetState(), CSpriteButton::kAlternate) << "not seated";
    EXPECT_EQ(lobby->GetStartButton().GetState(), CSpriteButton::kAlternate);

    // Take Fox 1; clicking another slot while seated is refused; then ready.
    Click(100, 130 + 20);
    EXPECT_EQ(menus_->GetRoster().GetLocalSquad(), 0);
    Click(100, 130 + 50 + 20);
    EXPECT_EQ(menus_->GetRoster().GetSlotPlayerId(0, 1), nullptr);
    Frames(1);
    EXPECT_EQ(lobby->GetReadyButton().GetState(), CSpriteButton::kNormal);
    // Bob comes in and sits in Hound 1, not ready: the host cannot start.
    menus_->OnPlayerEnter(&net_.other);
    menus_->OnJoinSquad(&net_.other, 1, 0);
    Click(288 + 60, 86 + 14);
    EXPECT_TRUE(lobby->IsReady());
    EXPECT_EQ(lobby->GetSlotButton(0).GetState(), CSpriteButton::kAlternate) << "ready players keep their slot";
    Frames(1);
    EXPECT_EQ(lobby->GetStartButton().GetState(), CSpriteButton::kAlternate);
    menus_->OnReady(&net_.other, 1);
    Frames(1);
    EXPECT_EQ(lobby->GetStartButton().GetState(), CSpriteButton::kNormal);
    menus_->OnReady(&net_.other, 0);
    Frames(1);
    EXPECT_EQ(lobby->GetStartButton().GetState(), CSpriteButton::kAlternate) << "grey again";
    menus_->OnReady(&net_.other, 1);
    Frames(1);

    // Chat: a typed line goes out and comes back; a long line wraps.
    Type("hello");
    Frames(1);
    ASSERT_EQ(net_.chats.size(), 1u);
    EXPECT_EQ(net_.chats[0], "hello");
    ChatEntry bob{net_.other.id, const_cast<char*>(SJIS("長い文章がメッセージログの幅を超えると、次の行に続けて表示されます。二バイト文字は途中で切れません。")), nullptr};
    menus_->OnChat(&bob);
    CListBox& log = lobby->GetLog();
    std::vector<std::string> lines;
    for (int32_t i = 0; i < log.GetCount(); ++i) {
        char text[CLobbyScreen::kLineBytes];
        log.GetItemText(i, text, sizeof text);
        lines.push_back(platform::Cp932ToUtf8(text));
    }
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("＜＜ Aliceさんが入室しました。 ＞＞"));
    EXPECT_TRUE(has("Alice:"));
    EXPECT_TRUE(has("　hello"));
    const auto bobAt = std::find(lines.begin(), lines.end(), "Bob:");
    ASSERT_NE(bobAt, lines.end());
    ASSERT_GE(lines.end() - bobAt, 3) << "the long line wraps";
    for (auto line = bobAt + 1; line != lines.end(); ++line) EXPECT_EQ(line->rfind("　", 0), 0u) << *line;
    SaveMenuShot(*menus_, *render_->context, temp_.Path(), "lobby.bmp");

    // Start: the loading band at fade-out step 15, then the network battle.
    Click(416 + 60, 86 + 14);
    EXPECT_EQ(net_.starts, 1);
    Frames(14);
    EXPECT_FALSE(menus_->IsLoadingBandShown());
    Frames(1);
    EXPECT_TRUE(menus_->IsLoadingBandShown());
}

TEST_F(NetMenusTest, AClosedServerShowsTheErrorBoxAndOkLeavesForServerSelect) {
    CLobbyScreen* lobby = JoinedLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetStartButton().GetState(), CSpriteButton::kHidden) << "a joined player has no start";
    menus_->OnServerClosed();
    EXPECT_EQ(lobby->GetErrorBoxState(), CLobbyScreen::kBoxOpening);
    Frames(11);
    ASSERT_EQ(lobby->GetErrorBoxState(), CLobbyScreen::kBoxOpen);
    Click(100, 130 + 20);
    EXPECT_EQ(menus_->GetRoster().GetLocalSquad(), -1) << "only OK takes input";
    Click(238 + 264 + 25, 247 + 86 + 8);
    EXPECT_EQ(lobby->GetErrorBoxState(), CLobbyScreen::kBoxClosing);
    Reach(CMenuFrontEnd::kServerSelect);
}

// Every row of the lobby's message log, in order.
std::vector<std::string> LogRows(CListBox& log) {
    std::vector<std::string> rows;
    char text[CLobbyScreen::kLineBytes];
    for (int32_t i = 0; i < log.GetCount(); ++i) rows.push_back(log.GetItemText(i, text, sizeof text) ? text : "?");
    return rows;
}

TEST_F(NetMenusTest, EveryChatLineSurvivesATripToTheBriefing) {
    // Lines of chat, then the briefing and back: the lobby replays the front end's log, and
    // shows every row it showed before, the newest in view.
    const struct {
        const char* name;
        int32_t lines;
        size_t length;  // of each line's text
        int32_t rows;   // the two entry notices and the lines' rows
    } cases[] = {
        {"600 short lines", 600, 8, 2 + 600 * 2},
        {"1,001 two-row lines", 1001, 8, 2 + 1001 * 2},
        {"1,200 short lines", 1200, 8, 2 + 1200 * 2},
        {"1,200 lines wrapped onto two rows each", 1200, 100, 2 + 1200 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLobbyScreen* lobby = JoinedLobby();
        ASSERT_NE(lobby, nullptr);
        menus_->OnPlayerEnter(&net_.other);
        for (int32_t i = 0; i < c.lines; ++i) {
            std::string text = std::to_string(i);
            text.resize(std::max(c.length, text.size()), 'w');
            ChatEntry line{net_.other.id, text.data(), nullptr};
            menus_->OnChat(&line);
        }
        Frames(1);
        const std::vector<std::string> before = LogRows(lobby->GetLog());
        ASSERT_EQ(int32_t(before.size()), c.rows);
        EXPECT_EQ(platform::Cp932ToUtf8(before.front().c_str()), "＜＜ Aliceさんが入室しました。 ＞＞");

        menus_->ChangeScreen(CMenuFrontEnd::kBriefingNet);
        Reach(CMenuFrontEnd::kBriefingNet);
        Click(671 + 50, 86 + 14);
        Reach(CMenuFrontEnd::kLobby);
        lobby = Current<CLobbyScreen>();
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(LogRows(lobby->GetLog()), before);
        EXPECT_EQ(lobby->GetLog().GetTopIndex(), c.rows - 23) << "the newest row is in view";
    }
}

TEST_F(NetMenusTest, AChatFloodPastTheLogsBytesDropsTheOldestRows) {
    // Rows of a flood far past any session: the oldest go, whole rows at a time, and the log
    // holds no more than its bytes; the newest stays in view.
    CLobbyScreen* lobby = JoinedLobby();
    ASSERT_NE(lobby, nullptr);
    SessionPlayer flooder = Player(3, std::string(127, 'F').c_str());
    menus_->OnPlayerEnter(&flooder);
    CListBox& log = lobby->GetLog();
    const std::string oldest = LogRows(log).front();
    const int32_t most = int32_t(CLobbyScreen::kLogBytes / 64);  // rows cost more than 64 bytes
    int32_t lines = 0;
    char text[CLobbyScreen::kLineBytes];
    while (lines < most && log.GetItemText(0, text, sizeof text) && oldest == text) {
        lobby->AddChatLine(&flooder, "");
        ++lines;
    }
    ASSERT_LT(lines, most) << "the oldest row went";
    for (int32_t i = 0; i < 100; ++i) lobby->AddChatLine(&flooder, "");
    lines += 100;
    size_t held = 0;
    for (int32_t i = 0; i < log.GetCount(); ++i) held += log.GetItemBytes(i);
    EXPECT_LE(held, CLobbyScreen::kLogBytes);
    EXPECT_GT(held, CLobbyScreen::kLogBytes - 1024) << "only what did not fit went";
    EXPECT_LT(log.GetCount(), lines * 2);
    ASSERT_TRUE(log.GetItemText(log.GetCount() - 1, text, sizeof text));
    EXPECT_EQ(platform::Cp932ToUtf8(text), "　");
    EXPECT_EQ(log.GetTopIndex(), log.GetCount() - 23) << "the newest row is in view";
}

TEST_F(NetMenusTest, TheLobbyLogHoldsEveryRowOfTheFrontEndsFullestChatLog) {
    // The front end keeps its chat log to a number of bytes; a line of it costs the lobby two
    // rows (the sender's name and the text). At its fullest (the shortest lines a player sends,
    // from a sender with the longest name) every line of the log must still replay into the
    // lobby, so the log's rows may take at least that many bytes.
    CLobbyScreen* lobby = JoinedLobby();
    ASSERT_NE(lobby, nullptr);
    SessionPlayer talker = Player(3, std::string(127, 'T').c_str());
    menus_->OnPlayerEnter(&talker);
    CListBox& log = lobby->GetLog();
    const struct {
        const char* name;
        const char* text;
    } lines[] = {{"one character", "x"}, {"a full-width character", SJIS("あ")}, {"a short word", "ok"}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        const int32_t before = log.GetCount();
        lobby->AddChatLine(&talker, line.text);
        ASSERT_EQ(log.GetCount(), before + 2);
        const size_t rowBytes = log.GetItemBytes(before) + log.GetItemBytes(before + 1);
        const size_t logLines =
            CLobbyRoster::kChatLogBytes / CLobbyRoster::ChatLineBytes(ChatLogLine{int32_t(talker.id), line.text});
        EXPECT_LE(logLines * rowBytes, CLobbyScreen::kLogBytes)
            << logLines << " lines of " << rowBytes << " bytes of rows each";
    }
}

TEST(LobbyChatText, BodiesAreCutAndWrappedBetweenCharacters) {
    // Every character 10 pixels wide, a line 45: four characters and the start of the next.
    const auto measure = [](const std::string& text) {
        int32_t width = 0;
        for (size_t i = 0; i < text.size(); i += platform::IsSjisLeadByte(uint8_t(text[i])) ? 2 : 1) width += 10;
        return width;
    };
    struct Case {
        const char* body;
        std::vector<const char*> lines;
    };
    for (const Case& c : {Case{"abcd", {"abcd"}}, Case{"abcde", {"abcd", "　e"}},
                          Case{"あいうえおかきく", {"あいうえ", "　おかき", "　く"}}, Case{"", {""}}}) {
        const std::string body = platform::Utf8ToCp932(c.body);
        const auto lines = CLobbyScreen::WrapLines(body, 45, measure);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.body;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(platform::Cp932ToUtf8(lines[i]), c.lines[i]) << c.body;
    }
    // A lone lead byte at the end is a character of its own, never joined with what follows.
    EXPECT_EQ(CLobbyScreen::WrapLines(std::string("ab\x82"), 45, measure).size(), 1u);
    // A 511-byte text fits its buffer with the indent, cut at a character boundary.
    const std::string longText = std::string(1, 'x') + std::string(255 * 2, '\x82');
    for (bool fromPlayer : {true, false}) {
        const std::string body = CLobbyScreen::ChatBody(fromPlayer, longText.c_str());
        EXPECT_LT(body.size(), CLobbyScreen::kLineBytes);
        EXPECT_EQ(platform::CutAtCharBoundary(body, body.size()).size(), body.size());
    }
    EXPECT_EQ(platform::Cp932ToUtf8(CLobbyScreen::ChatBody(false, SJIS("通知"))), "＜＜ 通知 ＞＞");
}

}  // namespace
