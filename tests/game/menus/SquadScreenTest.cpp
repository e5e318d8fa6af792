// The squad formation screen on the sample Data: the display models and their frames and
// mounts, the stock bookkeeping of machine and weapon changes with the two-handed rule, the
// crew tab's fixed first member and swaps, the tab machine's timeline, a battle built after
// a change carrying the chosen weapon, and pictures of the screen.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/mkdata/LoaderSteps.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/Sprite.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/data/WeaponData.h"
#include "game/menus/MenuDisplayModels.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/SquadScreen.h"
#include "game/net/SessionPlayer.h"
#include "game/program/GameFlow.h"
#include "game/shell/PlayerData.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

constexpr WeaponKey kEmpty{0, -1, -1};

class SquadScreenTest : public FrontEndFixture {
protected:
    void TearDown() override {
        menus.reset();
        FrontEndFixture::TearDown();
    }
    // The menus on the squad screen, the player data first set up as A (or B).
    CSquadScreen* Open(bool setUpB = false) {
        menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus->Start(CMenuFrontEnd::kTitle, 0);
        if (setUpB) menus->GetPlayerData(0)->Load(1);
        menus->ChangeScreen(CMenuFrontEnd::kSquad);
        return dynamic_cast<CSquadScreen*>(menus->GetScreen());
    }
    CPlayerData& Player() const { return *menus->GetPlayerData(0); }
    uint32_t Free(int32_t type, int32_t reg) const { return Player().GetFreeWeaponCount(WeaponKey{0, type, reg}); }
    uint32_t FreeUnit(int32_t reg) const { return Player().GetUnit(uint32_t(reg))->Free; }
    WeaponKey Stored(int member, int slot) const { return *Player().GetMemberWeapon(member, slot); }

    void Frames(int n, int32_t x = 790, int32_t y = 590) {
        const MouseBlock away = Mouse(x, y);
        for (int i = 0; i < n; ++i) menus->GetScreen()->Update(&away);
    }
    void Click(int32_t x, int32_t y) {
        const MouseBlock down = Mouse(x, y, true, true), up = Mouse(x, y, false, true);
        menus->GetScreen()->Update(&down);
        menus->GetScreen()->Update(&up);
    }
    // The screen's fade-in, then a tab button and both tab fades.
    void OpenTab(CSquadScreen* screen, int32_t tab) {
        if (screen->GetState() == CMenuScreen::kFadeIn) Frames(CSquadScreen::kFadeFrames);
        const int32_t xs[3] = {390, 495, 600};
        Click(xs[tab], 100);
        while (screen->GetTab() != tab || screen->GetTabPhase() != CSquadScreen::kTabActive) Frames(1);
    }
    void Shot(const char* name) { SaveMenuShot(*menus, *render_->context, temp_.Path(), name); }

    std::unique_ptr<CMenuFrontEnd> menus;
};

