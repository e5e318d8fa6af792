// Every text of every menu screen fits its place: each label's text lies inside the label's
// texture area, and no list row runs into the column beside it. The real screens are built on
// the sample Data and walked through their tabs, lists and states (every member, machine, slot
// and weapon of the squad screen, every page of every briefing, both result headers, the entry
// fields with text typed into them, the lobby with players and chat); the labels and lists
// name what does not fit in the debug log, which the test reads.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/core/ImeEdit.h"
#include "game/battle/BuiltInMissionScripts.h"
#include "game/battle/MissionData.h"
#include "game/data/MissionList.h"
#include "game/menus/BriefingScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/NetSessionPort.h"
#include "game/menus/OptionsScreen.h"
#include "game/menus/PlayerSelectScreen.h"
#include "game/menus/SaveDataScreen.h"
#include "game/menus/ServerSelectScreen.h"
#include "game/menus/SquadScreen.h"
#include "game/net/HostSettings.h"
#include "game/net/SessionAppData.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayClient.h"
#include "game/net/EngineMessages.h"
#include "game/shell/ListBox.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

// A network that grants what the lobby asks and lists one session; nothing leaves the process.
class LoopbackPort : public CNetSessionPort {
public:
    // Must be set before any squad, ready, status or chat call, since those go straight through
    // this pointer. Start does so before it hands the port to the menus.
    CMenuFrontEnd* menus = nullptr;
    SessionPlayer local{}, other{};
    std::vector<std::unique_ptr<HostListEntry>> sessions;
    // Starts as a client, because only then does GetSessionCount report the sessions.
    int32_t mode = kClient;

    bool OpenSession() override { return true; }
    bool AttachMenu(CNetMenuLink*) override { return true; }
    // Stores the role and grants any that is not negative.
    bool SetRole(int32_t role) override { return (mode = role) >= 0; }
    int32_t GetMode() const override { return mode; }
    bool HostSession(const HostSettings*) override { return true; }
    bool CloseSession() override { return true; }
    bool StartMission() override { return true; }
    bool EnumSessions(const char*) override { return true; }
    // In any other role there is no list, which is reported as -1 and not as an empty one.
    int32_t GetSessionCount() const override { return mode == kClient ? int32_t(sessions.size()) : -1; }
    // The index is not checked, so it must lie between 0 and the session count.
    const HostListEntry* GetSession(int32_t i) const override { return sessions[size_t(i)].get(); }
    bool JoinSession(int32_t, const char*) override { return true; }
    // Stands in for the network's round trip: the request returns to the menus at once as the
    // report that it was granted. The three calls below work the same way.
    bool JoinSquad(int32_t squad, int32_t slot) override { return menus->OnJoinSquad(&local, squad, slot); }
    bool LeaveSquad(int32_t squad, int32_t slot) override { return menus->OnLeaveSquad(squad, slot); }
    bool SetReady(uint8_t ready) override { return menus->OnReady(&local, ready); }
    bool SetMemberMode(int32_t status) override { return menus->OnStatus(&local, status); }
    bool SendEquipment(const UnitKey*, const WeaponKey*) override { return true; }
    bool SendChat(int32_t, int32_t, const char* text) override {
        // The entry only points at the caller's text and lasts no longer than this call. The cast
        // is needed because its field is not const.
        ChatEntry entry{local.id, const_cast<char*>(text), nullptr};
        return menus->OnChat(&entry);
    }
};

