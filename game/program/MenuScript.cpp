/*
 * Turns a script text into steps and plays them against the running game. ParseLine makes one step
 * of a line, or two of a click; Frame then passes steps to Run until one needs a later frame, and
 * writes the script's mouse and keys into the input for the update that follows. Conditions are
 * checked as strings: Values reads the present screen, lobby or battle, and Check looks for the
 * wanted value among the results. m_next, m_waited and m_state carry the progress from frame to
 * frame, so Parse has to come before the first Frame.
 */
#include "game/program/MenuScript.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/core/DirectInput.h"
#include "engine/core/ImeEdit.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeCommandMenu.h"
#include "game/menus/LobbyScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/ServerSelectScreen.h"
#include "game/net/NetGame.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayClient.h"
#include "game/program/GameFlow.h"
#include "platform/encoding/Encoding.h"
#include "platform/input/KeyCodes.h"

namespace {

// The codes a WM_CHAR message carries for these two keys.
constexpr uint8_t kEnterChar = 13, kBackspaceChar = 8;

// A carriage return is stripped at the end only, which lets texts with Windows line ends parse
// like others. The result points into the caller's text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The number must fill the whole text: "-5" is read, while "", "+5", "12a" and values beyond 32
// bits are refused. A refused "12a" still leaves 12 in out.
bool ToInt(std::string_view text, int32_t& out) {
    auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && at == text.data() + text.size();
}

// For failure messages: a and b give "[a], [b]". The brackets make an empty value visible as "[]",
// distinct from "nothing" for no values at all.
std::string Join(const std::vector<std::string>& values) {
    std::string joined;
    for (const std::string& value : values) joined += (joined.empty() ? "[" : ", [") + value + "]";
    return joined.empty() ? "nothing" : joined;
}

const char* PhaseName(int32_t state, const char* const (&names)[4]) { return state >= 0 && state < 4 ? names[state] : "?"; }

// Squad 0, slot 0 gives "F1"; squad 1, slot 3 gives "H4". The digit is a single character, so
// slots above 8 would not come out as numbers.
std::string SeatName(int32_t squad, int32_t slot) { return std::string(squad == 0 ? "F" : "H") + char('1' + slot); }

std::string ScreenValue(CGameFlow& flow) {
    if (flow.GetBattleScene()) return "battle";
    CMenuFrontEnd* menus = flow.GetFrontEnd();
    // A screen that is not yet or no longer active counts as none, so a wait on its number also
    // waits until it has become active.
    if (!menus || !menus->GetScreen() || menus->GetScreen()->GetState() != CMenuScreen::kActive) return "-";
    return std::to_string(menus->GetScreenId());
}

std::vector<std::string> SessionRows(CMenuFrontEnd& menus) {
    std::vector<std::string> rows;
    const HostList* list = menus.GetNetGame() ? menus.GetNetGame()->GetSessionList() : nullptr;
    // Any screen but server select gives no rows, even if the network game still holds a list.
    if (!list || !dynamic_cast<CServerSelectScreen*>(menus.GetScreen())) return rows;
    for (const auto& entry : *list) {
        std::string row;
        for (const std::string& column : CServerSelectScreen::RowTexts(*entry))
            row += (row.empty() ? "" : " | ") + platform::Cp932ToUtf8(column);
        rows.push_back(row);
    }
    return rows;
}

// Names other than start and box read the log; Values sends only those three here.
std::vector<std::string> LobbyValues(const std::string& name, CMenuFrontEnd& menus) {
    auto* lobby = dynamic_cast<CLobbyScreen*>(menus.GetScreen());
    if (!lobby) return {};
    if (name == "start") {
        const int32_t state = lobby->GetStartButton().GetState();
        return {state == CSpriteButton::kHidden ? "hidden" : state == CSpriteButton::kAlternate ? "disabled" : "usable"};
    }
    if (name == "box") return {PhaseName(lobby->GetErrorBoxState(), {"hidden", "opening", "open", "closing"})};
    std::vector<std::string> lines;
    for (int32_t i = 0; i < lobby->GetLog().GetCount(); ++i) {
        // Cleared for each line, so no text of the line before can show through.
        char text[CLobbyScreen::kLineBytes] = {};
        lobby->GetLog().GetItemText(i, text, sizeof text);
        lines.push_back(platform::Cp932ToUtf8(text));
    }
    return lines;
}

std::vector<std::string> RosterValues(const std::string& name, const CLobbyRoster& roster) {
    std::vector<std::string> values;
    if (name == "players") {
        int32_t count = 0;
        // The count is a value even at zero, so "expect players = 0" can hold, whereas seat and
        // ready give an empty list when nobody matches.
        for (int32_t i = 0; i < CLobbyRoster::kRoomSize; ++i) count += roster.GetRoomEntry(i)->player ? 1 : 0;
        return {std::to_string(count)};
    }
    for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad) {
        for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) {
            const SessionPlayer* player = roster.GetSlotPlayerId(squad, slot);
            if (!player) continue;
            if (name == "seat") values.push_back(SeatName(squad, slot) + " " + platform::Cp932ToUtf8(player->name));
            if (name == "ready" && roster.GetSlotReady(squad, slot)) values.push_back(SeatName(squad, slot));
        }
    }
    return values;
}

