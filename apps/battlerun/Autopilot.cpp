#include "Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/render/Frame.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/SquadMember.h"
#include "game/units/PowerLoader.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr int32_t kRifleSlot = 1;
constexpr int32_t kMissileSlot = 2;
constexpr float kArrived = 12.0f;     // a goto is done this near its point
constexpr float kScanTarget = 34.0f;  // and targets the scanned unit from this near
constexpr int32_t kStuckSteps = 60;     // a walk that has not got kStuckDistance far in this
constexpr float kStuckDistance = 4.0f;  // many steps is stuck
constexpr int32_t kSidestepSteps = 60;
constexpr float kMouseTurnStep = 10.0f;   // the mouse motion of a full turn rate
constexpr float kPitchPerMotion = 0.002f;  // the aim pitch one unit of mouse motion moves
constexpr float kHeadHeight = 9.0f;        // the launchers sit this high on the machine
// The squad mates leave their stop order and follow in formation.
constexpr const char* kFollowKeys = "f2 f6 f10";

float FlatDistance(const CVector3& a, const CVector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The signed angle from the unit's front to the point, positive to its right.
float AngleTo(const CUnit* unit, float x, float z) {
    const float dx = x - unit->GetPosition().x, dz = z - unit->GetPosition().z;
    const CVector3& f = unit->GetFront();
    const CVector3& r = unit->GetRight();
    return std::atan2(dx * r.x + dz * r.z, dx * f.x + dz * f.z);
}

bool HasAmmo(const CUnit* unit, int32_t slot) {
    const CWeapon* weapon = unit->GetWeapon(slot);
    return weapon && weapon->GetAmmo() > 0;
}

const CUnit* MemberUnit(const CBattleWorld& world, int32_t squad, int32_t member) {
    const CSquadMember* m = world.GetMember(squad, member);
    return m ? m->GetUnit() : nullptr;
}

}  // namespace

bool CAutopilot::SetSetting(const std::string& name, float value) {
    if (name == "window") m_set.window = std::clamp(int32_t(value), 1, 60);
    else if (name == "engage") m_set.engage = value;
    else if (name == "close") m_set.close = value;
    else if (name == "rifle") m_set.rifle = value;
    else if (name == "aim-width") m_set.aimWidth = value;
    else if (name == "below") m_set.below = value;
    else if (name == "radar") m_set.radar = value != 0;
    else if (name == "prey-only") m_set.preyOnly = value != 0;
    else if (name == "blind") m_set.blind = value != 0;
    else if (name == "missiles") m_set.missiles = int32_t(value);
    else if (name == "orders") m_set.orders = value != 0;
    else if (name == "keep") m_set.keep = value;
    else if (name == "scan-near") m_set.scanNear = value;
    else if (name == "lead") m_set.lead = value != 0;
    else if (name == "formation") m_set.formation = value != 0;
    else if (name == "debug") m_set.debug = value != 0;
    else return false;
    return true;
}

bool CAutopilot::Load(const std::string& planText, const int32_t (&bindings)[kActionCount], std::string& error) {
    std::copy(std::begin(bindings), std::end(bindings), m_bindings);
    std::istringstream lines(planText);
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        Phase phase;
        if (!(words >> phase.kind)) continue;
        bool good = true;
        if (phase.kind == "set") {
            good = (words >> phase.name >> phase.value) && SetSetting(phase.name, phase.value);
        } else if (phase.kind == "press") {
            std::getline(words >> std::ws, phase.name);
            good = !phase.name.empty();
        } else if (phase.kind == "goto" || phase.kind == "walk") {
            good = bool(words >> phase.x >> phase.z);
        } else if (phase.kind == "shoot") {
            phase.args.resize(1);
            good = bool(words >> phase.x >> phase.y >> phase.z >> phase.args[0]);
        } else if (phase.kind == "wait" || phase.kind == "hunt" || phase.kind == "await" || phase.kind == "scan" ||
                   phase.kind == "quit" || phase.kind == "call") {
            for (int32_t v; words >> v;) phase.args.push_back(v);
            const size_t least = phase.kind == "scan" ? 2 : phase.kind == "quit" || phase.kind == "call" ? 0 : 1;
            good = words.eof() && phase.args.size() >= least;
        } else {
            good = false;
        }
        if (!good) {
            error = "plan line " + std::to_string(number) + " cannot be read";
            return false;
        }
        m_phases.push_back(phase);
    }
    m_set = Settings{};  // the settings take effect in the plan's order
    return true;
}