// Collects the log lines about texts that do not fit while a test walks through the screens. Start
// opens the menus, Open, Click and Hover move through them, and ExpectEverythingFits turns what
// was collected into a test failure.
class LabelFitTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        // A skip or a failed assertion in the base only returns from the base's SetUp, so it has
        // to be looked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        DebugLog.SetSink([this](const std::string& line) {
            // A search that finds the text at position 0 means the line begins with it. Other log
            // lines are ignored.
            if (line.rfind("Text label:", 0) == 0 || line.rfind("List box:", 0) == 0) {
                // The screen's number is added so that a finding can be traced. Before the menus
                // exist there is none to add.
                const std::string where = menus_ ? " (screen " + std::to_string(menus_->GetScreenId()) + ")" : "";
                const std::string finding = line + where;
                // A label may be logged again and again over many frames, so the same line on the
                // same screen is kept once.
                if (std::find(findings_.begin(), findings_.end(), finding) == findings_.end()) findings_.push_back(finding);
            }
        });
    }
    void TearDown() override {
        // The sink holds this object's address and is removed first. The menus go next, before the
        // base releases the render and sound contexts they use.
        DebugLog.SetSink(nullptr);
        menus_.reset();
        FrontEndFixture::TearDown();
    }
    // Reports all findings in one failure and then forgets them, so that a test can call this once
    // for each mission and see only what is new.
    void ExpectEverythingFits() {
        std::string all;
        for (const std::string& line : findings_) all += line + "\n";
        EXPECT_TRUE(findings_.empty()) << findings_.size() << " texts do not fit:\n" << all;
        findings_.clear();
    }

    void Start(int32_t screen) {
        // Prepared before the menus, which are given its address.
        ime_.Initialize(nullptr, 0, 512);
        menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, &ime_, nullptr, ".");
        net_.menus = menus_.get();
        menus_->SetNetPort(&net_);
        // Starts on the title whatever screen is wanted, and lets Open make the change from there.
        menus_->Start(CMenuFrontEnd::kTitle, 0);
        Open(screen);
    }
    // The screen, faded in.
    void Open(int32_t screen) {
        // A screen that is already current is kept and not built again. A test that needs it
        // rebuilt, for new progress or a new result, calls ChangeScreen itself first.
        if (menus_->GetScreenId() != screen || !menus_->GetScreen()) menus_->ChangeScreen(screen);
        ASSERT_NE(menus_->GetScreen(), nullptr) << screen;
        // The limit of 100 frames keeps a screen that never becomes active from hanging the test.
        for (int i = 0; i < 100 && menus_->GetScreen()->GetState() != CMenuScreen::kActive; ++i) Frames(1);
    }
    void Frames(int n, MouseBlock mouse = Mouse(5, 595)) {
        // Updates the screen and not the front end, so a click that finishes a screen does not
        // lead on to another. The default cursor rests in the bottom left corner.
        for (int i = 0; i < n; ++i) menus_->GetScreen()->Update(&mouse);
    }
    void Click(int32_t x, int32_t y) {
        Frames(1, Mouse(x, y, true, true));
        Frames(1, Mouse(x, y, false, true));
    }
    void Hover(int32_t x, int32_t y) { Frames(1, Mouse(x, y)); }
    template <typename Screen>
    Screen* Current() {
        // Null when another kind of screen is current.
        return dynamic_cast<Screen*>(menus_->GetScreen());
    }
    CPlayerData& Player() { return *menus_->GetPlayerData(0); }
    void Shot(const char* name) { SaveMenuShot(*menus_, *render_->context, temp_.Path(), name); }

    CImeEdit ime_;
    LoopbackPort net_;
    std::unique_ptr<CMenuFrontEnd> menus_;
    std::vector<std::string> findings_;
};

// ---- single play

TEST_F(LabelFitTest, SinglePlayScreens) {
    Start(CMenuFrontEnd::kTitle);
    Hover(229, 394);
    Open(CMenuFrontEnd::kSingleTop);
    // Five rows, 70 pixels apart, from y = 35 to y = 315, so that each hover text is built.
    for (int32_t y = 35; y <= 315; y += 70) Hover(400, y);
    Open(CMenuFrontEnd::kChapterCard);
    Open(CMenuFrontEnd::kStill);
    Open(CMenuFrontEnd::kLastScreen);

    // Save and load, over saved files of every mission.
    for (int32_t file = 0; file < CSaveDataScreen::kFiles; ++file) {
        // Each file gets a different progress, and all are saved before the screen opens, so that
        // its lists have every file to show.
        Player().GetProgress()->progress = file;
        Player().Save(CSaveDataScreen::kFirstSlot + file);
    }
    Open(CMenuFrontEnd::kSaveLoad);
    auto* data = Current<CSaveDataScreen>();
    ASSERT_NE(data, nullptr);
    data->BuildSaveList();
    data->SelectSaveFile(3);
    data->BuildLoadList();
    data->SelectLoadFile(9);

    // Options, every tab.
    menus_->ChangeScreen(CMenuFrontEnd::kOptions);
    // The screen was changed just above, so this only waits for the fade-in.
    Open(CMenuFrontEnd::kOptions);
    auto* options = Current<COptionsScreen>();
    ASSERT_NE(options, nullptr);
    for (int32_t tab : {COptionsScreen::kSoundTab, COptionsScreen::kKeyTab}) {
        Click(tab == COptionsScreen::kSoundTab ? 600 : 710, 136);
        // Waits for both the tab and its phase: the change of tabs takes several frames, and a
        // click during it might be lost.
        for (int i = 0; i < 100 && !(options->GetTab() == tab && options->GetTabPhase() == COptionsScreen::kTabActive); ++i)
            Frames(1);
        EXPECT_EQ(options->GetTab(), tab);
    }
    ExpectEverythingFits();
}

