// The menus on the sample Data: the title screen's fades, buttons and hover tracking, screen
// switching and its music rule, the numbers that end the menus, the game flow's battles and
// its return to the menus with their results, a picture of the title screen, and the network's reports
// reaching the lobby screen only while it is current.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/data/MissionList.h"
#include "game/menus/LobbyEvents.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/net/HostSettings.h"
#include "game/net/NetGame.h"
#include "game/net/SessionAppData.h"
#include "game/net/SessionPlayer.h"
#include "game/menus/TitleScreen.h"
#include "game/shell/Bgm.h"
#include "game/shell/PlayerData.h"
#include "game/program/GameFlow.h"
#include "platform/files/GamePath.h"
#include "platform/encoding/Encoding.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

// Drives the menus by hand: the helpers call a screen's Update directly, one call for each frame,
// so a test can count frames exactly and no screen change happens until the front end itself is
// updated.
class FrontEndTest : public FrontEndFixture {
protected:
    std::unique_ptr<CMenuFrontEnd> StartMenus() {
        auto menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus->Start(CMenuFrontEnd::kTitle, 0);
        return menus;
    }
    // Null when the current screen is not the title, so the tests assert the result before they
    // use it.
    static CTitleScreen* Title(const CMenuFrontEnd& menus) { return dynamic_cast<CTitleScreen*>(menus.GetScreen()); }
    // Screen updates with the cursor away from both buttons.
    static void Idle(CMenuScreen* screen, int frames) {
        const MouseBlock away = Mouse(700, 550);
        for (int i = 0; i < frames; ++i) screen->Update(&away);
    }
    // A click: press and release over (x, y).
    static void Click(CMenuScreen* screen, int32_t x, int32_t y) {
        // Two updates are needed, because the changed flag marks the frame in which the button
        // goes down or up. The release is the update that triggers a button.
        MouseBlock down = Mouse(x, y, true, true), up = Mouse(x, y, false, true);
        screen->Update(&down);
        screen->Update(&up);
    }
};

TEST_F(FrontEndTest, TitleFadesInForTwentyFramesThenAnswersItsButtons) {
    auto menus = StartMenus();
    CTitleScreen* title = Title(*menus);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(menus->GetScreenId(), 1);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeIn);
    Click(title, 40, 260);  // clicks during the fade-in do nothing
    // The click above already took two updates, so these make 19 and the fade-in must still be
    // running.
    Idle(title, 17);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeIn);
    Idle(title, 1);  // the 20th update after Load
    EXPECT_EQ(title->GetState(), CMenuScreen::kActive);

    struct Step {
        int32_t x, y, hovered;
    };
    // The steps go from one button to the other, then off both, where -1 means no button, and back
    // to the first. The click below therefore starts with button 0 already hovered.
    for (const Step& s : {Step{40, 260, 0}, Step{100, 320, 1}, Step{700, 550, -1}, Step{40, 260, 0}}) {
        const MouseBlock mouse = Mouse(s.x, s.y);
        title->Update(&mouse);
        EXPECT_EQ(title->GetHovered(), s.hovered) << s.x << "," << s.y;
    }
    Click(title, 40, 260);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(title->GetNextScreen(), 2);
    EXPECT_EQ(title->GetNextParam(), 0);
    // The release only starts the fade-out. Twenty further updates leave it running and the next
    // one finishes it.
    Idle(title, 20);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeOut);
    Idle(title, 1);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFinished);
}

