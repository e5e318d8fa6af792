// The console's instruments over a hand-built battle: radar dots at and beyond the range,
// the range modes, missile dots and the target mark, and (over the sample game's last campaign
// mission) the radar's map window drawn from its own buffers; the member blocks' bars, texts and
// portraits; the target panel's name, digits and scan; the weapon list's bands and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTable.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleGlyphFont.h"
#include "game/interface/MemberStatusPanel.h"
#include "game/interface/RadarPanel.h"
#include "game/interface/TargetPanel.h"
#include "game/interface/WeaponListPanel.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"
#include "tests/game/interface/ConsoleFixture.h"

namespace {

namespace font = ConsoleGlyphFont;
using Point = std::array<int32_t, 2>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class RadarTest : public ConsoleFixture {
protected:
    // Entry i about unit `other` at distance d in direction (dx, 0, dz) of the player's axes.
    void Contact(int32_t i, CUnit* other, float d, float dx, float dz, bool known = true) {
        player->Know(i, other, d, known);
        player->GetContacts()[i].LocalDir = CVector3(dx, 0, dz);
    }
    CRadarPanel& Radar() { return *console->GetRadarPanel(); }
    bool Shown(int32_t sprite) { return Radar().GetMarks().IsShown(sprite); }
    Point At(int32_t sprite) { return Radar().GetMarks().GetPosition(sprite); }
};

TEST_F(RadarTest, DotsStandAtTheirDistanceWithinTheRange) {
    Build();
    player->SetRadar(100.0f, true);
    Radar().SetRangeMode(0);
    ASSERT_FLOAT_EQ(Radar().GetRange(), 100.0f);
    auto* friendUnit = AddUnit(nullptr, 0);
    // The scope's centre is (724, 72) under layout 1; 64 pixels stand for the range.
    const struct {
        const char* name;
        CUnit* unit;
        float d, dx, dz;
        bool known, shown;
        Point at;
        SpriteRect rect;
    } cases[] = {
        {"enemy on the edge ahead", enemy, 100.0f, 0, 1, true, true, {723, 7}, {175, 127, 177, 129}},
        {"friend on the edge right", friendUnit, 100.0f, 1, 0, true, true, {787, 71}, {183, 127, 185, 129}},
        {"half way left", enemy, 50.0f, -1, 0, true, true, {691, 71}, {175, 127, 177, 129}},
        {"just beyond", enemy, 100.5f, 0, 1, true, false, {}, {}},
        {"close but unknown", enemy, 10.0f, 0, 1, false, false, {}, {}},
        {"no live unit", enemy, -1.0f, 0, 1, true, false, {}, {}},
        // A unit whose position is not a number (a speed past the largest float) has no dot.
        {"distance not a number", enemy, kNaN, 0, 1, true, false, {}, {}},
        {"direction not a number", enemy, 50.0f, kNaN, kNaN, true, false, {}, {}},
        {"direction infinite", enemy, 50.0f, 0, -kInf, true, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Contact(5, c.unit, c.d, c.dx, c.dz, c.known);
        Updates(1);
        const int32_t dot = Radar().GetContactDot(5);
        EXPECT_EQ(Shown(dot), c.shown);
        if (c.shown) {
            EXPECT_EQ(At(dot), c.at);
            EXPECT_EQ(Radar().GetMarks().GetRect(dot), c.rect);
        }
        Contact(5, nullptr, 0, 0, 0);
        Updates(1);
    }
    // A dot keeps its colour while it stays shown.
    Contact(7, enemy, 20.0f, 0, 1);
    Updates(1);
    Contact(7, friendUnit, 20.0f, 0, 1);
    Updates(1);
    EXPECT_EQ(Radar().GetMarks().GetRect(Radar().GetContactDot(7)), (SpriteRect{175, 127, 177, 129}));
}

TEST_F(RadarTest, RangeModesTheTargetMarkAndMissiles) {
    Build();
    player->SetRadar(100.0f, true);
    player->SetSensorRange(400.0f);
    const struct {
        int32_t mode;
        float range;
        SpriteRect lamp;
    } modes[] = {{1, 200.0f, {241, 196, 250, 203}}, {2, 100.0f, {232, 196, 241, 203}}, {0, 400.0f, {232, 203, 241, 210}}};
    for (const auto& m : modes) {
        Radar().SetRangeMode(m.mode);
        EXPECT_FLOAT_EQ(Radar().GetRange(), m.range) << m.mode;
        EXPECT_EQ(Radar().GetMarks().GetRect(Radar().GetRangeLampSprite()), m.lamp);
    }
    Radar().SetRangeMode(3);
    EXPECT_EQ(Radar().GetRangeMode(), 0);
    Radar().SetRadarLamp(true);
    EXPECT_EQ(Radar().GetMarks().GetRect(Radar().GetRadarLampSprite()), (SpriteRect{230, 178, 253, 195}));

    // The target mark follows the target while it is plotted.
    Contact(1, enemy, 200.0f, 0, 1);
    player->SetTarget(enemy);
    Updates(1);
    EXPECT_TRUE(Shown(Radar().GetTargetMark()));
    EXPECT_EQ(At(Radar().GetTargetMark()), (Point{722, 38}));
    Radar().SetRangeMode(2);
    Updates(1);
    EXPECT_FALSE(Shown(Radar().GetTargetMark()));

    // Missiles within radar or sensor range are shown, even off the shortened scope.
    IncomingMissile* missiles = player->GetIncomingMissiles();
    missiles[0] = {reinterpret_cast<CBullet*>(this), CVector3(0, 0, 1), 300.0f, 1, 0};
    missiles[1] = {reinterpret_cast<CBullet*>(this), CVector3(0, 0, 1), 50.0f, 0, 1};
    missiles[2] = {nullptr, CVector3(0, 0, 1), 50.0f, 1, 1};
    missiles[3] = {reinterpret_cast<CBullet*>(this), CVector3(kNaN, 0, kNaN), 50.0f, 1, 1};  // seen from nowhere
    Updates(1);
    EXPECT_TRUE(Shown(Radar().GetMissileDot(0)));
    EXPECT_EQ(At(Radar().GetMissileDot(0)), (Point{723, 72 - 192 - 1}));
    EXPECT_FALSE(Shown(Radar().GetMissileDot(1)));
    EXPECT_FALSE(Shown(Radar().GetMissileDot(2)));
    EXPECT_FALSE(Shown(Radar().GetMissileDot(3)));
    for (IncomingMissile& m : std::span(missiles, kIncomingMissiles)) m = IncomingMissile{};

    // Without radar and sensor the range is 0 and the scope stays empty.
    player->SetRadar(0.0f, false);
    player->SetSensorRange(0.0f);
    Radar().SetRangeMode(0);
    Updates(1);
    EXPECT_FLOAT_EQ(Radar().GetRange(), 0.0f);
    EXPECT_FALSE(Shown(Radar().GetContactDot(1)));
    EXPECT_FALSE(Shown(Radar().GetTargetMark()));
    EXPECT_TRUE(console->Draw(false));
}

// The sample game's last campaign mission with its map on the recording device, and the
// console over it.
class RadarBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(gfx.Initialize(ContextFixture::GameDesc()));
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        manager = std::make_unique<CMissionMgr>(gfx.context.get(), nullptr, nullptr, ".");
        world = manager->BuildMission(0, 10, nullptr);
        ASSERT_NE(world, nullptr);
        console = std::make_unique<ConsoleSystem>(world, ".");
        ASSERT_TRUE(console->Init());
        world->SetConsole(console.get());
        world->Update();
    }
    void TearDown() override {
        if (world) world->SetConsole(nullptr);
        console.reset();
        manager.reset();
        platform::SetProgramFolder({});
    }

