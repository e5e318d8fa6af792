// Two machines' menus on the in-memory network, each with its own network game manager:
// one hosts from the server creation screen, the other finds the session on the server
// select screen (its counts and mission name listed) and joins; both reach the lobby, take
// slots, chat, get ready, and the host's start brings both to the network battle; a host
// leaving shows the closed-server box on the client, whose OK returns it to server select.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ImeEdit.h"
#include "game/menus/LobbyScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/ServerSelectScreen.h"
#include "game/net/NetGame.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayClient.h"
#include "platform/encoding/Encoding.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

// One player's side of the session: its own text input, network game and menus. Only the hub, the
// drawing context and the sound are shared between the two machines.
struct Machine {
    Machine(platform::net::MemoryHub& hub, CY3DVisualContext* visual, CY3DSoundContext* sound)
        : net([&hub] { return hub.CreateEndpoint(); }) {
        ime.Initialize(nullptr, 0, 512);
        menus = std::make_unique<CMenuFrontEnd>(visual, sound, nullptr, &ime, &net, ".");
        menus->Start(CMenuFrontEnd::kTitle, 0);
    }
    // The front end holds plain pointers to ime and net, so it must be destroyed before them. The
    // order of the fields below ends the same way, menus being declared after both.
    ~Machine() { menus.reset(); }
    int32_t Screen() const { return menus->GetScreenId(); }
    // A screen's id can already be the current one while the screen is not yet active, so both are
    // checked before a test clicks on it.
    bool ActiveOn(int32_t screen) const {
        return menus->GetScreenId() == screen && menus->GetScreen() &&
               menus->GetScreen()->GetState() == CMenuScreen::kActive;
    }
    CImeEdit ime;
    CNetGame net;
    std::unique_ptr<CMenuFrontEnd> menus;
    MouseBlock mouse{};
};