TEST_F(LabelFitTest, BriefingsOfEveryMission) {
    Start(CMenuFrontEnd::kTitle);
    for (int32_t progress = 0; progress <= 10; ++progress) {
        Player().GetProgress()->progress = progress;
        // Called directly because Open would keep the briefing already on screen, and the new
        // progress would not be read.
        menus_->ChangeScreen(CMenuFrontEnd::kBriefing);
        auto* briefing = Current<CBriefingScreen>();
        ASSERT_NE(briefing, nullptr);
        for (int32_t page = 0; page < briefing->GetScript().GetPageCount(); ++page) {
            briefing->GoToPage(page);
            // Steps through the page until the briefing turns it by itself, or for at most 400
            // steps, so that a page that stays put cannot hang the test.
            for (int i = 0; i < 400 && briefing->GetPage() == page; ++i) briefing->Step();
        }
        SCOPED_TRACE("briefing " + std::to_string(progress));
        ExpectEverythingFits();
    }
}

// The result screen of every mission, with the mission's own objectives and the crew of the
// squad (a won and a lost battle differ only in pictures; the first mission shows both).
TEST_F(LabelFitTest, ResultsOfEveryMission) {
    Start(CMenuFrontEnd::kTitle);
    const CMissionList& missions = *menus_->GetMissionList();
    for (int32_t index = 0; index < missions.GetCount(0); ++index) {
        CMissionData mission;
        ASSERT_TRUE(BuildMissionScript(mission, index)) << index;
        for (bool won : {true, false}) {
            // A lost battle is shown for the first mission only.
            if (!won && index != 0) continue;
            MissionResult result{};
            for (const ObjectiveEntry& entry : mission.Script().Primary) {
                ObjectiveResult objective{};
                // The result was zeroed, and copying one byte less than the field holds leaves the
                // last zero in place, so even a text that is cut off stays terminated.
                std::strncpy(objective.text, entry.Text, sizeof objective.text - 1);
                objective.achieved = won ? 1 : 0;
                result.primary.push_back(objective);
            }
            for (const ObjectiveEntry& entry : mission.Script().Secondary) {
                ObjectiveResult objective{};
                std::strncpy(objective.text, entry.Text, sizeof objective.text - 1);
                result.secondary.push_back(objective);
            }
            // Figures of three digits for all four members, so the numbers are tested at that
            // width.
            for (int32_t m = 0; m < 4; ++m) result.members[m] = {999, 100, 0};
            // Set before the change, so that the screen is built with this result.
            menus_->SetResult(result);
            menus_->ChangeScreen(CMenuFrontEnd::kResult);
            Open(CMenuFrontEnd::kResult);
            if (index == 0 && !won) Shot("result-not-achieved.bmp");
            SCOPED_TRACE("mission " + std::to_string(index) + (won ? " won" : " lost"));
            ExpectEverythingFits();
        }
    }
}

// ---- the squad screen

TEST_F(LabelFitTest, SquadScreenWithEveryMachineAndWeapon) {
    Start(CMenuFrontEnd::kSquad);
    auto* squad = Current<CSquadScreen>();
    ASSERT_NE(squad, nullptr);
    // Clicks a tab and waits until it is both chosen and active. The assertion inside returns only
    // from the lambda and does not end the test.
    const auto openTab = [&](int32_t tab) {
        const int32_t xs[3] = {390, 495, 600};
        Click(xs[tab], 100);
        for (int i = 0; i < 100 && !(squad->GetTab() == tab && squad->GetTabPhase() == CSquadScreen::kTabActive); ++i) Frames(1);
        ASSERT_EQ(squad->GetTab(), tab);
    };
    // Every member on every machine in stock: its performance lines, its slots and every
    // weapon of every slot, chosen in turn.
    for (int32_t member = 0; member < 4; ++member) {
        for (uint32_t unit = 0; unit < Player().GetUnitCount(); ++unit) {
            // The pass before left the second tab open, and the member list is clicked on the
            // first.
            openTab(0);
            // Rows are 16 pixels high and the first is hit at y = 117, so member 3 is at 165. The
            // assertion below catches a click that missed.
            Click(100, 86 + 23 + 8 + 16 * member);
            ASSERT_EQ(squad->GetCurrentMember(), member);
            squad->ChooseUnit(int32_t(unit));
            openTab(1);
            for (int32_t row = 0; row < squad->GetSlotList().GetCount(); ++row) {
                // The same row height in the slot list: row 0 is hit at y = 236, row 2 at 268.
                Click(100, 196 + 32 + 8 + 16 * row);
                for (int32_t weapon = 0; weapon < squad->GetWeaponList().GetCount(); ++weapon) {
                    int32_t value = 0;
                    squad->GetWeaponList().GetItemData(weapon, &value);
                    // An item packs two numbers into one: 515 gives 515 / 256 - 1 = 1 and 515 %
                    // 256 = 3. Values up to 255 would give -1 for the first, so they are not taken
                    // as weapons.
                    if (value > 255) squad->ChooseWeapon(value / 256 - 1, value % 256);
                }
                Click(280 + 10, 204 + 8);  // the weapon list's close button
            }
        }
    }
    openTab(2);
    for (int32_t member = 0; member < 4; ++member) squad->SelectCrewMember(member);
    ExpectEverythingFits();
}