// Adds a line to the script; a span that goes on from the last line with the same names
// lengthens that line instead.
void CAutopilot::Emit(int32_t first, int32_t last, const std::string& names) {
    if (names.empty()) return;
    if (names == m_lastNames && first == m_lastSpan.second + 1) {
        m_text.resize(m_lastLineAt);
        first = m_lastSpan.first;
    }
    m_written = true;
    m_lastLineAt = m_text.size();
    m_lastSpan = {first, last};
    m_lastNames = names;
    m_text += std::to_string(first);
    if (last != first) m_text += "-" + std::to_string(last);
    m_text += " " + names + "\n";
}

const CUnit* CAutopilot::HuntTarget(const Phase& phase, const CBattleWorld& world, const CUnit* player) const {
    const CUnit* best = nullptr;
    float bestDistance = 1e9f;
    for (const int32_t squad : phase.args) {
        for (int32_t m = 0; m < 4; ++m) {
            const CUnit* unit = MemberUnit(world, squad, m);
            if (!unit || !unit->IsAlive() || unit->GetDurability() <= 0) continue;
            const float d = FlatDistance(unit->GetPosition(), player->GetPosition());
            if (d < bestDistance) bestDistance = d, best = unit;
        }
    }
    return best;
}

bool CAutopilot::PhaseDone(const Phase& phase, const CBattleWorld& world, const CUnit* player, int32_t step) const {
    if (phase.kind == "goto" || phase.kind == "walk")
        return FlatDistance(player->GetPosition(), CVector3(phase.x, 0, phase.z)) < kArrived;
    if (phase.kind == "wait" || phase.kind == "shoot") return step - m_phaseStart >= phase.args.at(0);
    if (phase.kind == "hunt") return HuntTarget(phase, world, player) == nullptr;
    if (phase.kind == "await") return HuntTarget(phase, world, player) != nullptr;
    if (phase.kind == "scan") {
        const CUnit* unit = MemberUnit(world, phase.args.at(0), phase.args.at(1));
        return !unit || player->GetContacts()[world.GetUnitIndex(unit)].ScanProgress >= 1000;
    }
    return false;
}

// Where to walk and what to face in this window.
CAutopilot::Move CAutopilot::Choose(int32_t step, const Phase& phase, const CBattleWorld& world, const CUnit* player,
                                    bool targetUsable, float targetDist) {
    Move move;
    move.gx = player->GetPosition().x, move.gz = player->GetPosition().z;
    const CUnit* target = player->GetTarget();
    const bool everyOther = (step / m_set.window) % 2 == 0;  // a target key pressed and released
    if (phase.kind == "scan") {
        const CUnit* scanned = MemberUnit(world, phase.args.at(0), phase.args.at(1));
        if (!scanned) return move;
        const float d = FlatDistance(player->GetPosition(), scanned->GetPosition());
        if (d > m_set.scanNear) move.gx = scanned->GetPosition().x, move.gz = scanned->GetPosition().z, move.walk = true;
        move.face = scanned;
        if (target != scanned && d < kScanTarget && everyOther)
            Emit(step + 2, step + 2, phase.args.size() > 2 && phase.args[2] ? "friend-target" : "enemy-target");
        return move;
    }
    if (phase.kind == "shoot") {
        move.aim = true;
        move.aimAt = CVector3(phase.x, phase.y, phase.z);
        move.walk = FlatDistance(player->GetPosition(), move.aimAt) > m_set.close;
        move.gx = phase.x, move.gz = phase.z;
        return move;
    }
    const bool holdFire = phase.kind == "walk" || phase.kind == "wait";
    const bool preyOnly = phase.kind == "hunt" && m_set.preyOnly;
    if (targetUsable && !holdFire && (!preyOnly || target == HuntTarget(phase, world, player))) {
        move.face = target;
        const bool hidden = player->GetContacts()[world.GetUnitIndex(target)].SightBlocked && !m_set.blind;
        if (targetDist > m_set.close || hidden)
            move.gx = target->GetPosition().x, move.gz = target->GetPosition().z, move.walk = true;
    } else if (phase.kind == "goto" || phase.kind == "walk") {
        move.gx = phase.x, move.gz = phase.z, move.walk = true;
    } else if (phase.kind == "hunt") {
        if (const CUnit* prey = HuntTarget(phase, world, player)) {
            const UnitContact& c = player->GetContacts()[world.GetUnitIndex(prey)];
            if (target != prey && c.KnownToSquad && everyOther) Emit(step + 2, step + 2, "enemy-target");
            move.gx = prey->GetPosition().x, move.gz = prey->GetPosition().z;
            // Nearer than the close setting only while the prey cannot be seen from here.
            move.walk = FlatDistance(player->GetPosition(), prey->GetPosition()) > m_set.close || c.SightBlocked ||
                        !c.KnownToSquad;
            move.face = prey;
        }
    }
    return move;
}