TEST_F(SquadScreenTest, DisplayModelsRideOnTheFramesOfTheFrameTableAndSwapTheShoulderMount) {
    // A machine without its frame table, and a weapon without its right-hand model.
    ASSERT_TRUE(std::filesystem::remove(temp_.Path() / "Data" / "Unit" / "PL_Striker.PRM"));
    ASSERT_TRUE(std::filesystem::remove(temp_.Path() / "Data" / "Weapon" / "AR24_R.yxf"));
    ASSERT_NE(Open(), nullptr);
    MenuUnitMgr& units = *menus->GetMenuUnitMgr();
    MenuWeaponMgr& weapons = *menus->GetMenuWeaponMgr();
    EXPECT_EQ(units.GetPreloadCount(), 5);
    int32_t records = 0;
    for (int32_t t = 0; t < 16; ++t) records += weapons.GetWeaponData()->GetCount(0, t);
    EXPECT_EQ(weapons.GetPreloadCount(), 2 * records) << "left and right files differ in every sample record";
    ASSERT_EQ(weapons.GetMountCount(), 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_NE(weapons.GetMount(i), nullptr) << i;

    CMenuUnit* first = units.CreateUnit(UnitKey{0, 0, 0});
    CMenuUnit* second = units.CreateUnit(UnitKey{0, 0, 1});
    CMenuUnit* bare = units.CreateUnit(UnitKey{0, 0, 2});
    ASSERT_TRUE(first && second && bare);
    EXPECT_EQ(units.CreateUnit(UnitKey{0, 0, 9}), nullptr);
    for (int32_t s = 0; s < menu_models::kSlots; ++s) {
        EXPECT_EQ(first->GetMountFrame(s), first->GetModel()->GetFrame(loader_model::kFirstMountFrame + s)) << s;
        EXPECT_EQ(bare->GetMountFrame(s), nullptr) << s;
    }
    ASSERT_NE(first->GetShoulderFrame(0), nullptr);
    EXPECT_EQ(second->GetShoulderFrame(0), nullptr) << "only the first loader swaps its shoulders";

    CFrame* shoulder = first->GetShoulderFrame(0);
    CMesh* own = shoulder->GetMesh();
    CMenuWeapon* mounted = weapons.CreateWeapon({0, 7, 1, 1});
    CMenuWeapon* plain = weapons.CreateWeapon({0, 7, 2, 1});
    ASSERT_TRUE(mounted && plain && mounted->GetMountModel());
    EXPECT_EQ(plain->GetMountModel(), nullptr);
    first->AttachWeapon(2, plain);
    EXPECT_EQ(shoulder->GetMesh(), own);
    first->AttachWeapon(2, mounted);
    EXPECT_EQ(shoulder->GetMesh(), mounted->GetMountModel()->GetFirstMesh());
    first->AttachWeapon(2, nullptr);
    EXPECT_EQ(shoulder->GetMesh(), own);
    CFrame* other = second->GetModel()->GetFrame(16);
    CMesh* otherMesh = other->GetMesh();
    second->AttachWeapon(2, mounted);
    EXPECT_EQ(other->GetMesh(), otherMesh);

    // Turning carries a weapon on its slot's frame; one whose model is missing stays inert.
    first->AttachWeapon(1, plain);
    ASSERT_TRUE(first->SetTurn(16384));
    const CMatrix& frame = first->GetMountFrame(1)->GetWorldMatrix();
    EXPECT_NEAR(plain->GetModel()->GetPosition()->x, frame.Get(4, 1), 1e-4f);
    EXPECT_NEAR(plain->GetModel()->GetPosition()->z, frame.Get(4, 3), 1e-4f);
    CMenuWeapon* hollow = weapons.CreateWeapon({0, 0, 1, 0});
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(hollow->GetModel(), nullptr);
    EXPECT_FALSE(hollow->Draw());
    EXPECT_FALSE(hollow->FollowMount());
    first->AttachWeapon(0, hollow);
    EXPECT_TRUE(first->SetTurn(100));
    EXPECT_STREQ(hollow->GetLabel(), weapons.CreateWeapon({0, 0, 1, 1})->GetLabel());
    for (CRefObject* o : {static_cast<CRefObject*>(hollow), static_cast<CRefObject*>(mounted),
                          static_cast<CRefObject*>(plain), static_cast<CRefObject*>(first),
                          static_cast<CRefObject*>(second), static_cast<CRefObject*>(bare)})
        o->Release();
}

TEST_F(SquadScreenTest, LoadingEmptiesTheLeftHandBesideAStoredTwoHandedWeapon) {
    CPlayerData player(".");
    ASSERT_TRUE(player.Load(1));
    ASSERT_EQ(player.GetMemberWeapon(3, squad::kRH)->Type, 4);
    ASSERT_TRUE(player.SetMemberWeapon(3, squad::kLH, WeaponKey{0, 1, 0}));
    ASSERT_TRUE(player.Save(2));
    menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
    menus->Start(CMenuFrontEnd::kSingleTop, 0);  // reads the battle slot
    const uint32_t before = Free(1, 0);
    ASSERT_EQ(Stored(3, squad::kLH).Type, 1);
    menus->ChangeScreen(CMenuFrontEnd::kSquad);
    EXPECT_EQ(Stored(3, squad::kLH).Type, -1);
    EXPECT_EQ(Free(1, 0), before + 1);
    EXPECT_EQ(Stored(3, squad::kRH).Type, 4);
}

TEST_F(SquadScreenTest, AnotherMachineTakesOneFromStockAndReturnsTheOldOneAndEveryWeapon) {
    CSquadScreen* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    Frames(CSquadScreen::kFadeFrames);
    ASSERT_EQ(Player().GetMemberUnit(0)->Reg, 3);
    const uint32_t units[2] = {FreeUnit(3), FreeUnit(1)};
    const WeaponKey rh = Stored(0, squad::kRH), ls = Stored(0, squad::kLS);
    ASSERT_NE(rh.Type, -1);
    ASSERT_NE(ls.Type, -1);
    const uint32_t weapons[2] = {Free(rh.Type, rh.Reg), Free(ls.Type, ls.Reg)};
    for (int32_t s : {squad::kRH, squad::kLS}) {
        ASSERT_NE(screen->GetDisplayWeapon(0, s), nullptr) << s;
        EXPECT_EQ(screen->GetDisplayUnit(0)->GetWeapon(s), screen->GetDisplayWeapon(0, s)) << "loaded onto the machine: " << s;
    }
    screen->ChooseUnit(1);
    EXPECT_EQ(Player().GetMemberUnit(0)->Reg, 1);
    EXPECT_EQ(screen->GetDisplayUnit(0)->GetReg(), 1);
    EXPECT_EQ(FreeUnit(3), units[0] + 1);
    EXPECT_EQ(FreeUnit(1), units[1] - 1);
    EXPECT_EQ(Free(rh.Type, rh.Reg), weapons[0] + 1);
    EXPECT_EQ(Free(ls.Type, ls.Reg), weapons[1] + 1);
    for (int s = 0; s < squad::kSlots; ++s) {
        EXPECT_EQ(Stored(0, s).Type, -1) << s;
        EXPECT_EQ(screen->GetDisplayWeapon(0, s), nullptr) << s;
        EXPECT_EQ(screen->GetDisplayUnit(0)->GetWeapon(s), nullptr) << "the new machine carries none: " << s;
    }
    EXPECT_EQ(platform::Cp932ToUtf8(screen->GetWeightText()), "装備重量：0") << "the weight of the empty slots";
    // The same machine again changes nothing.
    screen->ChooseUnit(1);
    EXPECT_EQ(FreeUnit(1), units[1] - 1);
    EXPECT_EQ(FreeUnit(3), units[0] + 1);
}

TEST_F(SquadScreenTest, AMachineOutOfStockIsRefusedAndTheMemberKeepsEverything) {
    CSquadScreen* screen = Open();  // set-up A owns no machine of entry 1
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(FreeUnit(1), 0u);
    const WeaponKey rh = Stored(0, squad::kRH);
    screen->ChooseUnit(1);
    EXPECT_EQ(Player().GetMemberUnit(0)->Reg, 3);
    EXPECT_EQ(screen->GetDisplayUnit(0)->GetReg(), 3);
    EXPECT_EQ(Stored(0, squad::kRH).Type, rh.Type);
    EXPECT_NE(screen->GetDisplayWeapon(0, squad::kRH), nullptr);
}

TEST_F(SquadScreenTest, TwoHandedWeaponsEmptyTheOtherHandBothWays) {
    CSquadScreen* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    struct Step {
        const char* what;
        int slot;
        WeaponKey key;
        WeaponKey lh, rh;  // stored afterwards
    } steps[] = {
        {"an SMG in the left hand", squad::kLH, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        {"a sniper rifle in the right hand empties the left", squad::kRH, {0, 4, 0}, kEmpty, {0, 4, 0}},
        {"a rifle in the left hand drops the sniper rifle", squad::kLH, {0, 0, 1}, {0, 0, 1}, kEmpty},
        {"a hand cannon in the right hand empties the left", squad::kRH, {0, 5, 0}, kEmpty, {0, 5, 0}},
        {"a sensor in the left hand drops the hand cannon", squad::kLH, {0, 3, 0}, {0, 3, 0}, kEmpty},
        {"a right-hand rifle keeps the sensor", squad::kRH, {0, 0, 1}, {0, 3, 0}, {0, 0, 1}},
    };
    for (const Step& s : steps) {
        const uint32_t stock[5] = {Free(1, 0), Free(4, 0), Free(5, 0), Free(0, 1), Free(3, 0)};
        const WeaponKey before[2] = {Stored(0, squad::kLH), Stored(0, squad::kRH)};
        ASSERT_TRUE(screen->ChangeMemberWeapon(0, s.slot, s.key, true)) << s.what;
        const WeaponKey after[2] = {Stored(0, squad::kLH), Stored(0, squad::kRH)};
        EXPECT_EQ(after[0].Type, s.lh.Type) << s.what;
        EXPECT_EQ(after[0].Reg, s.lh.Reg) << s.what;
        EXPECT_EQ(after[1].Type, s.rh.Type) << s.what;
        EXPECT_EQ(after[1].Reg, s.rh.Reg) << s.what;
        // Stock: each weapon that left a hand is back, each that came in is taken.
        const WeaponKey tracked[5] = {{0, 1, 0}, {0, 4, 0}, {0, 5, 0}, {0, 0, 1}, {0, 3, 0}};
        for (int k = 0; k < 5; ++k) {
            int32_t delta = 0;
            for (int hand = 0; hand < 2; ++hand) {
                delta += before[hand].Type == tracked[k].Type && before[hand].Reg == tracked[k].Reg;
                delta -= after[hand].Type == tracked[k].Type && after[hand].Reg == tracked[k].Reg;
            }
            EXPECT_EQ(int32_t(Free(tracked[k].Type, tracked[k].Reg)) - int32_t(stock[k]), delta) << s.what << " " << k;
        }
        EXPECT_EQ(screen->GetDisplayWeapon(0, squad::kLH) != nullptr, s.lh.Type != -1) << s.what;
        EXPECT_EQ(screen->GetDisplayWeapon(0, squad::kRH) != nullptr, s.rh.Type != -1) << s.what;
    }
    // Choosing what a slot holds changes no stock.
    const uint32_t held = Free(0, 1);
    EXPECT_TRUE(screen->ChangeMemberWeapon(0, squad::kRH, WeaponKey{0, 0, 1}, true));
    EXPECT_EQ(Free(0, 1), held);
}

TEST_F(SquadScreenTest, TabsFadeOutThenInAndIgnoreButtonsMeanwhile) {
    CSquadScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetCounter(), 1) << "Load runs the first fade-in frame";
    screen->SetTurn(65500);
    Frames(1);
    EXPECT_EQ(screen->GetTurn(), 64);
    Frames(CSquadScreen::kFadeFrames - 3);  // Load ran the first fade-in frame
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeIn);
    Frames(1);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kActive);
    EXPECT_EQ(screen->GetCounter(), 0);

    Click(390, 100);  // the current tab's button
    EXPECT_EQ(screen->GetTabPhase(), CSquadScreen::kTabActive);
    Click(600, 100);  // crew tab: its fade-out starts in the click's frame
    EXPECT_EQ(screen->GetTabPhase(), CSquadScreen::kTabFadeOut);
    EXPECT_EQ(screen->GetCounter(), 1);
    Click(495, 100);  // ignored during the fade
    Click(720, 100);  // back, ignored too
    EXPECT_EQ(screen->GetState(), CMenuScreen::kActive);
    struct Mark {
        int frames;  // since the click
        int32_t tab, phase;
    } marks[] = {{40, 0, CSquadScreen::kTabFadeOut},
                 {41, 2, CSquadScreen::kTabFadeIn},
                 {81, 2, CSquadScreen::kTabFadeIn},
                 {82, 2, CSquadScreen::kTabActive}};
    int done = 5;  // the click's frame and the two ignored clicks
    for (const Mark& m : marks) {
        Frames(m.frames - done);
        done = m.frames;
        EXPECT_EQ(screen->GetTab(), m.tab) << m.frames;
        EXPECT_EQ(screen->GetTabPhase(), m.phase) << m.frames;
    }
    EXPECT_EQ(screen->GetTabButton(2).GetState(), CSpriteButton::kPressed);
    EXPECT_EQ(screen->GetTabButton(0).GetState(), CSpriteButton::kNormal);
    Click(720, 100);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(screen->GetNextScreen(), CMenuFrontEnd::kSingleTop);
    Frames(CSquadScreen::kFadeFrames - 1);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
    Frames(1);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFinished);
    EXPECT_EQ(screen->GetNextParam(), 0);
}

