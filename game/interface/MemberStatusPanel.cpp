/*
 * Keeps one block of sprites and text for each squad member other than the player's own. Init
 * assigns members to blocks and builds the pictures; Update then polls each built block and
 * compares the member's status, attack mode and move order with the values last shown, so a line
 * is rewritten only on a change. The three Set...Text methods store the new value, compose the
 * line and hand it to Write, which fills both the block's own copy and its text surface. Release
 * turns the blocks back to unbuilt, and Update passes over them until Init runs again.
 */
#include "game/interface/MemberStatusPanel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/render/TextSurface.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/DurabilityBar.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr SpriteRect kSelectionRect = {179, 178, 219, 226};
constexpr SpriteRect kBarFrameRect = {127, 160, 229, 165};
// Height from one block to the next. Init writes the same 63 out in its own sums, so both must
// change together, or GetMemberFace reports a place where no portrait is drawn.
constexpr int32_t kBlockStep = 63;
constexpr DurabilityBar kMemberBar = {127, 100, 3, 166, 170, 174, 166};

// Texts by status code 0-14, attack mode 0-3 and move order 0-2 (UTF-8; CP932 when shown).
constexpr const char* kStates[] = {"ミッション未参加", "待機", "移動", "移動", "停止", "退却", "攻撃", "狙撃",
                                   "護衛", "防御", "索敵", "ジャミング", "補給", "撃破", "作戦離脱"};
constexpr const char* kAttackModes[] = {"通常攻撃", "狙撃", "ジャミング", "攻撃停止"};
constexpr const char* kMoveOrders[] = {"フォーメーション", "ルート移動", "移動停止"};
constexpr const char* kSlotLabels[kWeaponSlots] = {"LH", "RH", "LS", "RS", "LP", "RP", "B1", "B2", "B3", "B4", "B5"};

// The table's text in CP932, empty for a value outside it.
template <size_t N>
std::string Pick(const char* const (&table)[N], int32_t value) {
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. An
    // unknown code therefore gives an empty line instead of a read past the table.
    return value >= 0 && size_t(value) < N ? platform::Utf8ToCp932(table[value]) : std::string();
}

}  // namespace

CMemberStatusPanel::CMemberStatusPanel(ConsoleSystem* console) : CConsolePanel(console) {}

CMemberStatusPanel::~CMemberStatusPanel() { Release(); }

SpriteRect CMemberStatusPanel::BarRect(float life) { return DurabilityBarRect<double>(kMemberBar, life); }

// Faces are 36 by 44 pixels in cells 37 wide and 45 high, six to a row. Face 5 ends the first row
// at x 186; face 7 is the second of the next row: {38, 46, 74, 90}.
SpriteRect CMemberStatusPanel::FaceRect(int32_t f) {
    return f <= 5 ? SpriteRect{37 * f + 1, 1, 37 * f + 37, 45} : SpriteRect{37 * (f - 6) + 1, 46, 37 * (f - 6) + 37, 90};
}

// Null without a world, and also when the world's controller is of another type, so callers have
// to test the result.
CPlayerController* CMemberStatusPanel::Player() const {
    CBattleWorld* world = World();
    return world ? dynamic_cast<CPlayerController*>(world->GetPlayerController()) : nullptr;
}