TEST_F(FrontEndTest, ATitleButtonReleasedAsTheCursorArrivesLeadsOnWithoutAHover) {
    // The cursor comes onto a button in the very frame the mouse button is released over it:
    // a click, and nothing hovered before it, so no button is taken as hovered.
    const struct {
        const char* name;
        int32_t x, y, next;
    } cases[] = {{"start", 40, 260, 2}, {"network", 160, 390, CMenuFrontEnd::kMultiTop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own front end, since the click leaves the title fading out.
        auto menus = StartMenus();
        CTitleScreen* title = Title(*menus);
        ASSERT_NE(title, nullptr);
        // Exactly the length of the fade-in, with the cursor away from both buttons, so nothing is
        // hovered when the release arrives.
        Idle(title, 20);
        ASSERT_EQ(title->GetState(), CMenuScreen::kActive);
        EXPECT_EQ(title->GetHovered(), -1);
        // A release without a press before it: not held, but changed in this frame.
        const MouseBlock released = Mouse(c.x, c.y, false, true);
        title->Update(&released);
        EXPECT_EQ(title->GetState(), CMenuScreen::kFadeOut);
        EXPECT_EQ(title->GetNextScreen(), c.next);
        EXPECT_EQ(title->GetHovered(), -1);
    }
}

TEST_F(FrontEndTest, ScreensNotBuiltYetLeaveThePlayerOnTheTitleWithItsMusic) {
    auto menus = StartMenus();
    // Kept as a pointer to compare with later: the same object must still be current, so a restart
    // with a new track of the same index would fail the test.
    CBgm* music = menus->GetCurrentBgm();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetIndex(), 0);
    EXPECT_TRUE(music->IsPlaying());
    CMenuScreen* first = menus->GetScreen();
    // Nineteen idle updates and the press of the click make twenty, which ends the fade-in. The
    // release then comes as the 21st update, on an active title, and counts as a click.
    Idle(first, 19);
    Click(first, 40, 260);
    // A title fade-out finishes on its 21st update, so the change of screen has to come within
    // that same front end update and not one later.
    for (int i = 0; i < 21; ++i) menus->Update();  // the fade-out, then the change
    EXPECT_EQ(menus->GetScreenId(), CMenuFrontEnd::kSingleTop) << "start leads to the single-play top";
    EXPECT_EQ(menus->GetScreen()->GetState(), CMenuScreen::kFadeIn);
    EXPECT_EQ(menus->GetCurrentBgm(), music) << "the playing menu track is kept";
    // Goes through the numbers that have no screen of their own. Each must fall back to the title,
    // with the id reading 1 and not the number asked for, and without touching the music. Number 7
    // is left out because it leaves no screen at all, as the next test shows.
    for (int32_t screen = 0; screen <= CMenuFrontEnd::kLastScreen; ++screen) {
        if (screen == 7 || screen == 19 || menus->HasScreen(screen)) continue;
        menus->ChangeScreen(screen);
        EXPECT_EQ(menus->GetScreenId(), 1) << screen;
        ASSERT_NE(Title(*menus), nullptr);
        EXPECT_EQ(menus->GetCurrentBgm(), music) << screen;
    }
}

TEST_F(FrontEndTest, BattleAndUnknownNumbersLeaveNoScreen) {
    auto menus = StartMenus();
    // Unlike the numbers that fall back to the title, this one is kept as the screen id while the
    // screen itself is null. Code that calls GetScreen must therefore be ready for null.
    menus->ChangeScreen(21);
    EXPECT_EQ(menus->GetScreen(), nullptr);
    EXPECT_EQ(menus->GetScreenId(), 21);
    menus->ChangeScreen(7);
    EXPECT_EQ(menus->GetScreen(), nullptr);
    EXPECT_EQ(menus->GetScreenId(), 7);
    EXPECT_TRUE(std::filesystem::exists(temp_.Path() / "Config.dat"));
    // The first character of the slot's file name is dropped so that the rest can be joined to the
    // temporary folder.
    EXPECT_TRUE(std::filesystem::exists(temp_.Path() / CPlayerData::SlotFileName(2).substr(1)));
}

