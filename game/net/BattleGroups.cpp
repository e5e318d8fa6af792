/*
 * Resolves a chat or voice group to the ids of the players behind it. GroupRemotePlayers gathers
 * the members with GroupMembers, asks RemotePlayerOf about each and keeps the ids that are not 0.
 * The battle supplies squads and controllers, while the session decides whether a player is still
 * there.
 */
#include "game/net/BattleGroups.h"

#include "game/battle/BattleWorld.h"
#include "game/battle/RemoteController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/net/YPlaySession.h"

namespace {

constexpr int32_t kSlotsPerSquad = 4;

}  // namespace

void GroupMembers(const CBattleWorld& world, int32_t mode, int32_t group, std::vector<CSquadMember*>& members) {
    members.clear();
    if (mode != 1 && mode != 2) return;
    for (CSquad* squad = world.GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        // The group number is a country in mode 1 and a list index in mode 2, so mode 1 can
        // collect several squads.
        if ((mode == 1 ? squad->GetCountry() : squad->GetIndex()) != group) continue;
        for (int32_t slot = 0; slot < kSlotsPerSquad; ++slot) {
            if (CSquadMember* member = squad->GetMember(slot)) members.push_back(member);
        }
    }
}

uint32_t RemotePlayerOf(CYPlaySession& session, const CSquadMember* member) {
    const CUnitController* controller = member ? member->GetController() : nullptr;
    if (controller == nullptr || controller->GetKind() != kControllerRemote) return 0;
    const auto* remote = dynamic_cast<const CRemoteController*>(controller);
    const uint32_t id = remote ? static_cast<uint32_t>(remote->GetPlayer()) : 0;
    // The controller keeps the id only: a player who has left is simply not found.
    return id != 0 && session.FindPlayer(id) != nullptr ? id : 0;
}

int32_t GroupRemotePlayers(const CBattleWorld& world, CYPlaySession& session, int32_t mode, int32_t group, uint32_t* ids,
                           int32_t capacity) {
    std::vector<CSquadMember*> members;
    GroupMembers(world, mode, group, members);
    int32_t count = 0;
    for (const CSquadMember* member : members) {
        const uint32_t id = RemotePlayerOf(session, member);
        // A player who drives two members of the group is listed twice. Ids past the capacity are
        // dropped and not counted.
        if (id != 0 && count < capacity) ids[count++] = id;
    }
    return count;
}
