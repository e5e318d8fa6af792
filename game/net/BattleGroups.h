#pragma once
// Who a chat line or the voice reaches in a network battle: mode 1 every squad of side (country)
// `group`, mode 2 the squad at list index `group`; and which player drives a member from afar.
#include <cstdint>
#include <vector>

class CBattleWorld;
class CSquadMember;
class CYPlaySession;

// The members of the group's squads in list order; none for another mode or for a side or
// squad index the battle does not have.
void GroupMembers(const CBattleWorld& world, int32_t mode, int32_t group, std::vector<CSquadMember*>& members);
// The session id of the player for whom the member's remote controller drives; 0 for another
// controller or a player who has left the session.
uint32_t RemotePlayerOf(CYPlaySession& session, const CSquadMember* member);
// The ids of the remote players among the group's members, at most capacity of them (how
// many).
int32_t GroupRemotePlayers(const CBattleWorld& world, CYPlaySession& session, int32_t mode, int32_t group, uint32_t* ids,
                           int32_t capacity);