// Before a battle the menus save the player data its scene reads: the local player's to slot 2,
// and for a network battle the second set to slot 3.
TEST_F(FrontEndTest, BattleScreensSaveThePlayerDataTheBattleReads) {
    for (int32_t screen : {CMenuFrontEnd::kSingleBattle, CMenuFrontEnd::kNetworkBattle}) {
        SCOPED_TRACE(screen);
        // Both passes share one program folder, so files from the pass before are removed first.
        // Otherwise a slot 3 file could be an old one and the check that it was not written would
        // mean nothing. Removing a file that does not exist is no error.
        for (const char* file : {"SaveData_A.dat", "SaveData_B.dat"}) std::filesystem::remove(temp_.Path() / file);
        auto menus = StartMenus();
        // Two different values, so that a swap of the two players' data would show: 11 belongs in
        // slot 2 and 22 in slot 3.
        menus->GetPlayerData(0)->GetProgress()->playTime = 11;
        menus->GetPlayerData(1)->GetProgress()->playTime = 22;
        menus->ChangeScreen(screen);
        for (int32_t slot : {2, 3}) {
            CPlayerData saved(".");
            // Slot 2 is written for both kinds of battle, slot 3 only for the network battle. For
            // a single battle, loading slot 3 must fail.
            const bool written = slot == 2 || screen == CMenuFrontEnd::kNetworkBattle;
            EXPECT_EQ(saved.Load(slot), written) << slot;
            if (written) { EXPECT_EQ(saved.GetProgress()->playTime, slot == 2 ? 11 : 22) << slot; }
        }
    }
}

TEST_F(FrontEndTest, MenusAfterABattleReadThePlayerFromTheBattleSlot) {
    {
        // Saved before any front end exists, as the battle would leave it; the play time 1234
        // marks data that came from slot 2.
        CPlayerData saved(".");
        saved.GetProgress()->playTime = 1234;
        ASSERT_TRUE(saved.Save(2));
    }
    // Starting on the title means a new player, whose play time is 0. Starting on 2 or 8 is a
    // return from a battle, so slot 2 is read and 1234 appears.
    for (int32_t screen : {1, 2, 8}) {
        CMenuFrontEnd menus(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus.Start(screen, 0);
        EXPECT_EQ(menus.GetPlayerData(0)->GetProgress()->playTime, screen == 1 ? 0 : 1234) << screen;
    }
}

// Menus that note every screen asked for (the screens not built yet fall back to the title).
class NotingFrontEnd : public CMenuFrontEnd {
public:
    // The list belongs to the caller and has to outlive these menus, which only keep the pointer.
    NotingFrontEnd(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* net, std::vector<int32_t>* asked)
        : CMenuFrontEnd(visual, sound, nullptr, nullptr, net, "."), m_asked(asked) {}

protected:
    // Noted before the base class builds anything, so the list holds the number asked for even
    // where the title is built in its place.
    std::unique_ptr<CMenuScreen> CreateScreen(int32_t screen) override {
        m_asked->push_back(screen);
        return CMenuFrontEnd::CreateScreen(screen);
    }

private:
    std::vector<int32_t>* m_asked;
};

// A flow on such menus that does not sleep after a network battle.
class QuickFlow : public CGameFlow {
public:
    // The contexts and the network are kept here as well as passed to Initialize, because
    // CreateFrontEnd takes no arguments and needs them for each front end it makes.
    QuickFlow(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* net)
        : m_visual(visual), m_sound(sound), m_net(net) {}
    // Counts the calls that would otherwise sleep, so a test can check that the wait was asked
    // for.
    int waits = 0;
    // Shared by all front ends this flow creates. Tests clear it just before the update that
    // should bring the menus back, so that its first entry is the screen the flow chose for the
    // return.
    std::vector<int32_t> asked;

protected:
    std::unique_ptr<CMenuFrontEnd> CreateFrontEnd() override {
        return std::make_unique<NotingFrontEnd>(m_visual, m_sound, m_net, &asked);
    }
    // Replaces the pause with a count, which keeps the tests fast.
    void WaitAfterNetworkBattle() override { ++waits; }

private:
    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    CNetGame* m_net;
};

// Seats the local player in the lobby of the flow's front end, whose session it sets, and asks
// for the network battle; the flow then starts it.
void StartNetworkBattle(CGameFlow& flow, CNetGame& net, SessionPlayer& player, int32_t squad, int32_t slot,
                        const SessionSettings& session) {
    // The player is made the local one before taking the seat. The flow keeps the pointer to the
    // player in its copy of the lobby, so the caller's object must live as long as the battle. The
    // last update replaces the menus with the battle, so the menus pointer must not be used after
    // it.
    CMenuFrontEnd* menus = flow.GetFrontEnd();
    menus->GetRoster().SetLocalPlayer(&player);
    menus->OnJoinSquad(&player, squad, slot);
    net.AttachMenu(menus);
    menus->SetSessionSettings(session);
    menus->ChangeScreen(CMenuFrontEnd::kNetworkBattle);
    flow.Update();
}

TEST_F(FrontEndTest, FlowRunsABattleAndReturnsToTheSinglePlayTopWhenThePlayerWithdrawsEarly) {
    QuickFlow flow(render_->context.get(), sound_.get(), nullptr);
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr));
    // Only asks for the battle. The flow notices at its next update, deletes the menus and builds
    // the scene.
    flow.GetFrontEnd()->ChangeScreen(CMenuFrontEnd::kSingleBattle);
    flow.Update();
    EXPECT_EQ(flow.GetFrontEnd(), nullptr);
    ASSERT_NE(flow.GetBattleScene(), nullptr);
    ASSERT_NE(flow.GetBattleScene()->GetWorld(), nullptr);
    // The update that built the battle did not advance it, so 61 more updates give frame 61. The
    // result further down counts them as one elapsed second.
    for (int i = 0; i < 61; ++i) flow.Update();
    EXPECT_TRUE(flow.Render());
    EXPECT_EQ(flow.GetBattleScene()->GetWorld()->GetFrame(), 61u);
    // Only a request: the scene is still there until the next update of the flow, which deletes it
    // and creates the menus.
    flow.GetBattleScene()->RequestWithdraw();
    flow.asked.clear();
    flow.Update();
    EXPECT_EQ(flow.GetBattleScene(), nullptr);
    ASSERT_NE(flow.GetFrontEnd(), nullptr);
    // Withdrawn before the primary objectives were achieved: the single-play top menu, with
    // the battle's second.
    EXPECT_EQ(flow.asked.front(), CMenuFrontEnd::kSingleTop);
    // Asserted before the first entry is read, since indexing an empty list is undefined.
    ASSERT_FALSE(flow.GetFrontEnd()->GetResult().primary.empty());
    EXPECT_EQ(flow.GetFrontEnd()->GetResult().primary[0].achieved, 0);
    EXPECT_TRUE(flow.GetFrontEnd()->GetResult().complete);
    EXPECT_EQ(flow.GetFrontEnd()->GetResult().elapsedSeconds, 1);
    // Release must also drop the menus that were created after the battle, not only those from
    // Initialize.
    flow.Release();
    EXPECT_EQ(flow.GetFrontEnd(), nullptr);
}