// ---- network play

TEST_F(LabelFitTest, NetworkScreensWithTypedTextPlayersAndChat) {
    std::strcpy(net_.local.name, "Alice");
    net_.local.id = 1;
    std::strcpy(net_.other.name, "Bob");
    net_.other.id = 2;
    auto session = std::make_unique<HostListEntry>();
    std::strcpy(session->name, "New Server");
    session->maxPlayers = 2;
    session->currentPlayers = 1;
    SessionAppData app{};
    const std::string mission = platform::Utf8ToCp932("対戦01 市街地戦");
    // Converted to CP932, the encoding the menus' texts use, before it is copied into the
    // session's data.
    CopyNetText(app.missionName, sizeof app.missionName, mission.c_str(), mission.size());
    app.mode = 2;
    session->appData = EncodeSessionAppData(app);
    // Added before the menus start, so that the session is there when server select opens.
    net_.sessions.push_back(std::move(session));

    Start(CMenuFrontEnd::kMultiTop);
    for (int32_t y = 35; y <= 245; y += 70) Hover(400, y);

    // A profile typed into player select.
    Open(CMenuFrontEnd::kPlayerSelect);
    Click(32 + 70, 86 + 14);
    // Gives the entry panel time to open; text is accepted only once it is in the typing state
    // checked below.
    Frames(12);
    ASSERT_EQ(Current<CPlayerSelectScreen>()->GetEntryState(), CPlayerSelectScreen::kTyping);
    // Eight full-width letters W, a wide case for the entry field.
    ime_.Insert(platform::Utf8ToCp932("ＷＷＷＷＷＷＷＷ").c_str());
    Frames(2);
    Shot("player-select-entry.bmp");
    // 13 is the carriage return, as if Enter had been pressed, which ends the entry.
    ime_.OnChar(13);
    Frames(12);

    Open(CMenuFrontEnd::kServerCreate);
    Frames(2);

    // Server select with its session and every address box holding three digits.
    Open(CMenuFrontEnd::kServerSelect);
    Click(32 + 70, 86 + 14);
    Frames(11);
    ASSERT_EQ(Current<CServerSelectScreen>()->GetPanelState(), CServerSelectScreen::kOpen);
    // One click position for each of the four address boxes, all in one row.
    for (int32_t box : {283, 347, 414, 482}) {
        Click(box, 307);
        // Emptied first, so that the box holds exactly the three digits inserted next.
        ime_.SetText("");
        ime_.Insert("888");
        Frames(2);
    }
    Shot("server-select-address.bmp");
    ime_.OnChar(13);
    Frames(12);

    // The lobby with two seated players and chat.
    Open(CMenuFrontEnd::kLobby);
    // These calls play the part of the network's reports. Both players enter before they are given
    // seats, in different squads.
    menus_->OnPlayerEnter(&net_.local);
    menus_->GetRoster().SetLocalPlayer(&net_.local);
    menus_->OnPlayerEnter(&net_.other);
    menus_->OnJoinSquad(&net_.local, 0, 0);
    menus_->OnJoinSquad(&net_.other, 1, 0);
    menus_->OnReady(&net_.other, 1);
    ime_.Insert("hello");
    // Enter sends the line through the port's SendChat, which returns it to the menus as a line
    // from the local player.
    ime_.OnChar(13);
    Frames(2);
    Shot("lobby-chat.bmp");

    Open(CMenuFrontEnd::kNetworkSquad);
    Open(CMenuFrontEnd::kNetworkOptions);
    // One check for all the network screens, as each finding names the screen it came from.
    ExpectEverythingFits();
}

}  // namespace