class NetLobbyHubTest : public FrontEndFixture {
protected:
    // When the base fixture skips or fails, the context and sound may not exist, so no machine is
    // built and both pointers stay null.
    void SetUp() override {
        FrontEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        host_ = std::make_unique<Machine>(hub_, render_->context.get(), sound_.get());
        client_ = std::make_unique<Machine>(hub_, render_->context.get(), sound_.get());
        host_->mouse = client_->mouse = Mouse(5, 595);
    }
    // The machines hold raw pointers to the base fixture's context and sound, so they go before
    // its teardown.
    void TearDown() override {
        client_.reset();
        host_.reset();
        FrontEndFixture::TearDown();
    }
    // One frame of both machines: the network, then each front end's screen.
    void Frame() {
        // The hub steps once, then the host runs ahead of the client. A request and its answer may
        // need several frames to cross, which is why the tests run a few after each action.
        hub_.Step();
        for (Machine* m : {host_.get(), client_.get()}) {
            m->net.Update(0);
            CMenuScreen* screen = m->menus->GetScreen();
            if (!screen) continue;
            screen->Update(&m->mouse);
            // A finished screen only names its successor; the change happens here. Without it
            // Until would wait out its limit on the old screen.
            if (screen->GetState() == CMenuScreen::kFinished) m->menus->ChangeScreen(screen->GetNextScreen());
            // A button change counts for one frame only, so further frames with the same block do
            // not repeat the press or release.
            m->mouse.changed[0] = 0;
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The condition is tested before each frame, so a machine already there costs none. Running
    // out of frames returns false instead of hanging the test.
    bool Until(Machine& m, int32_t screen, int limit = 200) {
        for (int i = 0; i < limit && !m.ActiveOn(screen); ++i) Frame();
        return m.ActiveOn(screen);
    }
    // Press and release take a frame each, and both machines run in them. The cursor then rests
    // where it clicked, with no button change pending.
    void Click(Machine& m, int32_t x, int32_t y) {
        m.mouse = Mouse(x, y, true, true);
        Frame();
        m.mouse = Mouse(x, y, false, true);
        Frame();
        m.mouse = Mouse(x, y);
    }
    // Character 13 is Enter, which ends the line. The one frame lets the writer's own screen take
    // it; reaching the other machine needs the caller to run more.
    void Say(Machine& m, const char* text) {
        m.ime.Insert(text);
        m.ime.OnChar(13);
        Frame();
    }
    // Gives no lines when the machine is not in the lobby, so a check with Has fails instead of
    // dereferencing null. Rows are turned from CP932 into UTF-8 to match the literals in this
    // file.
    static std::vector<std::string> LogLines(Machine& m) {
        std::vector<std::string> lines;
        auto* lobby = dynamic_cast<CLobbyScreen*>(m.menus->GetScreen());
        if (!lobby) return lines;
        for (int32_t i = 0; i < lobby->GetLog().GetCount(); ++i) {
            char text[CLobbyScreen::kLineBytes];
            lobby->GetLog().GetItemText(i, text, sizeof text);
            lines.push_back(platform::Cp932ToUtf8(text));
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Declared before the machines, whose endpoint makers keep a reference to it, so it is
    // destroyed after them.
    platform::net::MemoryHub hub_;
    std::unique_ptr<Machine> host_, client_;
};

TEST_F(NetLobbyHubTest, HostAndClientMeetInTheLobbyChatGetReadyAndStart) {
    // The multiplayer top links each front end to its own network game, so both must pass through
    // it before hosting or joining.
    for (Machine* m : {host_.get(), client_.get()}) {
        m->menus->ChangeScreen(CMenuFrontEnd::kMultiTop);
        ASSERT_EQ(m->net.GetMenuLink(), m->menus.get());
    }
    host_->menus->ChangeScreen(CMenuFrontEnd::kServerCreate);
    ASSERT_TRUE(Until(*host_, CMenuFrontEnd::kServerCreate));
    // The point (602, 100) hosts on this screen; on server select the same point joins the chosen
    // session.
    Click(*host_, 552 + 50, 86 + 14);
    ASSERT_TRUE(Until(*host_, CMenuFrontEnd::kLobby));
    EXPECT_EQ(host_->net.GetMode(), kNetRoleHostAndPlayer);

    client_->menus->ChangeScreen(CMenuFrontEnd::kServerSelect);
    ASSERT_TRUE(Until(*client_, CMenuFrontEnd::kServerSelect));
    Click(*client_, 194 + 50, 86 + 14);  // 更新
    Frames(3);
    auto* select = dynamic_cast<CServerSelectScreen*>(client_->menus->GetScreen());
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->GetList().GetCount(), 1);
    const HostListEntry* found = client_->net.GetSessionList()->at(0).get();
    const auto row = CServerSelectScreen::RowTexts(*found);
    // Only the host is in the session so far, out of two places.
    EXPECT_EQ(row[1], "1 / 2");
    EXPECT_EQ(platform::Cp932ToUtf8(row[3]), "対戦");
    EXPECT_EQ(platform::Cp932ToUtf8(row[4]), "対戦01 市街地戦");
    Click(*client_, 552 + 50, 86 + 14);  // 参加
    ASSERT_TRUE(Until(*client_, CMenuFrontEnd::kLobby));
    ASSERT_TRUE(Until(*host_, CMenuFrontEnd::kLobby));

    // Slots: the host takes Fox 1, the client Hound 1; both lobbies show both.
    Click(*host_, 100, 130 + 20);
    // Slots are 50 pixels apart and four to a squad: y = 130 + 4 * 50 + 20 = 350 falls in the
    // fifth row, the first slot of squad 1, while the host's 150 falls in the first slot of squad
    // 0.
    Click(*client_, 100, 130 + 4 * 50 + 20);
    Frames(5);
    for (Machine* m : {host_.get(), client_.get()}) {
        CLobbyRoster& roster = m->menus->GetRoster();
        ASSERT_NE(roster.GetSlotPlayerId(0, 0), nullptr);
        ASSERT_NE(roster.GetSlotPlayerId(1, 0), nullptr);
        EXPECT_STREQ(roster.GetSlotPlayerId(0, 0)->name, "New Player");
    }
    // These pointers serve until the start; they belong to the current lobby screens and must not
    // be used after a screen change.
    auto* hostLobby = dynamic_cast<CLobbyScreen*>(host_->menus->GetScreen());
    auto* clientLobby = dynamic_cast<CLobbyScreen*>(client_->menus->GetScreen());
    ASSERT_NE(hostLobby, nullptr);
    ASSERT_NE(clientLobby, nullptr);
    EXPECT_EQ(clientLobby->GetStartButton().GetState(), CSpriteButton::kHidden);

    // Chat: each line reaches both logs under its writer's name.
    Say(*client_, "hello from the client");
    Say(*host_, "welcome");
    Frames(5);
    for (Machine* m : {host_.get(), client_.get()}) {
        const auto lines = LogLines(*m);
        // The text has a row of its own below the sender's name, indented by one full-width space,
        // and Has compares whole rows.
        EXPECT_TRUE(Has(lines, "　hello from the client"));
        EXPECT_TRUE(Has(lines, "　welcome"));
        EXPECT_TRUE(Has(lines, "＜＜ New Playerさんが入室しました。 ＞＞"));
    }

    // Ready: the host's start turns usable only when both are ready.
    Click(*host_, 288 + 60, 86 + 14);
    Frames(3);
    // Grey: the host alone being ready is not enough.
    EXPECT_EQ(hostLobby->GetStartButton().GetState(), CSpriteButton::kAlternate);
    Click(*client_, 288 + 60, 86 + 14);
    Frames(3);
    EXPECT_EQ(hostLobby->GetStartButton().GetState(), CSpriteButton::kNormal);
    // Frame only updates and never draws, so the picture shows the client's menus as SaveMenuShot
    // draws them on the shared context.
    SaveMenuShot(*client_->menus, *render_->context, temp_.Path(), "lobby-two-players.bmp");

    Click(*host_, 416 + 60, 86 + 14);
    // Waits for the screen ids alone, 19 being the network battle, and not for the battle screens
    // to become active. Both must arrive within 60 frames.
    for (int i = 0; i < 60 && (host_->Screen() != 19 || client_->Screen() != 19); ++i) Frame();
    EXPECT_EQ(host_->Screen(), CMenuFrontEnd::kNetworkBattle);
    EXPECT_EQ(client_->Screen(), CMenuFrontEnd::kNetworkBattle);
}

TEST_F(NetLobbyHubTest, TheHostLeavingShowsTheClosedServerBoxAndOkReturnsToServerSelect) {
    for (Machine* m : {host_.get(), client_.get()}) m->menus->ChangeScreen(CMenuFrontEnd::kMultiTop);
    host_->menus->ChangeScreen(CMenuFrontEnd::kServerCreate);
    // The client opens server select before any session exists, so it has to refresh by hand below
    // once the host is in its lobby.
    client_->menus->ChangeScreen(CMenuFrontEnd::kServerSelect);
    ASSERT_TRUE(Until(*host_, CMenuFrontEnd::kServerCreate));
    Click(*host_, 552 + 50, 86 + 14);
    ASSERT_TRUE(Until(*host_, CMenuFrontEnd::kLobby));
    Click(*client_, 194 + 50, 86 + 14);
    Frames(3);
    Click(*client_, 552 + 50, 86 + 14);
    ASSERT_TRUE(Until(*client_, CMenuFrontEnd::kLobby));
    Say(*client_, "before the close");
    Frames(3);
    // Proves the client's log held a line, so that the empty chat log checked at the end is a real
    // change.
    ASSERT_TRUE(Has(LogLines(*client_), "　before the close"));

    Click(*host_, 700, 100);  // 戻る: the host closes the session
    ASSERT_TRUE(Until(*host_, CMenuFrontEnd::kServerCreate));
    auto* lobby = dynamic_cast<CLobbyScreen*>(client_->menus->GetScreen());
    ASSERT_NE(lobby, nullptr);
    // The close has to cross the network and the box then opens over several frames. OK is clicked
    // only once it is fully open.
    for (int i = 0; i < 30 && lobby->GetErrorBoxState() != CLobbyScreen::kBoxOpen; ++i) Frame();
    ASSERT_EQ(lobby->GetErrorBoxState(), CLobbyScreen::kBoxOpen);
    Click(*client_, 238 + 264 + 25, 247 + 86 + 8);
    ASSERT_TRUE(Until(*client_, CMenuFrontEnd::kServerSelect));
    // Nothing in the roster still points at the closed session's players, and its chat is gone
    // (a later lobby would show its lines as notices).
    const CLobbyRoster& roster = client_->menus->GetRoster();
    EXPECT_TRUE(roster.GetChatLog().empty());
    EXPECT_EQ(roster.GetLocalPlayer(), nullptr);
    for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad)
        for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) EXPECT_EQ(roster.GetSlotPlayerId(squad, slot), nullptr);
}

}  // namespace