TEST_F(FrontEndTest, ABattleThatCannotBeBuiltReturnsToTheSinglePlayTopAtOnce) {
    QuickFlow flow(render_->context.get(), sound_.get(), nullptr);
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr));
    // Removed only after the menus have been set up, so that it is the battle that fails to build
    // and not the front end.
    ASSERT_TRUE(std::filesystem::remove(temp_.Path() / "Data" / "Mission" / "ミッションリスト.dat"));
    flow.GetFrontEnd()->ChangeScreen(CMenuFrontEnd::kSingleBattle);
    flow.Update();
    // A failed build still leaves a scene, but one already marked as withdrawn. The flow therefore
    // returns by its normal path, one update later.
    ASSERT_NE(flow.GetBattleScene(), nullptr);
    EXPECT_TRUE(flow.GetBattleScene()->IsWithdrawn());
    flow.asked.clear();
    flow.Update();
    ASSERT_NE(flow.GetFrontEnd(), nullptr);
    EXPECT_EQ(flow.asked.front(), CMenuFrontEnd::kSingleTop);
    // Tells this return from an early withdrawal, where the result is complete although no
    // objective was achieved.
    EXPECT_FALSE(flow.GetFrontEnd()->GetResult().complete);
}

// Pixel (x, y) of a 24-bit bitmap as 0xRRGGBB.
uint32_t Pixel(const std::string& bmp, uint32_t x, uint32_t y) {
    // Reads four bytes, lowest first. Each goes through uint8_t because char may be signed, and a
    // byte such as 0xC0 would then spread its sign over the upper bits.
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    // The BMP header's pixel offset, width and height. The row arithmetic below expects a positive
    // height, meaning rows stored from the bottom up.
    const uint32_t offset = u32(10), width = u32(18), height = u32(22);
    // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is stored in
    // 16, while 800 takes 2400 and needs no padding.
    const size_t row = (width * 3 + 3) & ~size_t(3);
    // The bottom row comes first in the file, so y is turned round: in a picture 600 high, y = 0
    // is stored row 599.
    const size_t at = offset + (height - 1 - y) * row + x * 3;
    // The file stores blue, green, red; they are put together here as red, green, blue.
    return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

// Compares the three channels one by one and allows each to differ by up to 6, so small rounding
// differences in drawing pass. Against 0x2A a value of 0x30 passes and 0x31 fails. Comparing the
// whole numbers would not do, as a small step in red would count as a huge one.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    }
    return true;
}

