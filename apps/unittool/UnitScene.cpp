/*
 * Turns a text description into a small battle of probe units and reports what each unit knows of
 * the others. Parse only records placements and kills; Setup then loads the map and builds the
 * units from those placements, Run advances the frames, and Print reads the state Run left. They
 * are called in that order, since Run and Print use the unit manager that Setup creates. A unit's
 * index in the placement list ties the stages together: kills store it, and Print uses it to pair
 * a manager's unit with its name and squad number.
 */
#include "apps/unittool/UnitScene.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "apps/unittool/ProbeUnit.h"
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/units/UnitMgr.h"

// The squad number is kept beside the description because the description holds only a pointer,
// from which Print could not tell the number.
struct UnitScene::Placement {
    std::string name;
    ProbeDesc desc;
    int32_t squad = 0;
};

// The unit is an index into the placements. Frames count from 0, so with 10 frames a kill at 9 is
// the last that takes effect and one at 10 never comes due.
struct UnitScene::Kill {
    int32_t unit;
    int32_t frame;
};

namespace {

// A '#' cuts the line even in the middle of a word; without one, find gives npos and the whole
// line is kept.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts the text only if the number uses all of it and is finite, so "12x", "nan" and "1e99" are
// refused. The output is written even on failure, so callers must go by the result.
bool ToFloat(const std::string& text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(*out);
}

bool ToInt(const std::string& text, int32_t* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    *out = int32_t(v);
    return !text.empty() && end && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
}

// Squad numbers stand for squads by identity only.
CSquad* SquadOf(int32_t number) {
    // The addresses of these bytes serve as squad pointers: equal numbers give equal pointers, 1
    // the first byte and 256 the last. No CSquad lies there, so they may be compared but never
    // dereferenced. Other numbers give null, which stands for no squad.
    static char tags[256];
    return number > 0 && number <= 256 ? reinterpret_cast<CSquad*>(&tags[number - 1]) : nullptr;
}

// The space goes in front of the name, so the result can follow other text directly and adds
// nothing when no flag is set.
void Flag(std::string& out, bool on, const char* name) {
    if (on) {
        out += ' ';
        out += name;
    }
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the types
// its vectors and unique pointers hold; destroying those needs the full types.
UnitScene::UnitScene() = default;
UnitScene::~UnitScene() {
    // The units go before the map, because they and their manager were given a plain pointer to
    // it.
    m_units.reset();
    m_map.reset();
}

bool UnitScene::Parse(const std::string& text, std::string* error) {
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++number;
        std::vector<std::string> w = Words(line);
        bool ok = true;
        if (w.empty()) {
            continue;
        } else if (w[0] == "frames" && w.size() == 2) {
            ok = ToInt(w[1], &m_frames) && m_frames >= 0 && m_frames <= kMaxFrames;
        } else if (w[0] == "unit" && w.size() >= 2) {
            ok = ParseUnit(w, error);
        } else if (w[0] == "kill" && w.size() == 3) {
            // The name is looked up at once, so a kill must come after the unit it names.
            Kill kill{IndexOf(w[1]), 0};
            ok = kill.unit >= 0 && ToInt(w[2], &kill.frame);
            m_kills.push_back(kill);
        } else {
            ok = false;
        }
        if (!ok) {
            *error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    if (!m_placements.empty()) return true;
    *error = "it places no unit";
    return false;
}

bool UnitScene::ParseUnit(const std::vector<std::string>& words, std::string* error) {
    // Names must be unique, since kills find their unit by name.
    if (IndexOf(words[1]) >= 0 || int32_t(m_placements.size()) >= kMaxUnits) {
        return false;
    }
    Placement p;
    p.name = words[1];
    // Here y is the clearance above the ground, not a height on the map; it is 3 unless given.
    p.desc.position.y = 3.0f;
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "on") {
            p.desc.radarOn = true;
            continue;
        }
        size_t eq = w.find('=');
        if (eq == std::string::npos) return false;
        std::string key = w.substr(0, eq), value = w.substr(eq + 1);
        float f = 0.0f;
        int32_t n = 0;
        // A known key with a bad value fails its own test, matches none of the later keys and ends
        // at the final else, so "x=abc" is refused just like an unknown key. A repeated key
        // overwrites the earlier value.
        if (key == "x" && ToFloat(value, &f)) p.desc.position.x = f;
        else if (key == "z" && ToFloat(value, &f)) p.desc.position.z = f;
        else if (key == "y" && ToFloat(value, &f)) p.desc.position.y = f;
        else if (key == "yaw" && ToFloat(value, &f)) p.desc.yawDegrees = f;
        else if (key == "sensor" && ToFloat(value, &f)) p.desc.sensorRange = f;
        else if (key == "angle" && ToFloat(value, &f)) p.desc.sensorDegrees = f;
        else if (key == "radar" && ToFloat(value, &f)) p.desc.radarRange = f;
        else if (key == "speed" && ToFloat(value, &f)) p.desc.speed = f;
        else if (key == "conceal" && ToInt(value, &n)) p.desc.concealment = n;
        else if (key == "squad" && ToInt(value, &n) && SquadOf(n)) p.squad = n;
        else return false;
    }
    p.desc.squad = SquadOf(p.squad);
    m_placements.push_back(p);
    return true;
}

// Gives -1 for a name not placed so far, which a unit statement needs and a kill statement
// refuses.
int32_t UnitScene::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < m_placements.size(); ++i) {
        if (m_placements[i].name == name) return int32_t(i);
    }
    return -1;
}

