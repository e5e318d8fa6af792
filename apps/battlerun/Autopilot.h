#pragma once
// battlerun --autopilot: a developer's pilot that plays the player's machine from the world's
// state by a plan, and keeps what it pressed as an input script; replayed with --input, the
// script plays the same battle again.
//
// Plan: one phase per line, "#" starts a comment; the phases run in order.
//   goto X Z        walk to the point (within 12 units), fighting what the player targets
//   walk X Z        walk to the point without firing
//   wait N          stand N steps without firing
//   hunt S...       fight the nearest living unit of the squads S... until none is left
//   await S...      stand, fighting what the player targets, until a unit of the squads S... is
//                   in the battle (switched on by the mission's script)
//   scan S M [F]    walk up to squad S's member M and scan it (F 1: it is a friend)
//   shoot X Y Z N   walk up to the point (the close setting), aim at it and fire for N steps
//   quit            ctrl q: the player withdraws
//   press NAMES     presses the input script's names (keys such as f3) in one step
//   call            the mates leave their stop order and follow in formation (f2 f6 f10)
//   set NAME VALUE  a setting (see CAutopilot::Settings), from where it stands in the plan on
//                   (names: window engage close rifle aim-width below radar prey-only blind
//                   missiles orders lead keep scan-near formation debug)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "InputScript.h"
#include "engine/core/Vector3.h"

class CBattleWorld;
class CUnit;

class CAutopilot {
public:
    bool Load(const std::string& planText, const int32_t (&bindings)[kActionCount], std::string& error);
    // Decides the input of the window starting at `step` (when due) and fills the step's blocks.
    void Frame(int32_t step, const CBattleWorld& world, KeyboardBlock& keyboard, MouseBlock& mouse);
    // What was pressed so far, as an input script.
    const std::string& Script() const { return m_text; }

private:
    struct Settings {
        int32_t window = 10;    // steps decided at once
        float engage = 450;     // the player fights a target nearer than this
        float close = 300;      // and walks up to it until this near
        float rifle = 450;      // a rifleman stands to fire nearer than this
        float keep = 0;         // and backs away from a target nearer than this
        float scanNear = 25;    // a scanner walks up to this near the unit it scans
        float aimWidth = 3;     // the half width on the target the aim must fall within
        float below = 0;        // the rifle aims this far below the target's centre
        bool radar = false;     // the radar goes on at the start
        bool preyOnly = false;  // a hunt fights only its prey
        bool blind = false;     // fires with the sight blocked too
        int32_t missiles = -1;  // missiles for vehicles (0: kept; K: only for units of kind K)
        bool orders = false;    // the mates are ordered onto each new target the player fights
        bool lead = false;      // the aim leads a moving unit by its motion over the round's flight
        bool formation = true;  // the mates are called to follow in formation at the start (else they stay)
        bool debug = false;     // prints each decision to stderr
    };
    struct Phase {
        std::string kind;
        std::string name;  // a setting's
        float value = 0;   // a setting's
        std::vector<int32_t> args;
        float x = 0, y = 0, z = 0;
    };
    struct Move {
        float gx = 0, gz = 0;  // where to walk
        bool walk = false;
        const CUnit* face = nullptr;  // the unit faced
        bool aim = false;             // a point is aimed at: the face's centre or a shoot phase's point
        CVector3 aimAt;
    };

    bool SetSetting(const std::string& name, float value);
    void Decide(int32_t step, const CBattleWorld& world);
    void Emit(int32_t first, int32_t last, const std::string& names);
    bool PhaseDone(const Phase& phase, const CBattleWorld& world, const CUnit* player, int32_t step) const;
    const CUnit* HuntTarget(const Phase& phase, const CBattleWorld& world, const CUnit* player) const;
    Move Choose(int32_t step, const Phase& phase, const CBattleWorld& world, const CUnit* player, bool targetUsable, float targetDist);
    float AimTolerance(float distance) const;
    CVector3 LeadPoint(int32_t step, const CUnit* player, const CUnit* unit);
    float Pitch(const CUnit* player, const Move& move, bool rifleUp, std::string& names) const;
    void Walk(int32_t step, const CUnit* player, const Move& move, float angle, std::string& names);

    Settings m_set;
    std::vector<Phase> m_phases;
    size_t m_phase = 0;
    int32_t m_phaseStart = 0;
    std::string m_text;
    size_t m_lastLineAt = 0;  // where the script's last line starts
    std::pair<int32_t, int32_t> m_lastSpan{-2, -2};
    std::string m_lastNames;
    bool m_written = false;  // the script changed in this decision
    CInputScript m_script;
    int32_t m_bindings[kActionCount]{};
    int32_t m_next = 0;
    bool m_started = false;
    float m_lastX = 0, m_lastZ = 0;
    int32_t m_stuckSince = -1;
    int32_t m_sidestep = 0;
    int32_t m_sideSign = 1;
    const CUnit* m_ordered = nullptr;  // the target the mates were last ordered onto
    const CUnit* m_leadUnit = nullptr;  // the unit last aimed at, where and when
    CVector3 m_leadFrom;
    int32_t m_leadStep = 0;
};
