/*
 * Keeps the room list and the squad tables in step with the network's reports and tells the lobby
 * screen about them. Each On* call checks its arguments, changes the tables and reports through
 * Announce or straight to the lobby, which may be null. A player is identified by the address of
 * its session record, which the tables point at but do not own, so ClearNames has to run before
 * those records go. Slot entry, ready flag and status are parallel arrays under the same squad and
 * slot numbers.
 */
#include "game/menus/LobbyRoster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/menus/LobbyEvents.h"
#include "game/net/SessionPlayer.h"
#include "platform/encoding/Encoding.h"

namespace {

// Any number but 0 gives the second squad; the callers have already passed IsSlot, so that can
// only be 1.
const char* SquadName(int32_t squad) { return squad == 0 ? SJIS("フォックス小隊") : SJIS("ハウンド小隊"); }

// The name of a record, which the session layer zero-terminates within its 128 bytes.
std::string NameOf(const char (&name)[128]) { return std::string(name, strnlen(name, sizeof name)); }

// Text beyond 511 bytes is cut. Strings go in as const char*, since a std::string cannot pass
// through printf-style arguments.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

CLobbyRoster::CLobbyRoster() {
    // Zero is none of the statuses and would show as unknown, so every slot starts as being in the
    // lobby.
    for (auto& squad : m_status)
        for (int32_t& status : squad) status = kLobby;
}

bool CLobbyRoster::IsSlot(int32_t squad, int32_t slot) {
    return squad >= 0 && squad < kSquads && slot >= 0 && slot < kSlots;
}

void CLobbyRoster::Announce(const std::string& text, CLobbyEvents* lobby, void (CLobbyEvents::*then)()) {
    if (lobby) {
        lobby->AddChatLine(nullptr, text.c_str());
        if (then) (lobby->*then)();
    }
    // The -1 marks a system line, which the lobby screen's LoadChatLog shows again without a
    // sender.
    AddChatLog(-1, text.c_str());
}

bool CLobbyRoster::OnPlayerEnter(SessionPlayer* player, CLobbyEvents* lobby) {
    if (!player) return false;
    // A player the room already holds (the host may announce one twice) keeps its one entry.
    for (const RosterEntry& entry : m_room) {
        if (entry.player == player) return false;
    }
    std::string name;
    for (RosterEntry& entry : m_room) {
        // The first free entry is taken; it may still hold a former player's name, hence the zero
        // fill before the copy.
        if (entry.player) continue;
        entry.player = player;
        name = NameOf(player->name);
        std::memset(entry.name, 0, sizeof entry.name);
        std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof entry.name - 1));
        break;
    }
    Announce(Format(SJIS("%sさんが入室しました。"), name.c_str()), lobby, nullptr);
    return true;
}

bool CLobbyRoster::OnPlayerLeave(SessionPlayer* player, CLobbyEvents* lobby) {
    if (!player) return false;
    std::string name;
    for (RosterEntry& entry : m_room) {
        if (entry.player != player) continue;
        entry.player = nullptr;  // the name stays
        // Taken from the room's own copy, so announcing the departure does not read the name in
        // the player's record.
        name = NameOf(entry.name);
        break;
    }
    for (auto& squad : m_slots) {
        for (RosterEntry& entry : squad) {
            if (entry.player != player) continue;
            entry.player = nullptr;
            // Ends the search in this squad only; the other squad is still looked through.
            break;
        }
    }
    Announce(Format(SJIS("%sさんが退室しました。"), name.c_str()), lobby, &CLobbyEvents::RefreshSlots);
    return true;
}

bool CLobbyRoster::OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot, CLobbyEvents* lobby) {
    if (!player || !IsSlot(squad, slot)) return false;
    // A player taking a slot is not ready until it says so, whatever its last player said.
    if (m_slots[squad][slot].player != player) m_ready[squad][slot] = 0;
    m_slots[squad][slot].player = player;
    if (player == m_local.player) m_localSquad = squad;
    Announce(Format(SJIS("%sさんが%s(%d)に入隊しました。"), NameOf(player->name).c_str(), SquadName(squad), slot + 1),
             lobby, &CLobbyEvents::RequestRefresh);
    return true;
}

bool CLobbyRoster::OnLeaveSquad(int32_t squad, int32_t slot, CLobbyEvents* lobby) {
    if (!IsSlot(squad, slot)) return false;
    RosterEntry& entry = m_slots[squad][slot];
    // An empty slot has nobody to announce and nothing to change.
    if (!entry.player) return true;
    // Has to come before the entry is cleared, because the name is read through its player
    // pointer.
    Announce(Format(SJIS("%sさんが%s(%d)を除隊しました。"), NameOf(entry.player->name).c_str(), SquadName(squad),
                    slot + 1),
             lobby, &CLobbyEvents::RequestRefresh);
    if (entry.player == m_local.player) m_localSquad = -1;
    entry.player = nullptr;
    return true;
}