    size_t CallAt(const std::string& call) const {
        const auto& calls = gfx.record.calls;
        return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    ContextFixture gfx;
    std::unique_ptr<CMissionMgr> manager;
    CBattleWorld* world = nullptr;
    std::unique_ptr<ConsoleSystem> console;
};

TEST_F(RadarBuffersTest, TheMapWindowIsAnIndexedQuadInDynamicBuffers) {
    CRadarPanel* radar = console->GetRadarPanel();
    ASSERT_NE(radar, nullptr);
    const gfx::VertexBuffer* vertices = radar->GetMapVertices();
    const gfx::IndexBuffer* indices = radar->GetMapIndices();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(vertices->GetLength(), 112u);
    EXPECT_EQ(indices->GetLength(), 24u);
    for (const gfx::Buffer* buffer : {static_cast<const gfx::Buffer*>(vertices), static_cast<const gfx::Buffer*>(indices)}) {
        EXPECT_EQ(buffer->GetUsage(), gfx::D3DUSAGE_DYNAMIC | gfx::D3DUSAGE_WRITEONLY);
        EXPECT_EQ(buffer->GetPool(), gfx::D3DPOOL_DEFAULT);
    }
    EXPECT_EQ(vertices->GetFVF(), 0x144u);
    EXPECT_EQ(indices->GetFormat(), gfx::D3DFMT_INDEX16);
    const uint16_t quad[6] = {0, 1, 3, 1, 2, 3};
    EXPECT_EQ(std::memcmp(indices->GetData(), quad, sizeof quad), 0);

    // Every update turns the window and writes it into the vertex buffer.
    for (int frame = 0; frame < 3; ++frame) {
        world->Update();
        console->Update(false);
        EXPECT_EQ(std::memcmp(vertices->GetData(), radar->GetMapQuad().data(), 112), 0) << "frame " << frame;
    }
    gfx.ForgetCalls();
    ASSERT_TRUE(radar->Draw());
    // The map window is drawn first (the marks and the frame over it), from its buffers.
    const auto& calls = gfx.record.calls;
    const auto draw = std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("Draw", 0) == 0; });
    ASSERT_NE(draw, calls.end());
    EXPECT_EQ(*draw, "DrawIndexedPrimitive(4,0,0,4,0,2)");
    const size_t at = size_t(draw - calls.begin());
    EXPECT_LT(CallAt("SetStreamSource(0,buffer,0,28)"), at);
    EXPECT_LT(CallAt("SetIndices(buffer)"), at);
}