// Back leaves in the frame it is clicked, the current tab's handler still turning the model in
// that frame; the fade-out leaves an open weapon list as it stands while the rest fades.
TEST_F(SquadScreenTest, BackFadesTheScreenOutAroundAnOpenWeaponList) {
    const struct {
        const char* name;
        int32_t tab;
        bool openWeaponList;
    } cases[] = {
        {"unit tab", CSquadScreen::kUnitTab, false},
        {"equipment tab", CSquadScreen::kEquipmentTab, false},
        {"equipment tab, weapon list open", CSquadScreen::kEquipmentTab, true},
        {"crew tab", CSquadScreen::kCrewTab, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSquadScreen* screen = Open();
        ASSERT_NE(screen, nullptr);
        if (c.tab == CSquadScreen::kUnitTab)
            Frames(CSquadScreen::kFadeFrames);
        else
            OpenTab(screen, c.tab);
        if (c.openWeaponList) Click(100, 196 + 32 + 16 * 1 + 8);  // the second slot row
        ASSERT_EQ(screen->GetWeaponList().GetState() != CListBox::kHidden, c.openWeaponList);
        Click(720, 100);
        ASSERT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
        ASSERT_EQ(screen->GetCounter(), 0);
        if (c.tab != CSquadScreen::kCrewTab) {
            // The model stands at the turn of the click's frame, as a fresh turn sets it.
            CMenuUnit* unit = screen->GetDisplayUnit(screen->GetCurrentMember());
            ASSERT_NE(unit, nullptr);
            const CMatrix shown = *unit->GetModel()->GetWorldMatrix();
            unit->SetTurn(screen->GetTurn());
            EXPECT_EQ(std::memcmp(&shown, unit->GetModel()->GetWorldMatrix(), sizeof shown), 0);
        }
        const CSprite* group = screen->GetMainGroup();
        const int32_t weaponFrame = screen->GetWeaponList().GetCellIndex(CListBox::kMiddle);
        const int32_t memberFrame = screen->GetMemberList().GetCellIndex(CListBox::kMiddle);
        Frames(30);
        EXPECT_FLOAT_EQ(group->GetAlpha(memberFrame), 0.5f) << "the member list is half faded at frame 30";
        if (c.openWeaponList) {
            EXPECT_TRUE(group->IsVisible(weaponFrame));
            EXPECT_FLOAT_EQ(group->GetAlpha(weaponFrame), 1.0f) << "an open weapon list stays opaque";
        }
        Frames(11);
        EXPECT_EQ(screen->GetState(), CMenuScreen::kFinished);
        menus.reset();
    }
}

TEST_F(SquadScreenTest, CrewTabKeepsTheFirstMemberAndSwapsCrewsBetweenMembers) {
    CSquadScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    OpenTab(screen, CSquadScreen::kCrewTab);
    auto crew = [&](int member) { return Player().GetMemberCrew(member)->index; };
    auto clickCrew = [&](int32_t i) { Click(347 + 105 * (i % 4) + 50, 161 + 113 * (i / 4) + 50); };
    ASSERT_EQ(screen->GetCurrentMember(), 0);
    const int32_t first = crew(0);
    clickCrew(8);
    EXPECT_EQ(crew(0), first) << "member 0's crew is fixed in single play";
    Click(100, 86 + 31 + 16 * 1 + 8);  // member list row 2
    ASSERT_EQ(screen->GetCurrentMember(), 1);
    EXPECT_STREQ(screen->GetTitleText(), SJIS("小隊編成－搭乗員変更－Fox 2"));
    const int32_t mine = crew(1), theirs = crew(2);
    clickCrew(theirs);
    EXPECT_EQ(crew(1), theirs);
    EXPECT_EQ(crew(2), mine);
    int32_t x = 0, y = 0;
    screen->GetBadgePosition(2, &x, &y);
    EXPECT_EQ(x, 360 + 105 * (mine % 4));
    EXPECT_EQ(y, 249 + 113 * (mine / 4));
    EXPECT_EQ(screen->GetPortrait(), theirs);
    clickCrew(0);
    EXPECT_EQ(crew(1), theirs) << "crew 0 rides with the first member only";
    clickCrew(9);
    EXPECT_EQ(crew(1), 9);
    EXPECT_EQ(screen->GetCrewButton(theirs).GetState(), CSpriteButton::kNormal);
    EXPECT_EQ(screen->AssignCrew(1, 11), false);
    EXPECT_EQ(crew(1), 9);
}

// Screen 17 works on the local player's squad: the player's seat is the current member,
// loading writes the two-handed rule into that squad, and a player without a seat gets a
// screen with nothing to change.
TEST_F(SquadScreenTest, TheNetworkScreenFollowsTheLocalSeatAndChangesNothingWithoutOne) {
    menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
    menus->Start(CMenuFrontEnd::kTitle, 0);
    menus->ChangeScreen(CMenuFrontEnd::kNetworkSquad);
    auto* seatless = dynamic_cast<CSquadScreen*>(menus->GetScreen());
    ASSERT_NE(seatless, nullptr);
    EXPECT_TRUE(seatless->IsNetwork());
    EXPECT_EQ(seatless->GetPlayerData(), nullptr);
    EXPECT_EQ(seatless->GetOwnMember(), -1);
    EXPECT_EQ(seatless->GetCurrentMember(), 0);
    EXPECT_EQ(seatless->GetDisplayUnit(0), nullptr);
    OpenTab(seatless, CSquadScreen::kCrewTab);
    OpenTab(seatless, CSquadScreen::kEquipmentTab);

    CPlayerData& hound = *menus->GetPlayerData(1);
    ASSERT_TRUE(hound.Load(1));
    ASSERT_TRUE(hound.SetMemberWeapon(3, squad::kLH, WeaponKey{0, 1, 0}));
    SessionPlayer me{};
    std::strcpy(me.name, "me");
    menus->GetRoster().SetLocalPlayer(&me);
    menus->GetRoster().OnJoinSquad(&me, 1, 2, nullptr);
    menus->ChangeScreen(CMenuFrontEnd::kNetworkSquad);
    auto* seated = dynamic_cast<CSquadScreen*>(menus->GetScreen());
    ASSERT_NE(seated, nullptr);
    EXPECT_EQ(seated->GetPlayerData(), &hound);
    EXPECT_EQ(seated->GetOwnMember(), 2);
    EXPECT_EQ(seated->GetCurrentMember(), 2);
    EXPECT_STREQ(seated->GetSquadName(), "Hound");
    EXPECT_STREQ(seated->GetTitleText(), SJIS("小隊編成－機体変更－Hound 3"));
    EXPECT_EQ(hound.GetMemberWeapon(3, squad::kLH)->Type, -1) << "the two-handed rule holds while it loads";
    const UnitKey unit = *hound.GetMemberUnit(2);
    seated->ChooseUnit(unit.Reg == 1 ? 2 : 1);
    EXPECT_EQ(hound.GetMemberUnit(2)->Reg, unit.Reg) << "network choices are not applied here";
}

// The weapon rows store what their value reads back as: the "なし" row (0) type -1 and record
// 0, a weapon row its type and record; opening the list of an empty slot chooses "なし" as
// type -1, record -1. Stock follows only the weapons that come and go.
TEST_F(SquadScreenTest, WeaponRowsStoreTheKeyTheirValueReadsBackAs) {
    CSquadScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    OpenTab(screen, CSquadScreen::kEquipmentTab);
    Shot("squad-equipment-slots.bmp");
    const int32_t rowY = 200 + 31 + 8;  // the weapon list's first row
    Click(100, 196 + 32 + 16 * 1 + 8);   // the second slot row opens its weapon list
    const int32_t slot = screen->GetCurrentSlot();
    const WeaponKey held = Stored(0, slot);
    ASSERT_NE(held.Type, -1) << "the slot holds a weapon";
    const uint32_t heldFree = Free(held.Type, held.Reg);
    // The row of the weapon first held.
    auto heldRow = [&] {
        const CListBox& list = screen->GetWeaponList();
        for (int32_t i = 1; i < list.GetCount(); ++i) {
            int32_t value = 0;
            list.GetItemData(i, &value);
            if (squad::RowType(value) == held.Type && squad::RowReg(value) == held.Reg) return i;
        }
        return -1;
    };
    // The list opens scrolled to the slot's weapon: its scroll bar's buttons bring the item into view.
    auto clickItem = [&](int32_t item) {
        const CListBox& list = screen->GetWeaponList();
        for (int i = 0; i < 8 && item < list.GetTopIndex(); ++i) Click(297 + 8, 223 + 7);
        for (int i = 0; i < 8 && item >= list.GetTopIndex() + 6; ++i) Click(297 + 8, 319 + 7);
        Click(100, rowY + 16 * (item - list.GetTopIndex()));
    };
    enum Action { kNone, kHeld, kReopen };
    const struct {
        const char* what;
        Action action;
        WeaponKey stored;
        int32_t heldBack;  // the free count of the weapon first held, against the start
    } steps[] = {
        {"なし in place of a weapon", kNone, {0, -1, 0}, 1},
        {"なし again", kNone, {0, -1, 0}, 1},
        {"the list of the emptied slot opened again", kReopen, {0, -1, -1}, 1},
        {"the weapon's row", kHeld, held, 0},
        {"なし in place of it", kNone, {0, -1, 0}, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.action == kReopen) {
            Click(280 + 10, 204 + 7);           // the weapon list's close button
            Click(100, 196 + 32 + 16 * 1 + 8);  // the same slot row
            ASSERT_EQ(screen->GetCurrentSlot(), slot);
        } else {
            const int32_t row = s.action == kHeld ? heldRow() : 0;
            ASSERT_GE(row, 0);
            clickItem(row);
        }
        EXPECT_EQ(Stored(0, slot).Country, s.stored.Country);
        EXPECT_EQ(Stored(0, slot).Type, s.stored.Type);
        EXPECT_EQ(Stored(0, slot).Reg, s.stored.Reg);
        EXPECT_EQ(int32_t(Free(held.Type, held.Reg)) - int32_t(heldFree), s.heldBack);
    }
    Frames(1);
    Shot("squad-equipment-none-row.bmp");
}

// The squad screen's choice reaches the battle the flow builds next.
TEST_F(SquadScreenTest, ABattleBuiltAfterAChangeCarriesTheChosenWeapon) {
    CGameFlow flow;
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr));
    flow.GetFrontEnd()->GetPlayerData(0)->Load(1);
    flow.GetFrontEnd()->ChangeScreen(CMenuFrontEnd::kSquad);
    auto* screen = dynamic_cast<CSquadScreen*>(flow.GetFrontEnd()->GetScreen());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(flow.GetFrontEnd()->GetPlayerData(0)->GetMemberWeapon(0, squad::kRH)->Type, 1);
    ASSERT_TRUE(screen->ChangeMemberWeapon(0, squad::kRH, WeaponKey{0, 1, 0}, true));
    flow.GetFrontEnd()->ChangeScreen(CMenuFrontEnd::kSingleBattle);
    flow.Update();
    ASSERT_NE(flow.GetBattleScene(), nullptr);
    CBattleWorld* world = flow.GetBattleScene()->GetWorld();
    ASSERT_NE(world, nullptr);
    CWeapon* weapon = world->GetPlayerUnit()->GetWeapon(squad::kRH);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetType(), 1);
    EXPECT_EQ(weapon->GetReg(), 0);
    flow.Release();
}