bool CMemberStatusPanel::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kTopRightLayouts, layout);
    m_ox = o.x, m_oy = o.y;
    CBattleWorld* world = World();
    CSquad* squad = world ? world->GetPlayerSquad() : nullptr;
    size_t filled = 0;
    // Packs the members into the blocks without gaps, leaving out empty slots and the player. With
    // the player in slot 1, slots 0, 2 and 3 go to blocks 0, 1 and 2. A block's index is thus not
    // its squad slot, and calls to the player controller must use GetSlot().
    for (int32_t slot = 0; squad && slot < 4 && filled < m_blocks.size(); ++slot) {
        CSquadMember* member = squad->GetMember(slot);
        if (member && member != world->GetPlayerMember()) m_blocks[filled++].member = member;
    }
    m_portraits.Create(m_console, kBlocks, "Pilot.bmp");
    // Three sprites for each block: the selection frame, the bar's frame and the bar.
    m_frames.Create(m_console, 3 * kBlocks, "Keiki02.tga");
    m_texts.Create(m_console, 30, "Keiki07.tga");
    for (int32_t q = 0; q < kBlocks; ++q) {
        Block& b = m_blocks[size_t(q)];
        // The face number comes from the controller, so a member without one gets no pictures and
        // its block stays unbuilt.
        if (!b.member || !b.member->GetController()) continue;
        b.built = true;
        const int32_t y = 63 * q + m_oy;
        const int32_t face = b.member->GetController()->GetAiNumber();
        // A face number outside 0-10 leaves the portrait at -1; GetMemberFace then returns false
        // for this block.
        if (face >= 0 && face <= 10) b.portrait = m_portraits.Add(FaceRect(face), 489 + m_ox, 161 + y, true);
        // Added hidden; SetSelected shows it. It starts two pixels left of and above the portrait
        // and is four pixels larger each way, so it surrounds the face evenly.
        b.selection = m_frames.Add(kSelectionRect, 487 + m_ox, 159 + y, false);
        b.barFrame = m_frames.Add(kBarFrameRect, 528 + m_ox, 161 + y, true);
        b.bar = m_frames.Add(BarRect(1.0f), 529 + m_ox, 162 + y, true);
        const int32_t xs[kLines] = {489, 528, 528, 528}, ys[kLines] = {148, 167, 179, 191};
        for (int32_t line = 0; line < kLines; ++line) {
            const SpriteRect strip = {1, 49 * q + 12 * line + 1, 103, 49 * q + 12 * line + 13};
            b.surfaces[size_t(line)] = MakeConsoleText(m_texts, xs[line] + m_ox, ys[line] + y, strip, 12, false);
        }
        // The surfaces must exist by now, since Write sends the text to them at once. Attack mode
        // 0 and move order 2 are only starting values; the first Update with a player controller
        // replaces them where the controller reports something else.
        Write(b, kNameLine, b.member->GetName());
        SetAttackModeText(q, 0);
        SetMoveOrderText(q, 2);
        SetStateText(q, b.member->GetStatus());
    }
    return Reset();
}

void CMemberStatusPanel::Release() {
    for (Block& b : m_blocks) {
        // The surfaces go before m_texts, the batch they were made from.
        for (auto& surface : b.surfaces) surface.reset();
        b.portrait = b.selection = b.barFrame = b.bar = -1;
        b.built = false;
    }
    m_portraits.Release();
    m_frames.Release();
    m_texts.Release();
}

// Cuts the text to 63 bytes at a character boundary and clears the buffer first, so the terminator
// is in place and nothing of a longer old text remains. The copy in texts is kept even without a
// surface, so GetLineText still answers. Null counts as empty text.
void CMemberStatusPanel::Write(Block& b, Line line, const char* cp932) {
    const std::string_view cut = platform::CutAtCharBoundary(cp932 ? cp932 : "", sizeof b.texts[line] - 1);
    std::memset(b.texts[line], 0, sizeof b.texts[line]);
    std::memcpy(b.texts[line], cut.data(), cut.size());
    if (CTextSurface* surface = b.surfaces[size_t(line)].get()) {
        surface->SetText(0, 0, b.texts[line]);
        surface->Update();
    }
}

void CMemberStatusPanel::SetStateText(int32_t q, int32_t code) {
    if (q < 0 || q >= kBlocks) return;
    Block& b = m_blocks[size_t(q)];
    // Stored even when the code has no text; otherwise Update would see a difference and rewrite
    // the line on every pass.
    b.state = code;
    // This changes the controller and not just the display. Update compares the move order after
    // the status, so the move line can follow in the same pass.
    if (code == 3 && b.member) {
        if (CPlayerController* player = Player()) player->SetMemberOrder(b.member->GetSlot(), 1);
    }
    // The temporary string lives until the end of this statement, which is long enough because
    // Write copies it.
    Write(b, kStateLine, Pick(kStates, code).c_str());
}