// The frames of the game loop up to the title's full brightness, then the picture of the last
// presented frame, which the game's full-screen context keeps. The picture is left in the build
// folder as title-screen.bmp.
TEST_F(FrontEndTest, TitlePictureShowsTheScreenAndItsButtons) {
    CGameFlow flow;
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr));
    // One update more than the fade has frames, with a render after each update so that the last
    // presented frame shows the active title.
    for (int frame = 0; frame < CTitleScreen::kFadeFrames + 1; ++frame) {
        flow.Update();
        flow.Render();
    }
    ASSERT_EQ(flow.GetFrontEnd()->GetScreen()->GetState(), CMenuScreen::kActive);
    CY3DVisualContext& context = *render_->context;
    ASSERT_TRUE(context.CreateCaptureSurface());
    ASSERT_TRUE(context.SaveScreenShot("title.bmp"));
    const std::string bmp = CTempFolder::Read(temp_.Path() / "title.bmp");
    // A header of 54 bytes and 1,440,000 bytes of pixels. Checked first, because Pixel indexes the
    // string without testing its bounds.
    ASSERT_GE(bmp.size(), 54u + 800u * 600u * 3u);
    struct Spot {
        uint32_t x, y, colour;
        const char* what;
    };
    const Spot spots[] = {
        {100, 250, 0x2A4A7A, "start button"}, {40, 266, 0x60C060, "start marker"},
        {150, 315, 0x2A4A7A, "exit button"},  {104, 330, 0xC06060, "exit marker"},
        {560, 280, 0x181C20, "machine"},      {500, 81, 0xC0D0E0, "sky line"},
    };
    for (const Spot& s : spots) EXPECT_TRUE(Near(Pixel(bmp, s.x, s.y), s.colour)) << s.what << " " << std::hex << Pixel(bmp, s.x, s.y);
    // Only the blue channel, the lowest byte, is compared.
    EXPECT_GT(Pixel(bmp, 400, 300) & 0xFF, Pixel(bmp, 400, 590) & 0xFF) << "sky above dark ground";
    // With an error code the copy does not throw, and the code is not checked: the picture is for
    // looking at, and failing to store it must not fail the test.
    std::error_code ec;
    std::filesystem::copy_file(temp_.Path() / "title.bmp", std::filesystem::path(GM_PICTURE_DIR) / "title-screen.bmp",
                               std::filesystem::copy_options::overwrite_existing, ec);
}

// A lobby screen that records what the front end tells it.
class FakeLobbyScreen : public CMenuScreen, public CLobbyEvents {
public:
    // The list is the front end's, not the screen's, so the recorded calls can be read without
    // reaching for the screen.
    explicit FakeLobbyScreen(CMenuFrontEnd* owner, std::vector<std::string>* calls) : CMenuScreen(owner), m_calls(calls) {}
    bool Load() override { return true; }
    void Release() override {}
    bool Draw() override { return true; }
    // Records only whether there was a sender: a null sender marks a line from the system, such as
    // a player entering.
    void AddChatLine(const SessionPlayer* sender, const char*) override { Note(sender ? "player line" : "system line"); }
    void RefreshSlots() override { Note("slots"); }
    void RequestRefresh() override { Note("refresh"); }
    void SetReady(bool) override { Note("ready"); }
    void OnMissionStart() override { Note("start"); }
    void OnServerClosed() override { Note("closed"); }

protected:
    bool FadeIn() override { return true; }
    bool Active(const MouseBlock*) override { return true; }
    bool FadeOut() override { return true; }

private:
    void Note(const char* call) { m_calls->push_back(call); }
    std::vector<std::string>* m_calls;
};