const char* MenuStateName(int32_t state) {
    switch (state) {
    case CMapModeCommandMenu::kClosed: return "closed";
    case CMapModeCommandMenu::kMain: return "main";
    case CMapModeCommandMenu::kMoveMenu: return "move";
    case CMapModeCommandMenu::kAttackModeMenu: return "attack-mode";
    case CMapModeCommandMenu::kSearchMenu: return "search";
    default: return "?";
    }
}

std::vector<std::string> MemberOrders(CBattleWorld& world) {
    static constexpr const char* kOrders[3] = {"formation", "route", "stop"};
    const auto* player = dynamic_cast<const CPlayerController*>(world.GetPlayerController());
    const CSquad* squad = world.GetPlayerSquad();
    std::vector<std::string> values;
    // Without a player controller or a squad the loop does not run and the list stays empty.
    for (int32_t slot = 0; player && squad && slot < 4; ++slot) {
        if (!squad->GetMember(slot)) continue;
        const int32_t order = player->GetMemberOrder(slot);
        // Squad 0 is passed whatever squad the player has, so members are named F1 to F4.
        values.push_back(SeatName(0, slot) + " " + (order >= 0 && order < 3 ? kOrders[order] : "?"));
    }
    return values;
}

// What a battle shows: its view, and map mode's prompt, menu and the orders it gave.
std::vector<std::string> BattleValues(const std::string& name, CBattleScene& battle) {
    if (name == "view") {
        static constexpr const char* kViews[3] = {"battle", "map", "end"};
        const int32_t view = battle.GetView();
        return {view >= 0 && view < 3 ? kViews[view] : "?"};
    }
    CBattleWorld* world = battle.GetWorld();
    // Needs only the world, so it is answered before the map mode checks and works without a
    // command menu.
    if (name == "order") return world ? MemberOrders(*world) : std::vector<std::string>{};
    const MapMode* map = battle.GetMapMode();
    const CMapModeCommandMenu* menu = map ? map->GetCommandMenu() : nullptr;
    // No menu means no value, not "closed": "wait menu = closed" goes on waiting until map mode
    // has a menu.
    if (!menu) return {};
    if (name == "prompt") return {menu->GetPrompt()};
    return {MenuStateName(menu->GetState())};
}

bool IsBattleName(const std::string& name) { return name == "view" || name == "prompt" || name == "menu" || name == "order"; }

// What a condition's name reads of the game now.
std::vector<std::string> Values(const std::string& name, CGameFlow& flow) {
    if (name == "screen") return {ScreenValue(flow)};
    // Without a battle these names have no values, so a wait lasts until one starts and an expect
    // fails.
    if (IsBattleName(name)) return flow.GetBattleScene() ? BattleValues(name, *flow.GetBattleScene()) : std::vector<std::string>{};
    CMenuFrontEnd* menus = flow.GetFrontEnd();
    if (!menus) return {};
    if (name == "panel") {
        auto* select = dynamic_cast<CServerSelectScreen*>(menus->GetScreen());
        if (!select) return {};
        return {PhaseName(select->GetPanelState(), {"closed", "opening", "open", "closing"})};
    }
    if (name == "row") return SessionRows(*menus);
    if (name == "players" || name == "seat" || name == "ready") return RosterValues(name, menus->GetRoster());
    return LobbyValues(name, *menus);
}

// Lets Parse refuse a misspelt name at once instead of leaving it to a wait that runs out. Keep
// the list in step with Values, where a name that has no branch ends up reading the lobby log.
bool KnownName(std::string_view name) {
    for (const char* known :
         {"screen", "panel", "row", "players", "seat", "ready", "start", "box", "log", "view", "prompt", "menu", "order"})
        if (name == known) return true;
    return false;
}