// A member's controller with the AI number that picks its portrait.
class FaceAi : public FakeAi {
public:
    FaceAi(CBattleWorld* world, int32_t face) : FakeAi(world) { AiNumber = face; }
};

class MemberStatusTest : public ConsoleFixture {
protected:
    void AddMembers() override {
        const int32_t faces[4] = {2, 0, 7, 12};
        for (int32_t slot : {0, 2, 3}) {
            CSquadMember* member = squad->GetMember(slot);
            member->SetName(("Mate " + std::to_string(slot)).c_str());
            mates[slot] = AddUnit(member, 0);
            ais[slot] = new FaceAi(world.get(), faces[slot]);
            member->AttachController(ais[slot]);
        }
    }
    CMemberStatusPanel& Panel() { return *console->GetMemberStatusPanel(); }
    std::string Text(int32_t block, CMemberStatusPanel::Line line) { return Panel().GetLineText(block, line); }

    ConsoleUnit* mates[4] = {};
    FaceAi* ais[4] = {};
};

TEST_F(MemberStatusTest, BlocksShowTheOtherMembers) {
    playerSlot = 1;
    Build();
    // Slots 0, 2 and 3 in blocks 0-2; the player's own slot 1 is never shown.
    const struct {
        int32_t block, slot;
        bool portrait;
        SpriteRect face;
    } blocks[] = {{0, 0, true, {75, 1, 111, 45}}, {1, 2, true, {38, 46, 74, 90}}, {2, 3, false, {}}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.block);
        CSquadMember* member = nullptr;
        int32_t at[2] = {};
        EXPECT_EQ(Panel().GetMemberFace(b.block, &member, at), b.portrait);
        EXPECT_EQ(member, squad->GetMember(b.slot));
        EXPECT_EQ(Text(b.block, CMemberStatusPanel::kNameLine), "Mate " + std::to_string(b.slot));
        if (b.portrait) { EXPECT_EQ((Point{at[0], at[1]}), (Point{649, 161 + 63 * b.block})); }
    }
    // The console hides the scene under the two portraits shown (a picture without alpha); the
    // rest lets it show through here (images with alpha, no target, no map under the radar).
    EXPECT_EQ(console->OpaqueRects(), (std::vector<ScreenRect>{{649, 161, 685, 205}, {649, 224, 685, 268}}));
    EXPECT_EQ(CMemberStatusPanel::FaceRect(2), (SpriteRect{75, 1, 111, 45}));
    EXPECT_EQ(CMemberStatusPanel::FaceRect(7), (SpriteRect{38, 46, 74, 90}));
    EXPECT_EQ(Text(0, CMemberStatusPanel::kMoveLine), platform::Utf8ToCp932("移動停止"));
    EXPECT_EQ(Text(0, CMemberStatusPanel::kAttackLine), platform::Utf8ToCp932("通常攻撃 NONE"));

    // Bars by durability, the lowest row to 0.33 and the middle to 0.66.
    const struct {
        int32_t durability;
        SpriteRect bar;
    } bars[] = {{33, {127, 174, 160, 177}}, {34, {127, 170, 161, 173}}, {66, {127, 170, 193, 173}},
                {67, {127, 166, 194, 169}}, {100, {127, 166, 227, 169}}, {0, {127, 166, 127, 169}}};
    for (const auto& b : bars) {
        mates[2]->SetDurability(b.durability);
        Updates(1);
        EXPECT_EQ(Panel().GetFrames().GetRect(Panel().GetBar(1)), b.bar) << b.durability;
    }

    // A member on a route: "移動", and the move line "ルート移動" from the next update.
    auto* controller = static_cast<CPlayerController*>(world->GetPlayerController());
    ais[3]->SetOrderState(2);
    squad->GetMember(3)->Update();
    ASSERT_EQ(squad->GetMember(3)->GetStatus(), 3);
    Updates(1);
    EXPECT_EQ(Text(2, CMemberStatusPanel::kStateLine), platform::Utf8ToCp932("移動"));
    EXPECT_EQ(controller->GetMemberOrder(3), 1);
    Updates(1);
    EXPECT_EQ(Text(2, CMemberStatusPanel::kMoveLine), platform::Utf8ToCp932("ルート移動"));

    // The attack line names the selected slot and its rounds when the mode changes.
    auto* gun = new CWeapon(0, 0);
    gun->SetAmmo(120);
    mates[0]->SetWeaponAt(1, gun);
    mates[0]->SetSelected(1);
    controller->SetMemberAttackMode(0, 3);
    Updates(1);
    EXPECT_EQ(Text(0, CMemberStatusPanel::kAttackLine), platform::Utf8ToCp932("攻撃停止 RH : 120"));
    mates[0]->SetWeaponAt(1, nullptr);
    gun->Release();

    // Selection frames for the panel's members only.
    Panel().SetSelected(squad->GetMember(2), true);
    Panel().SetSelected(squad->GetMember(1), true);
    Panel().SetSelected(nullptr, true);
    EXPECT_TRUE(Panel().GetFrames().IsShown(Panel().GetSelectionFrame(1)));
    EXPECT_FALSE(Panel().GetFrames().IsShown(Panel().GetSelectionFrame(0)));
    Panel().SetSelected(squad->GetMember(2), false);
    EXPECT_FALSE(Panel().GetFrames().IsShown(Panel().GetSelectionFrame(1)));
}

