#pragma once
// What a machine's state can say in the battle it is sent in: where a unit can be, and how far
// it can go in a step. A state beyond them comes from a peer that is not playing
// this battle and is refused like any malformed message.
#include <cstdint>

class CBattleWorld;
class CUnit;
struct NetUnitState;

// Whether the state's position lies on the battlefield: over the map's ground or within one
// map's breadth of it on every side, and no more than that above or below it.
bool IsOnBattlefield(const CBattleWorld& world, const NetUnitState& state);
// Whether the state's height is one the unit can have at its x/z. A helicopter or a plane flies
// anywhere the battlefield allows; any other unit stands on the ground there or on a map object
// it can stand on, or falls from one it walked off (nothing lifts it: no jump, a dash goes
// sideways).
bool IsAtPossibleHeight(const CBattleWorld& world, const CUnit& unit, const NetUnitState& state);
// The farthest the unit goes across the ground in one step: twice its top speed or a dash,
// whichever is more (crews, slopes and shoves stay within that).
float FastestStep(const CUnit& unit);
