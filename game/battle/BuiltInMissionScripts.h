#pragma once
// The mission scripts built into the program: one for every network mission and one for
// each single-play mission-list index 0-10 (10 is the campaign's first mission).
#include <cstdint>

class CMissionData;

// The network script's opposing squad: squad 1 when only the players' first set-up holds a
// local player, squad 0 otherwise.
int32_t NetworkScriptSquad(bool firstSetupHasPlayer, bool secondSetupHasPlayer);

// Fills the script tables and radio messages of `data` by its mission type: the network
// script (watching `networkSquad`) for a network mission, the script of `index` for single
// play. False, with the tables left empty, for a single-play index without a script.
bool BuildMissionScript(CMissionData& data, int32_t index, int32_t networkSquad = 0);