// Pictures: the unit tab with the first loader's shoulder mount, the same machine after the
// shoulder weapon was swapped for one without a mount, the equipment tab and the crew tab.
TEST_F(SquadScreenTest, PicturesOfEachTabAndOfAShoulderSwap) {
    CSquadScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    Frames(CSquadScreen::kFadeFrames);
    Click(100, 86 + 31 + 16 * 1 + 8);  // member 2 drives the first loader with a mounted launcher
    ASSERT_EQ(screen->GetCurrentMember(), 1);
    ASSERT_EQ(screen->GetDisplayUnit(1)->GetReg(), 0);
    ASSERT_TRUE(menu_models::IsMountPair(Stored(1, squad::kLS).Type, Stored(1, squad::kLS).Reg));
    screen->SetTurn(65536 - CSquadScreen::kTurnStep);  // 0 after the next frame: the left side towards the camera
    Frames(1);
    Shot("squad-unit-mounted.bmp");
    ASSERT_TRUE(screen->ChangeMemberWeapon(1, squad::kLS, WeaponKey{0, 7, 2}, true));
    Frames(1);
    Shot("squad-unit-swapped.bmp");
    OpenTab(screen, CSquadScreen::kEquipmentTab);
    Click(100, 196 + 32 + 16 * 1 + 8);  // the second slot row opens its weapon list
    Frames(1);
    Shot("squad-equipment.bmp");
    OpenTab(screen, CSquadScreen::kCrewTab);
    Shot("squad-crew.bmp");
}

}  // namespace