void CMemberStatusPanel::SetAttackModeText(int32_t q, int32_t mode) {
    if (q < 0 || q >= kBlocks) return;
    Block& b = m_blocks[size_t(q)];
    b.attackMode = mode;
    const CUnit* unit = b.member ? b.member->GetUnit() : nullptr;
    const int32_t slot = unit ? unit->GetSelectedWeapon() : -1;
    const CWeapon* weapon = unit ? unit->GetWeapon(slot) : nullptr;
    const std::string name = Pick(kAttackModes, mode);
    char text[64] = {};
    // With slot 1 and 30 rounds the line ends in "RH : 30"; a slot without a weapon shows 0
    // rounds, and no unit or a slot outside the table gives "NONE". The longest mode name takes 10
    // bytes, so even a ten-digit count needs only 26 bytes of the 64.
    if (slot >= 0 && slot < kWeaponSlots)
        std::snprintf(text, sizeof text, "%s %s : %u", name.c_str(), kSlotLabels[slot], weapon ? weapon->GetAmmo() : 0u);
    else
        std::snprintf(text, sizeof text, "%s NONE", name.c_str());
    Write(b, kAttackLine, text);
}

void CMemberStatusPanel::SetMoveOrderText(int32_t q, int32_t order) {
    if (q < 0 || q >= kBlocks) return;
    Block& b = m_blocks[size_t(q)];
    b.moveOrder = order;
    Write(b, kMoveLine, Pick(kMoveOrders, order).c_str());
}

bool CMemberStatusPanel::Update() {
    CPlayerController* player = Player();
    for (int32_t q = 0; q < kBlocks; ++q) {
        Block& b = m_blocks[size_t(q)];
        // A built block is certain to have a member, so the calls below need no null test for it.
        if (!b.built) continue;
        const CUnit* unit = b.member->GetUnit();
        // Without a unit the bar is set for a ratio of 0.
        m_frames.SetRect(b.bar, BarRect(unit ? unit->GetLifeRatio() : 0.0f));
        if (b.member->GetStatus() != b.state) SetStateText(q, b.member->GetStatus());
        // Attack mode and move order come from the player controller; without one both lines keep
        // their last text, while bar and state still follow the member.
        if (!player) continue;
        const int32_t slot = b.member->GetSlot();
        if (player->GetMemberAttackMode(slot) != b.attackMode) SetAttackModeText(q, player->GetMemberAttackMode(slot));
        if (player->GetMemberOrder(slot) != b.moveOrder) SetMoveOrderText(q, player->GetMemberOrder(slot));
    }
    return true;
}

void CMemberStatusPanel::AddOpaqueRects(std::vector<ScreenRect>& out) const { m_portraits.AddOpaqueRects(out); }

bool CMemberStatusPanel::Draw() {
    // The portraits come first, so that the bars and selection frames are drawn after them.
    m_portraits.Draw();
    m_frames.Draw();
    m_texts.Draw();
    return true;
}

bool CMemberStatusPanel::GetMemberFace(int32_t q, CSquadMember** member, int32_t position[2]) const {
    if (q < 0 || q >= kBlocks) return false;
    const Block& b = m_blocks[size_t(q)];
    // The member is handed out before the portrait test, so a caller gets it even when the result
    // is false. Only an index out of range leaves it unwritten.
    if (member) *member = b.member;
    if (b.portrait < 0 || !position) return false;
    position[0] = 489 + m_ox;
    position[1] = 161 + kBlockStep * q + m_oy;
    return true;
}

void CMemberStatusPanel::SetSelected(CSquadMember* member, bool selected) {
    // Empty blocks hold a null member, so a null argument would match them in the loop.
    if (!member) return;
    for (const Block& b : m_blocks) {
        if (b.member == member) m_frames.Show(b.selection, selected);
    }
}