class TargetPanelTest : public ConsoleFixture {
protected:
    CTargetPanel& Panel() { return *console->GetTargetPanel(); }
    std::string Name() {
        const auto name = Panel().GetName();
        return std::string(name.begin(), name.end());
    }
    // The digit each digit sprite shows, most significant first.
    std::string Digits(int32_t count, int32_t (CTargetPanel::*sprite)(int32_t) const) {
        std::string out;
        for (int32_t i = 0; i < count; ++i) {
            const SpriteRect r = Panel().GetGlyphs().GetRect((Panel().*sprite)(i));
            out += char('0' + (r[0] - 61) / 6);
        }
        return out;
    }
};

TEST_F(TargetPanelTest, NameDigitsAndScanOfTheTarget) {
    Build();
    const std::string blank(1, char(0x80));
    Updates(1);
    EXPECT_EQ(Name(), "NONE     " + blank);
    EXPECT_EQ(Digits(6, &CTargetPanel::GetDistanceDigit), "000000");
    EXPECT_EQ(Digits(3, &CTargetPanel::GetDurabilityDigit), "000");
    EXPECT_FALSE(Panel().GetGlyphs().IsShown(Panel().GetScanBar()));

    enemy->SetName("LONGTARGET-7");
    enemy->SetDurability(75);
    player->Know(1, enemy, 1234.9f);
    player->SetTarget(enemy);
    const struct {
        int32_t scan;
        std::string name;
        int32_t barRight;
    } scans[] = {{0, "UNKNOWN  " + blank, 1}, {500, "UNKNOWN  " + blank, 41}, {999, "UNKNOWN  " + blank, 80},
                 {1000, "LONGTARGET", 81}};
    for (const auto& s : scans) {
        player->GetContacts()[1].ScanProgress = s.scan;
        Updates(1);
        EXPECT_EQ(Name(), s.name) << s.scan;
        EXPECT_EQ(Panel().GetGlyphs().GetRect(Panel().GetScanBar())[2], s.barRight) << s.scan;
    }
    EXPECT_EQ(Digits(6, &CTargetPanel::GetDistanceDigit), "001234");
    EXPECT_EQ(Digits(3, &CTargetPanel::GetDurabilityDigit), "075");
    // "L" (glyph 43, 5 wide) then "O" (glyph 46) one pixel after it, from (10, 505).
    EXPECT_EQ(Panel().GetGlyphs().GetRect(Panel().GetNameGlyph(0)), (SpriteRect{font::Left(43), 0, font::Left(43) + 5, 9}));
    EXPECT_EQ(Panel().GetGlyphs().GetPosition(Panel().GetNameGlyph(0)), (Point{10, 505}));
    EXPECT_EQ(Panel().GetGlyphs().GetPosition(Panel().GetNameGlyph(1)), (Point{16, 505}));

    // A scan that stands still shows the label steadily; one that climbs blinks it, 20
    // frames on and 20 off.
    Updates(30);
    EXPECT_TRUE(Panel().GetGlyphs().IsShown(Panel().GetScanLabel()));
    enemy->SetName("Short");
    player->GetContacts()[1].ScanProgress = 0;
    std::string blinks;
    for (int i = 0; i < 42; ++i) {
        player->GetContacts()[1].ScanProgress += 10;
        Updates(1);
        blinks += Panel().GetGlyphs().IsShown(Panel().GetScanLabel()) ? '1' : '0';
    }
    EXPECT_EQ(blinks, std::string(19, '1') + std::string(20, '0') + std::string(3, '1'));
    player->GetContacts()[1].ScanProgress = 1000;
    Updates(2);
    EXPECT_EQ(Name(), "Short" + std::string(5, char(0x80)));

    // Losing the target shows NONE again.
    player->SetTarget(nullptr);
    Updates(1);
    EXPECT_EQ(Name(), "NONE     " + blank);
}