bool CLobbyRoster::OnReady(SessionPlayer* player, uint8_t ready, CLobbyEvents* lobby) {
    if (!player) return false;
    for (int32_t squad = 0; squad < kSquads; ++squad)
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (m_slots[squad][slot].player == player) m_ready[squad][slot] = ready;
    if (lobby) {
        lobby->RequestRefresh();
        // Only the local player's own flag changes the lobby's ready state; anyone else's just
        // asks for a refresh.
        if (player == m_local.player) lobby->SetReady(ready != 0);
    }
    return true;
}

bool CLobbyRoster::OnStatus(SessionPlayer* player, int32_t status, CLobbyEvents* lobby) {
    if (!player) return false;
    for (int32_t squad = 0; squad < kSquads; ++squad)
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (m_slots[squad][slot].player == player) m_status[squad][slot] = status;
    if (lobby) lobby->RequestRefresh();
    return true;
}

bool CLobbyRoster::OnChat(const ChatEntry* line, CLobbyEvents* lobby) {
    if (!line) return false;
    const char* text = line->text ? line->text : "";
    if (lobby) {
        // The screen gets the line only if the sender is in the room; the log keeps it either way.
        if (SessionPlayer* sender = FindPlayer(line->sender)) lobby->AddChatLine(sender, text);
    }
    AddChatLog(int32_t(line->sender), text);
    return true;
}

bool CLobbyRoster::AddChatLog(int32_t playerId, const char* text) {
    ChatLogLine line{playerId, text ? text : ""};
    // Measured before the line is moved from below. Old lines go until the new one fits; a line
    // larger than the whole limit empties the log and is still added.
    const size_t bytes = ChatLineBytes(line);
    while (!m_chat.empty() && m_chatBytes + bytes > kChatLogBytes) {
        m_chatBytes -= ChatLineBytes(m_chat.front());
        m_chat.pop_front();
    }
    m_chat.push_back(std::move(line));
    m_chatBytes += bytes;
    return true;
}

bool CLobbyRoster::ClearChatLog() {
    m_chat.clear();
    m_chatBytes = 0;
    return true;
}

SessionPlayer* CLobbyRoster::FindPlayer(uint32_t id) const {
    for (const RosterEntry& entry : m_room) {
        if (entry.player && entry.player->id == id) return entry.player;
    }
    return nullptr;
}

const char* CLobbyRoster::GetSlotStatusText(int32_t squad, int32_t slot) const {
    // Ready wins over the status. A bad squad or slot number gets status 0 from GetSlotStatus and
    // so ends in the default.
    if (IsSlot(squad, slot) && m_ready[squad][slot]) return SJIS("準備完了");
    switch (GetSlotStatus(squad, slot)) {
    case kLobby: return SJIS("ロビー");
    case kBriefing: return SJIS("ブリーフィング");
    case kEquipment: return SJIS("装備変更");
    case kDebriefing: return SJIS("デブリーフィング");
    default: return SJIS("不明");
    }
}

// Whether the player sits in a slot of the squads up to lastSquad.
bool CLobbyRoster::IsSeated(const SessionPlayer* player, int32_t lastSquad) const {
    for (int32_t squad = 0; squad <= lastSquad; ++squad)
        for (const RosterEntry& entry : m_slots[squad])
            if (entry.player == player) return true;
    return false;
}

bool CLobbyRoster::IsAllReady(int32_t mode) const {
    if (mode != 1 && mode != 2) return true;
    // Co-operative play uses squad 0 only, so there a player sitting in squad 1 counts as not
    // seated and holds up the start.
    const int32_t lastSquad = mode == 1 ? 0 : 1;
    for (const RosterEntry& entry : m_room) {
        if (entry.player && !IsSeated(entry.player, lastSquad)) return false;
    }
    // Empty slots are passed over, whatever ready flag they still carry.
    for (int32_t squad = 0; squad <= lastSquad; ++squad)
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (m_slots[squad][slot].player && !m_ready[squad][slot]) return false;
    return true;
}

bool CLobbyRoster::ClearNames() {
    m_local = RosterEntry{};
    // Wipes the copied names too, which OnPlayerLeave keeps.
    for (RosterEntry& entry : m_room) entry = RosterEntry{};
    for (auto& squad : m_slots)
        for (RosterEntry& entry : squad) entry = RosterEntry{};
    return true;
}

const RosterEntry* CLobbyRoster::GetRoomEntry(int32_t index) const {
    return index >= 0 && index < kRoomSize ? &m_room[index] : nullptr;
}

RosterEntry* CLobbyRoster::GetSlotEntry(int32_t squad, int32_t slot) {
    return IsSlot(squad, slot) ? &m_slots[squad][slot] : nullptr;
}

// Gives the player record, not an id; null means an empty slot or a number out of range.
SessionPlayer* CLobbyRoster::GetSlotPlayerId(int32_t squad, int32_t slot) const {
    return IsSlot(squad, slot) ? m_slots[squad][slot].player : nullptr;
}

uint8_t CLobbyRoster::GetSlotReady(int32_t squad, int32_t slot) const {
    return IsSlot(squad, slot) ? m_ready[squad][slot] : 0;
}

int32_t CLobbyRoster::GetSlotStatus(int32_t squad, int32_t slot) const {
    return IsSlot(squad, slot) ? m_status[squad][slot] : 0;
}