// The picture goes to the program folder first (where the context writes), then to its place.
bool WriteShot(CGameFlow& flow, CY3DVisualContext& visual, const std::string& path) {
    // The script runs before the frame's update, so this draws the state the last update left,
    // without relying on the loop's render, which may be skipped.
    if (CBattleScene* battle = flow.GetBattleScene())
        battle->Render();
    else if (CMenuFrontEnd* menus = flow.GetFrontEnd())
        menus->Draw();
    else
        return false;
    if (!visual.CreateCaptureSurface()) return false;
    // Full screen shoots the presented frame, a window its back buffer.
    if (visual.IsFullScreen()) visual.Present();
    return visual.SaveScreenShotAs(path);
}

}  // namespace

// Stops at the first line that cannot be read; the steps before it stay in m_steps, so a false
// result means the script must not be run.
bool CMenuScript::Parse(std::string_view text, std::string& error) {
    m_steps.clear();
    int32_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines count too, so the numbers in messages match the text file.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (!ParseLine(line, number, error)) return false;
    }
    return true;
}

// Expects a trimmed line that is not empty. Only a space ends the verb; a tab after it makes the
// line unreadable.
bool CMenuScript::ParseLine(std::string_view line, int32_t number, std::string& error) {
    const size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space + 1));
    Step step;
    step.line = number;
    bool read = true;
    if (verb == "wait" || verb == "expect") {
        step.verb = verb == "wait" ? kWait : kExpect;
        // The first " = " splits, spaces included, so a value may itself contain one. An empty
        // value cannot be written: trimming has already taken the space after the equals sign.
        const size_t equals = rest.find(" = ");
        read = equals != std::string_view::npos && KnownName(Trim(rest.substr(0, equals)));
        // The strings are copied, so the script text need not outlive Parse.
        if (read) step.name = Trim(rest.substr(0, equals)), step.value = Trim(rest.substr(equals + 3));
    } else if (verb == "click" || verb == "rclick" || verb == "move") {
        const size_t gap = rest.find(' ');
        read = gap != std::string_view::npos && ToInt(rest.substr(0, gap), step.x) && ToInt(Trim(rest.substr(gap + 1)), step.y);
        step.button = verb == "rclick" ? 1 : 0;
        step.verb = kMove;
        // A click becomes two steps: "click 602 100" stores a press at 602, 100 here, and the
        // common push at the end adds the release at the same place.
        if (read && verb != "move") {
            step.verb = kPress;
            m_steps.push_back(step);
            step.verb = kRelease;
        }
    } else if (verb == "pause") {
        step.verb = kPause;
        // button holds the number of frames here; zero and negative counts are refused.
        read = ToInt(rest, step.button) && step.button > 0;
    } else if (verb == "type" || verb == "shot") {
        step.verb = verb == "type" ? kType : kShot;
        step.value = rest;
        read = !rest.empty();
    } else if (verb == "key") {
        step.verb = kKey;
        step.value = rest;
        // PressKey relies on this list: it takes whatever it does not recognise for tab.
        read = rest == "enter" || rest == "backspace" || rest == "tab" || rest == "ctrl+q";
    } else if (verb == "quit") {
        step.verb = kQuit;
        read = rest.empty();
    } else {
        read = false;
    }
    if (!read) {
        error = "line " + std::to_string(number) + ": " + std::string(line);
        return false;
    }
    m_steps.push_back(step);
    return true;
}

bool CMenuScript::Frame(CGameFlow& flow, CDirectInput& input, CImeEdit& ime, CY3DVisualContext& visual) {
    // Changes and movement last one frame, while position and buttons stay, so a pressed button is
    // still down until its release step.
    m_mouse.changed[0] = m_mouse.changed[1] = 0;
    m_mouse.deltaX = m_mouse.deltaY = 0;
    m_keys = {};
    // Steps that need no frame of their own run on within the same frame. A wait or pause that is
    // not over leaves m_next alone and is run again next frame, with m_waited still counting.
    while (m_state == kRunning) {
        if (m_next >= m_steps.size()) {
            m_state = kPassed;
            break;
        }
        const Outcome outcome = Run(m_steps[m_next], flow, ime, visual);
        if (outcome == kAgain) break;
        if (outcome == kFail) m_state = kFailed;
        ++m_next;
        m_waited = 0;
        if (outcome == kNextFrame) break;
    }
    // The script's keys join the keyboard's own.
    KeyboardBlock keyboard = *input.GetKeyboardState();
    for (size_t i = 0; i < std::size(keyboard.keys); ++i) keyboard.keys[i] |= m_keys.keys[i];
    // A zero entry marks the end of the events in use. The script's events go after the keyboard's
    // own, and those that no longer fit are dropped.
    size_t free = 0;
    while (free < std::size(keyboard.events) && keyboard.events[free] != 0) ++free;
    for (uint32_t event : m_keys.events) {
        if (event != 0 && free < std::size(keyboard.events)) keyboard.events[free++] = event;
    }
    // The mouse is replaced outright, even when no step touched it, so the player's mouse has no
    // effect. This also happens in the frame the script ends.
    input.SetState(keyboard, m_mouse);
    return m_state == kRunning;
}

