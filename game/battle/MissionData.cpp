#include "game/battle/MissionData.h"

#include "engine/core/ShiftJis.h"
#include "game/battle/FileFields.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The most of a mission file that is read: about 7,700 squads, or 1.05 million 16-byte entries
// over both carried lists together. What follows the two lists is ignored, and squads or lists
// that reach past it are taken for damage. Within it, counts are bounded only by the bytes
// read: their records cost what they take.
constexpr size_t kMaxMissionFileBytes = 16u << 20;

template <class V, class H>
void HeaderFields(V& v, H& h) {
    v.Text(h.Title);
    v.I32(h.MissionType);
    v.I32(h.Reserved1);
    v.I32(h.Environment);
    v.I32(h.Reserved2);
    v.I32(h.BgmNumber);
    v.I32(h.Reserved3);
}

template <class V, class M>
void MessageFields(V& v, M& m) {
    v.I32(m.Code);
    v.I32(m.Issuer);
    v.I32(m.Reserved);
    v.I32(m.Destination);
    v.I32(m.Squad);
    v.I32(m.Param);
    v.I32(m.Target);
    // A stored order is carried, never acted on: its points are kept as they are, whatever
    // they hold.
    for (auto& point : m.Route) {
        v.I32(point.Used);
        v.F32(point.Position.x);
        v.F32(point.Position.y);
        v.F32(point.Position.z);
    }
}

template <class V, class U>
void UnitSetupFields(V& v, U& u) {
    v.Text(u.Name);
    v.I32(u.Country);
    v.I32(u.Type);
    v.I32(u.Reg);
    for (auto& slot : u.Weapons) {
        v.I32(slot.Kind);
        v.I32(slot.Type);
        v.I32(slot.Reg);
    }
    v.F32(u.Damage);
    // Checked where a unit is placed: an empty slot's position is never used.
    v.F32(u.Position.x);
    v.F32(u.Position.y);
    v.F32(u.Position.z);
    v.I32(u.Yaw);
    v.I32(u.Yaw2);
    v.I32(u.Spare);
}

template <class V, class M>
void MemberFields(V& v, M& m) {
    v.Text(m.Name);
    v.Text(m.ControllerName);
    v.I32(m.ControllerKind);
    v.I32(m.AiParam);
    v.I32(m.AiNumber);
    v.I32(m.AiSetting);
    UnitSetupFields(v, m.Unit);
    v.F32(m.InitialScan);
    MessageFields(v, m.Order);
    v.I32(m.NetSlot);
}

template <class V, class S>
void SquadFields(V& v, S& s) {
    v.Text(s.Name);
    v.I32(s.Country);
    v.I32(s.Type);
    for (auto& member : s.Members) {
        MemberFields(v, member);
    }
    MessageFields(v, s.Order);
}

void WriteList(CFileOut& out, const std::vector<MissionListEntry>& list) {
    out.I32(static_cast<int32_t>(list.size()));
    for (const MissionListEntry& entry : list) {
        out.Raw(entry.Bytes);
    }
}

// A count below 1 leaves the list empty.
bool ReadList(CFileIn& in, std::vector<MissionListEntry>& list) {
    int32_t count = 0;
    in.I32(count);
    if (!in.Ok()) {
        return false;
    }
    count = std::max(count, 0);
    if (!in.Fits(count, CFileIn::kAnyCount, CMissionData::kListEntryBytes)) {
        return false;
    }
    list.assign(static_cast<size_t>(count), MissionListEntry{});
    for (MissionListEntry& entry : list) {
        in.Raw(entry.Bytes);
    }
    return in.Ok();
}

}  // namespace

int32_t InitialScanProgress(float initialScan) {
    const double progress = std::trunc(double(initialScan) * 1000.0);
    if (std::isnan(progress)) {
        return 0;
    }
    return int32_t(std::clamp(progress, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

CMissionData::CMissionData() {
    ResetHeader();
}

void CMissionData::ResetHeader() {
    m_header = MissionHeader{};
    SetTitle(platform::Utf8ToCp932("未設定"));
}

std::string CMissionData::GetTitle() const { return FieldText(m_header.Title); }

void CMissionData::SetTitle(std::string_view cp932Title) { CopyText(m_header.Title, cp932Title); }

void CMissionData::Clear() {
    ResetHeader();
    m_squads.clear();
    m_radio.clear();
    m_script = MissionScriptTables{};
    m_folder.clear();
    m_path.clear();
    m_loaded = false;
}

std::string CMissionData::Encode() const {
    CByteWriter bytes;
    CFileOut out(bytes);
    HeaderFields(out, m_header);
    out.I32(GetSquadCount());
    for (const MissionSquad& squad : m_squads) {
        SquadFields(out, squad);
    }
    WriteList(out, m_listA);
    WriteList(out, m_listB);
    return bytes.Data();
}

bool CMissionData::Decode(std::string_view image) {
    CByteReader bytes(image);
    CFileIn in(bytes);
    MissionHeader header;
    int32_t squadCount = 0;
    HeaderFields(in, header);
    if (!in.Count(squadCount, CFileIn::kAnyCount, kSquadBytes)) {
        return false;
    }
    std::vector<MissionSquad> squads(static_cast<size_t>(squadCount));
    for (MissionSquad& squad : squads) {
        SquadFields(in, squad);
    }
    std::vector<MissionListEntry> listA;
    std::vector<MissionListEntry> listB;
    if (!in.Ok() || !ReadList(in, listA) || !ReadList(in, listB)) {
        return false;
    }
    m_header = header;
    m_squads = std::move(squads);
    m_listA = std::move(listA);
    m_listB = std::move(listB);
    return true;
}

bool CMissionData::Read(const char* path) {
    if (!path) {
        return false;
    }
    m_loaded = false;
    m_path = path;
    m_squads.clear();
    std::string image;
    if (!ReadGameFileStart(m_path, kMaxMissionFileBytes, image) || !Decode(image)) {
        return false;
    }
    // A game path is CP932: the byte of '\' may end a double-byte character.
    const size_t slash = FindLastBackslash(m_path);
    m_folder = slash == std::string::npos ? m_path : m_path.substr(0, slash);
    m_loaded = true;
    return true;
}

bool CMissionData::Write() const { return platform::WriteGameFile(m_path, Encode()); }

bool CMissionData::Save(const char* path) {
    if (!path) {
        return false;
    }
    m_path = path;
    return Write();
}