// The angle within which the aim counts as on a target this far off.
float CAutopilot::AimTolerance(float distance) const {
    return std::max(0.005f, std::atan2(m_set.aimWidth, std::max(1.0f, distance)));
}

// Where to aim at the unit: its centre, or with the lead setting where the centre will be when a
// rifle round fired now gets there, had it gone on as it went since the last decision.
CVector3 CAutopilot::LeadPoint(int32_t step, const CUnit* player, const CUnit* unit) {
    const CVector3 centre = unit->GetCenter();
    CVector3 aim = centre;
    const CWeapon* rifle = player->GetWeapon(kRifleSlot);
    const float speed = rifle ? rifle->GetData().MuzzleVelocity : 0.0f;
    if (m_set.lead && unit == m_leadUnit && step > m_leadStep && speed > 0.0f) {
        const float ahead = FlatDistance(player->GetPosition(), centre) / speed / float(step - m_leadStep);
        aim = CVector3(centre.x + (centre.x - m_leadFrom.x) * ahead, centre.y + (centre.y - m_leadFrom.y) * ahead,
                       centre.z + (centre.z - m_leadFrom.z) * ahead);
    }
    m_leadUnit = unit;
    m_leadFrom = centre;
    m_leadStep = step;
    return aim;
}

// Adds the mouse's pitch motion onto the face; returns how far off the aim is (vertically).
// The rifle's muzzle is aimed onto the target's centre, other weapons by the aim pitch.
float CAutopilot::Pitch(const CUnit* player, const Move& move, bool rifleUp, std::string& names) const {
    const auto* loader = dynamic_cast<const CPowerLoader*>(player);
    if (!loader || !move.aim) return 1.0f;
    const CVector3& c = move.aimAt;
    float verticalError = 1.0f;
    float turn = 0;
    if (rifleUp) {
        const CMatrix& muzzle = player->GetWeapon(kRifleSlot)->GetFrame(0)->GetWorldMatrix();
        CVector3 v(c.x - muzzle.Get(4, 1), c.y - m_set.below - muzzle.Get(4, 2), c.z - muzzle.Get(4, 3));
        v.Normalize();
        verticalError = v.y - muzzle.Get(3, 2);
        turn = -verticalError;
    } else {
        const float d = std::max(1.0f, FlatDistance(player->GetPosition(), c));
        const float dy = c.y - (player->GetPosition().y + kHeadHeight);
        turn = -std::atan2(dy, d) - loader->GetAimPitch();
    }
    const int32_t look = std::clamp(int32_t(std::lround(turn / (kPitchPerMotion * float(m_set.window)))), -10, 10);
    if (look != 0) names += " look=" + std::to_string(look);
    return verticalError;
}