bool UnitScene::Setup(const char* mapFolder, std::string* error) {
    m_data = std::make_unique<CMapData>();
    m_data->SetMapFolder(mapFolder);
    // The map's effect and sound lists lie below the program folder ("." in the game's text).
    m_map = std::make_unique<CBattleMap>(nullptr, nullptr, ".");
    if (!m_map->Load(*m_data, false)) {
        *error = std::string("no terrain in ") + mapFolder;
        return false;
    }
    // A unit off the terrain has no ground under it: nothing of its contacts could be told.
    const float sizeX = m_map->GetWorldSizeX(), sizeZ = m_map->GetWorldSizeZ();
    // All placements are checked before any unit is created; the map's edges themselves count as
    // on it.
    for (const Placement& p : m_placements) {
        const CVector3& at = p.desc.position;
        if (at.x >= 0.0f && at.x <= sizeX && at.z >= 0.0f && at.z <= sizeZ) continue;
        char where[160];
        std::snprintf(where, sizeof where, " at x=%g z=%g lies off the map (x 0 to %g, z 0 to %g)", at.x, at.z,
                      sizeX, sizeZ);
        *error = "unit " + p.name + where;
        return false;
    }
    m_units = std::make_unique<UnitMgr>(UnitMgrLinks{.baseDirectory = "."});
    m_units->SetMap(m_map.get());
    for (const Placement& p : m_placements) {
        auto* unit = new CProbeUnit(p.desc);
        // The map must be set before PlaceModel, which takes the ground height from it.
        unit->SetMap(m_map.get());
        unit->PlaceModel();
        // Adding in placement order is what lets Run and Print use a placement index with the
        // manager's GetAt.
        m_units->AddUnit(unit);
    }
    return true;
}

void UnitScene::Run() {
    for (int32_t frame = 0; frame < m_frames; ++frame) {
        for (const Kill& kill : m_kills) {
            CUnit* unit = kill.frame == frame ? m_units->GetAt(kill.unit) : nullptr;
            // Damage equal to the unit's whole current durability, with no source given, and dealt
            // before the updates so that this frame's contacts already reflect it.
            if (unit) unit->Damage(unit->GetDurability(), nullptr, nullptr);
        }
        // Every unit moves before the contacts are worked out, so that no contact mixes one unit's
        // new position with another's old one.
        for (CUnit* unit = m_units->GetHead(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
            unit->Update();
        }
        m_units->UpdateContacts();
    }
}

void UnitScene::Print(std::FILE* out) const {
    std::fprintf(out, "frames: %d, units: %d\n", m_frames, m_units->GetCount());
    for (int32_t i = 0; i < m_units->GetCount(); ++i) {
        const CUnit* unit = m_units->GetAt(i);
        const CVector3& p = unit->GetPosition();
        std::fprintf(out, "%d %s at (%.1f, %.1f, %.1f) squad %d%s%s\n", i, m_placements[size_t(i)].name.c_str(), p.x, p.y,
                     p.z, m_placements[size_t(i)].squad, unit->IsAlive() ? "" : " destroyed",
                     unit->GetRadarState() ? " radar on" : "");
        const UnitContact* table = unit->GetContacts();
        for (int32_t j = 0; j < m_units->GetCount(); ++j) {
            const UnitContact& e = table[j];
            // The table is indexed by the other unit's number. The unit's own entry and those with
            // a negative distance are left out.
            if (j == i || e.Distance < 0.0f) continue;
            std::string flags;
            Flag(flags, e.Detected, "detected");
            Flag(flags, e.SeenBy, "seen-by");
            Flag(flags, e.InRadarRange, "radar-range");
            Flag(flags, e.InSensorRange, "sensor-range");
            Flag(flags, e.InSensorAngle, "sensor-cone");
            Flag(flags, e.SightBlocked, "sight-blocked");
            Flag(flags, e.InAimCone, "aim-cone");
            Flag(flags, e.AttackedBy, "attacked-by");
            Flag(flags, e.TargetedBy, "targeted-by");
            std::fprintf(out, "  -> %d %s distance %.1f local (%.2f, %.2f, %.2f)%s\n", j,
                         m_placements[size_t(j)].name.c_str(), e.Distance, e.LocalDir.x, e.LocalDir.y, e.LocalDir.z,
                         flags.c_str());
        }
    }
}
