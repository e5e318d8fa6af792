#pragma once
// The in-game message: orders, reports and script events, routed by the battle world to
// squad members, squads, sides or the world itself. Stored in mission data and sent over
// the network, so its layout is fixed to the byte. Every field starts at zero.
#include <cstddef>
#include <cstdint>

#include "engine/core/Vector3.h"

struct RoutePoint {
    int32_t Used = 0;  // 1 = the point is set
    CVector3 Position;
};
static_assert(sizeof(RoutePoint) == 16, "RoutePoint is a 16-byte record");

enum MessageCode : int32_t {
    kMsgNone = 0,
    kMsgRadio = 1,
    kMsgPrimaryAchieved = 6,
    kMsgSecondaryAchieved = 7,
    kMsgSuccess = 8,
    kMsgFailure = 9,
    kMsgSwitchOn = 10,
    kMsgSwitchOff = 11,
    kMsgFormation = 12,
    kMsgRoute = 13,
    kMsgStop = 14,
    kMsgRetreat = 15,
    kMsgAttack = 16,
    kMsgEscort = 17,
    kMsgDefend = 18,
    kMsgFormationFlag = 19,
    kMsgAttackMode = 20,
    kMsgRadar = 21,
    kMsgJamming = 22,
    kMsgScan = 23,
    kMsgProbe = 24,
    kMsgSupply = 25,
};

// Destination: the low four bits address member slots 0-3 of squad `Squad`; the rest is
// the channel.
constexpr int32_t kDestMemberBits = 0xF;
constexpr int32_t kDestChannelMask = 0xFFF0;
enum MessageChannel : int32_t {
    kChannelWorld = 0x10,
    kChannelAll = 0x20,
    kChannelSameCountry = 0x30,
    kChannelOtherCountries = 0x40,
    kChannelSquad = 0x50,
};

constexpr int32_t kIssuerScript = 5;
constexpr int32_t kIssuerPlayer = 0x10;

constexpr int kRoutePoints = 5;

struct CMessage {
    int32_t Code = kMsgNone;
    int32_t Issuer = 0;
    int32_t Reserved = 0;
    int32_t Destination = 0;
    int32_t Squad = 0;
    int32_t Param = 0;
    int32_t Target = 0;  // -1 from every sender; nobody reads it
    RoutePoint Route[kRoutePoints]{};
};
static_assert(sizeof(CMessage) == 108, "CMessage is a 108-byte record");
static_assert(offsetof(CMessage, Destination) == 12 && offsetof(CMessage, Route) == 28,
              "CMessage field offsets");