// Walks towards the move's goal relative to the facing, and round an obstacle when stuck: when
// a walk has not got anywhere for a while, it backs off to one side (the other side next time).
void CAutopilot::Walk(int32_t step, const CUnit* player, const Move& move, float angle, std::string& names) {
    const CVector3& at = player->GetPosition();
    if (!move.walk) {
        m_stuckSince = -1;
        m_sidestep = 0;
        return;
    }
    if (m_stuckSince < 0 || std::fabs(at.x - m_lastX) + std::fabs(at.z - m_lastZ) > kStuckDistance) {
        m_stuckSince = step;
        m_lastX = at.x, m_lastZ = at.z;
    }
    if (step - m_stuckSince >= kStuckSteps && m_sidestep <= 0) {
        m_sidestep = kSidestepSteps;
        m_sideSign = -m_sideSign;
        m_stuckSince = -1;
    }
    if (m_sidestep > 0) {
        names += m_sideSign > 0 ? " right back" : " left back";
        m_sidestep -= m_set.window;
        return;
    }
    const float ga = move.face ? AngleTo(player, move.gx, move.gz) : angle;
    if (std::cos(ga) > 0.38f) names += " forward";
    else if (std::cos(ga) < -0.38f) names += " back";
    if (move.face) {
        if (std::sin(ga) > 0.38f) names += " right";
        else if (std::sin(ga) < -0.38f) names += " left";
    }
}