// Enter and backspace go straight to text entry and take no frame. The other keys sit in m_keys,
// which Frame clears at its start, so they need a frame to themselves to be seen.
CMenuScript::Outcome CMenuScript::PressKey(const Step& step, CImeEdit& ime) {
    if (step.value == "enter" || step.value == "backspace") {
        ime.OnChar(step.value == "enter" ? kEnterChar : kBackspaceChar);
        return kNext;
    }
    size_t event = 0;
    const auto press = [&](uint8_t key) {
        // The high bit marks a key as down, as in DirectInput's keyboard state.
        m_keys.keys[key] = 0x80;
        m_keys.events[event++] = kKeyEventPress | key;
    };
    if (step.value == "ctrl+q") press(platform::DIK_LCONTROL), press(platform::DIK_Q);
    else press(platform::DIK_TAB);
    return kNextFrame;
}

CMenuScript::Outcome CMenuScript::Run(const Step& step, CGameFlow& flow, CImeEdit& ime, CY3DVisualContext& visual) {
    switch (step.verb) {
    case kWait:
    case kExpect: return Check(step, flow, step.verb == kWait);
    case kPress:
    case kRelease:
    case kMove:
        // Taken before the position is overwritten: from 600, 90 to 602, 100 gives 2 and 10. The
        // position starts at 0, 0, so the first step moves by its full coordinates.
        m_mouse.deltaX = step.x - m_mouse.clientX, m_mouse.deltaY = step.y - m_mouse.clientY;
        m_mouse.screenX = m_mouse.clientX = step.x;
        m_mouse.screenY = m_mouse.clientY = step.y;
        if (step.verb != kMove) {
            m_mouse.buttons[step.button] = step.verb == kPress ? 1 : 0;
            m_mouse.changed[step.button] = 1;
        }
        return kNextFrame;
    // "pause 30" returns kAgain for counts 0 to 29, which is 30 frames; the next call moves on,
    // and the following step runs in that same frame.
    case kPause: return m_waited++ < step.button ? kAgain : kNext;
    case kType:
        // The cast matters where char is signed: bytes of 0x80 and above would be negative and
        // pass for ASCII. One such byte sends the whole text through the input method at once.
        if (std::all_of(step.value.begin(), step.value.end(), [](char c) { return uint8_t(c) < 0x80; })) {
            for (char c : step.value) ime.OnChar(uint8_t(c));
        } else {
            ime.Insert(platform::Utf8ToCp932(step.value).c_str());
        }
        return kNext;
    case kKey: return PressKey(step, ime);
    case kShot:
        if (WriteShot(flow, visual, step.value)) return kNext;
        Fail(step, "the picture cannot be written");
        return kFail;
    // The changed state ends Frame's loop, so steps after quit are not run.
    case kQuit: m_state = kPassed; return kNext;
    }
    return kFail;
}

CMenuScript::Outcome CMenuScript::Check(const Step& step, CGameFlow& flow, bool wait) {
    const std::vector<std::string> values = Values(step.name, flow);
    if (std::find(values.begin(), values.end(), step.value) != values.end()) {
        if (wait) std::printf("script line %d: %s = %s after %d frames\n", step.line, step.name.c_str(), step.value.c_str(), m_waited);
        std::fflush(stdout);
        return kNext;
    }
    // A wait gets 3600 looks, one a frame: the first 3599 misses return kAgain and the next one
    // fails. A condition that holds at the first look reports 0 frames.
    if (wait && ++m_waited < kWaitFrames) return kAgain;
    // Reads, for example, "start is [hidden], not [usable]".
    Fail(step, step.name + " is " + Join(values) + ", not [" + step.value + "]");
    return kFail;
}

// Only prints; the script stops because the caller returns kFail, which Frame turns into kFailed.
void CMenuScript::Fail(const Step& step, const std::string& why) {
    std::printf("script line %d failed: %s\n", step.line, why.c_str());
    std::fflush(stdout);
}