// Real menus in which only the lobby is replaced by the recording screen; other numbers go to the
// base class, so the title in the test is the real one.
class LobbyFrontEnd : public CMenuFrontEnd {
public:
    using CMenuFrontEnd::CMenuFrontEnd;
    std::vector<std::string> calls;

protected:
    std::unique_ptr<CMenuScreen> CreateScreen(int32_t screen) override {
        if (screen == kLobby) return std::make_unique<FakeLobbyScreen>(this, &calls);
        return CMenuFrontEnd::CreateScreen(screen);
    }
};

TEST_F(FrontEndTest, NetworkReportsReachTheMenusAtTheirUpdateAndTheLobbyOnlyWhenCurrent) {
    // A host (whose own menus are a front end that never starts) and this machine's client,
    // on the in-memory network.
    platform::net::MemoryHub hub;
    // Both games get their endpoints from the same hub, which is how they find each other. The
    // lambda refers to the hub, so the hub is declared first and outlives both games.
    const auto endpoints = [&hub] { return hub.CreateEndpoint(); };
    CNetGame host(endpoints), net(endpoints);
    CMenuFrontEnd hostMenus(render_->context.get(), sound_.get(), nullptr, nullptr, &host, ".");
    host.OpenSession();
    host.AttachMenu(&hostMenus);
    host.SetRole(kNetRoleHostAndPlayer);
    HostSettings settings;
    std::strcpy(settings.hostName, "Ann");
    SessionAppData data;
    data.mode = 2;
    // The settings only point into this vector, so it has to stay alive until HostSession has
    // returned.
    const std::vector<uint8_t> appData = EncodeSessionAppData(data);
    settings.appData = appData.data();
    settings.appDataSize = static_cast<uint32_t>(appData.size());
    ASSERT_TRUE(host.HostSession(&settings));
    {
        // Lives in an inner block so that it is destroyed before net. The check after the block
        // can then see that the link was cleared.
        LobbyFrontEnd menus(render_->context.get(), sound_.get(), nullptr, nullptr, &net, ".");
        menus.Start(CMenuFrontEnd::kTitle, 0);
        net.OpenSession();
        net.AttachMenu(&menus);
        net.SetRole(kNetRoleClient);
        net.EnumSessions(nullptr);
        // The search only sends a question; the list of sessions is filled when the network is
        // updated.
        net.Update(0);
        ASSERT_EQ(net.GetSessionList()->size(), 1u);
        ASSERT_TRUE(net.JoinSession(0, "Bea"));
        // The host handles the join here, and the flush delivers what was sent. The reports then
        // wait, and the log stays empty until the front end's own update takes them.
        host.Update(0);
        hub.Flush();
        EXPECT_TRUE(menus.GetRoster().GetChatLog().empty()) << "nothing before the front end's update";
        menus.Update();
        ASSERT_EQ(menus.GetRoster().GetChatLog().size(), 2u);
        // The log holds CP932 text, so the UTF-8 literal is converted before comparing.
        EXPECT_EQ(menus.GetRoster().GetChatLog()[0].text, platform::Utf8ToCp932("Annさんが入室しました。"));
        EXPECT_TRUE(menus.calls.empty()) << "the title is current, not the lobby";

        // From here on the lobby is current. The list of calls was still empty just before, so
        // what it holds after the next update comes from the reports below alone.
        menus.ChangeScreen(CMenuFrontEnd::kLobby);
        ASSERT_EQ(menus.GetScreenId(), CMenuFrontEnd::kLobby);
        // Squad 0, slot 1: the same pair is looked up in the roster at the end, to show that the
        // seat arrived along with the calls.
        host.JoinSquad(0, 1);
        host.StartMission();
        hub.Flush();
        menus.Update();
        // The join (its line and a refresh), then the start: nothing more.
        EXPECT_EQ(menus.calls, (std::vector<std::string>{"system line", "refresh", "start"}));
        ASSERT_NE(menus.GetRoster().GetSlotPlayerId(0, 1), nullptr);
        EXPECT_STREQ(menus.GetRoster().GetSlotPlayerId(0, 1)->name, "Ann");
    }
    EXPECT_EQ(net.GetMenuLink(), nullptr) << "the deleted front end let go of the network";
}