// A scanned target's name in CP932, as the unit list names the sample's machines: the font
// shows single bytes only, so the second byte of a double-byte character shows as a blank,
// not as a letter; single bytes keep their glyphs and a character the tenth byte would split
// is left out.
TEST_F(TargetPanelTest, DoubleByteCharactersOfTheNameShowAsBlanks) {
    Build();
    player->Know(1, enemy, 500.0f);
    player->GetContacts()[1].ScanProgress = 1000;
    player->SetTarget(enemy);
    const std::string blank(1, char(0x80));
    const struct {
        const char* name;
        std::string shown;
    } cases[] = {
        // "ガーディアン": lead bytes 0x83 and 0x81 show blank already; their second bytes
        // 0x4B, 0x5B, 0x66, 0x42, 0x41 would read "K[fBA".
        {"\x83\x4b\x81\x5b\x83\x66\x83\x42\x83\x41\x83\x93",
         "\x83" + blank + "\x81" + blank + "\x83" + blank + "\x83" + blank + "\x83" + blank},
        {"GL-4 \x83\x4f\x83\x8c", "GL-4 \x83" + blank + "\x83" + blank + blank},
        {"ABCDEFGHI\x83\x4f", "ABCDEFGHI" + blank},
        {"ABCDEFGH\x83\x4f", "ABCDEFGH\x83" + blank},
        {"PLX-12A", "PLX-12A" + std::string(3, char(0x80))},
        {"\xb1\xb2Z", "\xb1\xb2Z" + std::string(7, char(0x80))},  // half-width kana are single bytes
    };
    for (const auto& c : cases) {
        enemy->SetName(c.name);
        Updates(1);
        EXPECT_EQ(Name(), c.shown) << c.name;
    }
}