void CAutopilot::Decide(int32_t step, const CBattleWorld& world) {
    const CUnit* player = world.GetPlayerUnit();
    if (!player || !player->IsAlive()) return;
    while (m_phase < m_phases.size()) {
        const Phase& next = m_phases[m_phase];
        if (next.kind == "set") {
            SetSetting(next.name, next.value);
        } else if (next.kind == "call") {
            Emit(step + 1, step + 1, kFollowKeys);
        } else if (next.kind == "press") {
            Emit(step, step, next.name);
        } else if (!PhaseDone(next, world, player, step)) {
            break;
        }
        ++m_phase;
        m_phaseStart = step;
    }
    if (m_phase >= m_phases.size()) return;
    const Phase& phase = m_phases[m_phase];
    if (phase.kind == "quit") {
        Emit(step, step, "ctrl q");
        m_phase = m_phases.size();
        return;
    }
    if (!m_started) {
        // The squad mates leave their stop order and follow in formation.
        if (m_set.formation) Emit(step + 1, step + 1, kFollowKeys);
        if (m_set.radar) Emit(step + 3, step + 3, "radar");
        m_started = true;
    }
    std::string names;
    // Missiles for vehicles, the rifle for loaders, whichever has rounds left.
    const int32_t selected = player->GetSelectedWeapon();
    const CUnit* target = player->GetTarget();
    const bool heavy = target && target->GetType() != 0 && (m_set.missiles < 0 || target->GetType() == m_set.missiles);
    const bool missiles = HasAmmo(player, kMissileSlot) && m_set.missiles != 0;
    const int32_t wanted = heavy && missiles              ? kMissileSlot
                           : HasAmmo(player, kRifleSlot) ? kRifleSlot
                           : missiles                    ? kMissileSlot
                                                         : -1;
    const bool switching = wanted >= 0 && selected != wanted;
    if (switching) Emit(step, step, "next-weapon");

    bool targetUsable = false;
    float targetDist = 1e9f;
    if (target && target->IsAlive() && target->GetSide() != player->GetSide()) {
        targetDist = FlatDistance(player->GetPosition(), target->GetPosition());
        targetUsable = player->GetContacts()[world.GetUnitIndex(target)].Distance >= 0 && targetDist < m_set.engage;
    }
    Move move = Choose(step, phase, world, player, targetUsable, targetDist);
    if (move.face) move.aim = true, move.aimAt = LeadPoint(step, player, move.face);

    // Facing: the unit to aim at, else the walking direction; the mouse turns at most its full
    // rate, a smaller angle by the slowest rate for part of the window.
    const float fx = move.aim ? move.aimAt.x : move.gx;
    const float fz = move.aim ? move.aimAt.z : move.gz;
    const float angle = (move.aim || move.walk) ? AngleTo(player, fx, fz) : 0.0f;
    const float perStep = float(player->GetParam()->BodyTurnSpeed) * 6.2831853f / 65536.0f;
    const int32_t turn = std::clamp(int32_t(std::lround(angle / (perStep * float(m_set.window)) * kMouseTurnStep)), -10, 10);
    if (turn != 0) {
        names += " turn=" + std::to_string(turn);
    } else if (const int32_t steps = int32_t(std::lround(angle / (perStep / kMouseTurnStep))); steps != 0) {
        Emit(step, step + std::min(std::abs(steps), m_set.window) - 1, steps > 0 ? "turn=1" : "turn=-1");
    }
    const CWeapon* rifle = player->GetWeapon(kRifleSlot);
    const bool rifleUp = selected == kRifleSlot && rifle && rifle->GetFrame(0);
    const float verticalError = Pitch(player, move, rifleUp, names);
    // The muzzle swings with the walk: a rifleman in range stands to shoot (a scanner walks on
    // up to the unit it scans; with the sight blocked he walks on until he sees the target).
    const bool onTarget = move.face && move.face == target && targetUsable;
    const bool seen = !onTarget || !player->GetContacts()[world.GetUnitIndex(target)].SightBlocked || m_set.blind;
    if (rifleUp && onTarget && seen && targetDist < m_set.rifle && phase.kind != "scan") move.walk = false;
    // Nearer than the keep setting, he backs away from the target (and fires as he goes).
    bool backing = false;
    if (onTarget && targetDist < m_set.keep && phase.kind != "scan") {
        const CVector3& at = player->GetPosition();
        const CVector3& from = target->GetPosition();
        const float d = std::max(1.0f, targetDist);
        move.gx = at.x + (at.x - from.x) / d * 50.0f, move.gz = at.z + (at.z - from.z) / d * 50.0f;
        move.walk = backing = true;
    }
    Walk(step, player, move, angle, names);

    const float aimDist = move.aim ? FlatDistance(player->GetPosition(), move.aimAt) : 1e9f;
    if (phase.kind == "shoot" && !switching && !move.walk) {
        const float tolerance = AimTolerance(aimDist);
        if (selected == kMissileSlot || (std::fabs(angle) < tolerance && std::fabs(verticalError) < tolerance)) names += " fire";
    }
    if (m_set.orders && onTarget && seen && phase.kind != "scan" && target != m_ordered) {
        Emit(step + 1, step + 1, "f1 f5 f9");  // the mates attack the player's target
        m_ordered = target;
    }
    if (!switching && onTarget && phase.kind != "scan") {
        const UnitContact& c = player->GetContacts()[world.GetUnitIndex(target)];
        const float tolerance = AimTolerance(targetDist);
        const bool aimed = std::fabs(angle) < tolerance && std::fabs(verticalError) < tolerance;
        const bool missile = selected == kMissileSlot;
        // A squad mate on the line of fire: the pilot holds fire, as the mates' own check does.
        CWeapon* weapon = player->GetWeapon(selected);
        const bool mateInLine = weapon && !missile && !weapon->CheckLineOfFire();
        if ((missile || (aimed && (!move.walk || backing) && !mateInLine)) && (!c.SightBlocked || m_set.blind)) names += " fire";
    }
    if (m_set.debug) {
        const CVector3& at = player->GetPosition();
        std::fprintf(stderr, "%d phase %zu at %.1f %.1f angle %.3f face %d target %d walk %d weapon %d:%s\n", step, m_phase,
                     at.x, at.z, angle, move.face ? world.GetUnitIndex(move.face) : -1,
                     target ? world.GetUnitIndex(target) : -1, move.walk, selected, names.c_str());
        if (move.face) {
            const UnitContact& c = player->GetContacts()[world.GetUnitIndex(move.face)];
            std::fprintf(stderr, "  face at %.1f %.1f %.1f centre %.1f distance %.1f range %d angle %d blocked %d detected %d known %d\n",
                         move.face->GetPosition().x, move.face->GetPosition().y, move.face->GetPosition().z, move.face->GetCenter().y, c.Distance, c.InSensorRange, c.InSensorAngle,
                         c.SightBlocked, c.Detected, c.KnownToSquad);
        }
    }
    if (!names.empty()) Emit(step, step + m_set.window - 1, names.substr(1));
}

void CAutopilot::Frame(int32_t step, const CBattleWorld& world, KeyboardBlock& keyboard, MouseBlock& mouse) {
    if (step >= m_next) {
        m_written = false;
        Decide(step, world);
        m_next = step + m_set.window;
        if (m_written) {
            std::string error;
            m_script.Parse(m_text, m_bindings, error);
        }
    }
    m_script.Frame(step, keyboard, mouse);
}