TEST_F(FrontEndTest, FlowCopiesTheSquadsForANetworkBattleAndShowsTheResultWhenItEnds) {
    CNetGame net;
    QuickFlow flow(render_->context.get(), sound_.get(), &net);
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, &net));
    SessionPlayer player{};
    player.id = 9;
    // Seat 2 of squad 1 is neither the first squad nor the first slot, so a copy that mixed up the
    // two indexes, or filled only the first entry, would be caught.
    StartNetworkBattle(flow, net, player, 1, 2, SessionSettings{kMissionVersus, 0, 0, 1});
    EXPECT_EQ(flow.GetNetworkMode(), 1);
    EXPECT_EQ(flow.GetLobbyLocal().player, &player);
    EXPECT_EQ(flow.GetLobbySlot(1, 2).player, &player);
    EXPECT_EQ(flow.GetLobbySlot(0, 0).player, nullptr);
    // The menus were deleted when the battle began and must have detached themselves from the
    // network.
    EXPECT_EQ(net.GetMenuLink(), nullptr);
    // The host withdrawing ends the battle and the result screen opens.
    ASSERT_NE(flow.GetBattleScene(), nullptr);
    ASSERT_NE(flow.GetBattleScene()->GetWorld(), nullptr);
    // A single update then does it all: it waits, deletes the scene and opens the result menus.
    flow.GetBattleScene()->RequestWithdraw();
    flow.asked.clear();
    flow.Update();
    EXPECT_EQ(flow.waits, 1);
    EXPECT_EQ(flow.GetBattleScene(), nullptr);
    ASSERT_NE(flow.GetFrontEnd(), nullptr);
    EXPECT_EQ(flow.asked.front(), CMenuFrontEnd::kResult);
    EXPECT_EQ(flow.GetNetworkTick(), 1);
}

// The session's game mode and mission are shown in the menus only: every network battle is the
// versus section's first mission.
TEST_F(FrontEndTest, ANetworkBattleIsTheFirstVersusMissionWhateverTheSession) {
    // Varies the mode and the mission, which are the first two fields and the ones named in the
    // trace. The last row uses a mode number outside the named ones, to show that even this does
    // not change the battle.
    const SessionSettings sessions[] = {
        {kMissionVersus, 0, 0, 1}, {kMissionVersus, 1, 0, 1}, {kMissionCooperative, 0, 0, 1},
        {kMissionCooperative, 1, 0, 1}, {kMissionSingle, 0, 0, 1}, {3, 1, 0, 1},
    };
    for (const SessionSettings& session : sessions) {
        SCOPED_TRACE(std::to_string(session.mode) + ":" + std::to_string(session.mission));
        CNetGame net;
        QuickFlow flow(render_->context.get(), sound_.get(), &net);
        ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, &net));
        const MissionListRecord* first = flow.GetFrontEnd()->GetMissionList()->GetData(ListKey{kMissionVersus, 0});
        ASSERT_NE(first, nullptr);
        // Copied into a string because the record belongs to the mission list of the menus, which
        // are gone once the battle has started.
        const std::string missionFile = first->MissionFile;
        SessionPlayer player{};
        player.id = 9;
        StartNetworkBattle(flow, net, player, 0, 0, session);
        ASSERT_NE(flow.GetBattleScene(), nullptr);
        EXPECT_FALSE(flow.GetBattleScene()->IsWithdrawn());
        CBattleWorld* world = flow.GetBattleScene()->GetWorld();
        ASSERT_NE(world, nullptr);
        // Only the end is compared, since the mission's path also carries its folder.
        EXPECT_TRUE(world->GetMissionData()->GetPath().ends_with(missionFile)) << world->GetMissionData()->GetPath();
        // Called while the player still exists: it is declared after the flow and would otherwise
        // be destroyed before it, with the flow still holding its address.
        flow.Release();
    }
}

}  // namespace