class WeaponListTest : public ConsoleFixture {
protected:
    void AddMembers() override {
        // The third in CP932: "GL-4 " and two katakana, as the sample's weapon names run.
        const char* names[3] = {"RIFLE-A", "LAUNCHER-LONG", "GL-4 \x83\x4f\x83\x8c"};
        const int32_t slots[3] = {0, 1, 2};
        for (int i = 0; i < 3; ++i) {
            guns[i] = new CWeapon(0, i);
            WeaponParam param;
            std::snprintf(param.Name, sizeof param.Name, "%s", names[i]);
            guns[i]->SetData(param);
            guns[i]->SetAmmo(uint32_t(i == 0 ? 1234 : i == 1 ? 0 : 12345));
            player->SetWeaponAt(slots[i], guns[i]);
        }
    }
    void TearDown() override {
        for (int k = 0; k < 6; ++k) player->SetWeaponAt(k, nullptr);
        for (CWeapon* gun : guns) gun->Release();
        ConsoleFixture::TearDown();
    }
    CWeaponListPanel& Panel() { return *console->GetWeaponListPanel(); }
    SpriteRect Rect(int32_t sprite) { return Panel().GetBatch().GetRect(sprite); }

    CWeapon* guns[3] = {};
};

TEST_F(WeaponListTest, LinesShowSlotsRoundsAndBands) {
    Build();
    const std::string blank(1, char(0x80));
    const auto text = [&](int k) { return std::string(Panel().GetLine(k).text, CWeaponListPanel::kGlyphs); };
    EXPECT_EQ(text(0), "\x7fH:RIFLE-A" + blank);
    EXPECT_EQ(text(1), "\x7fH:LAUNCHER");
    EXPECT_EQ(text(2), "\x7fS:GL-4 \x83" + blank + blank) << "a double-byte character shows as blanks";
    EXPECT_EQ(text(4), "\x7fP:NONE" + std::string(4, char(0x80)));
    // Frames: bright rows for slots equipped at the start, dim for the others.
    EXPECT_EQ(Rect(Panel().GetLine(0).frame), (SpriteRect{0, 72, 87, 102}));
    EXPECT_EQ(Rect(Panel().GetLine(5).frame), (SpriteRect{88, 102, 175, 132}));
    EXPECT_EQ(Panel().GetBatch().GetPosition(Panel().GetLine(5).frame), (Point{708, 547}));

    // The raised weapon takes the raised rows; with the target within the left-hand
    // weapon's range only line 0 is bright.
    guns[0]->SetReady(4);
    player->Know(1, enemy, 50.0f);
    player->GetContacts()[1].InWeaponRange[0] = 1;
    player->SetTarget(enemy);
    Updates(1);
    const struct {
        int32_t line;
        int32_t bulletTop, letterTop, digitTop;  // the bullet (lower row), "H" (upper), digits
        std::string digits;
    } lines[] = {
        {0, 9, 0, 0, "1234"},      // bright, raised
        {1, 36 + 27, 36 + 18, 18, "0000"},       // dim text out of range; bright digits of a weapon
        {2, 36 + 27, 36 + 18, 18, "9999"},       // four digits at the most
        {4, 36 + 27, 36 + 18, 36 + 18, "0000"},  // an empty slot: all dim
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        const CWeaponListPanel::Line& line = Panel().GetLine(l.line);
        EXPECT_EQ(Rect(line.glyphs[0])[1], l.bulletTop);
        EXPECT_EQ(Rect(line.glyphs[2])[1], l.letterTop);  // ":" is glyph 25, upper row
        std::string digits;
        for (int32_t d : line.digits) {
            EXPECT_EQ(Rect(d)[1], l.digitTop);
            digits += char('0' + (Rect(d)[0] - 61) / 6);
        }
        EXPECT_EQ(digits, l.digits);
    }
    // Without a target every line is dim.
    player->SetTarget(nullptr);
    Updates(1);
    EXPECT_EQ(Rect(Panel().GetLine(0).glyphs[2])[1], 36);
    EXPECT_EQ(Panel().GetLine(0).inRange, 0);
}

}  // namespace
