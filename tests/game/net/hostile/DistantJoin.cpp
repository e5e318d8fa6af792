#include "DistantJoin.h"

std::vector<std::string> DistantFloodAddresses(size_t count, size_t first) {
    std::vector<std::string> addresses;
    for (size_t i = first; i < first + count; ++i) addresses.push_back("127.4." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250));
    return addresses;
}

void DistantJoin::SetUp() {
    ASSERT_TRUE(HostLobby(host, "Boss", 2));
    relay = std::make_unique<DelayRelay>(HostPort(host), kDistantOneWayMs);
    ASSERT_NE(relay->Port(), 0);
}

int DistantJoin::HonestJoins(int count) {
    int joined = 0;
    for (int i = 0; i < count; ++i) {
        LobbyMachine honest(kNetRoleClient);
        if (!JoinLobby(honest, relay->Port(), "Far")) continue;
        if (!PumpUntil({&host, &honest}, [&] { return host.menus.Room().size() == 2; })) continue;
        ++joined;
        honest.net.SetRole(kNetRoleClient);  // leaves
        PumpUntil({&host}, [&] { return host.menus.Room().size() == 1; });
    }
    return joined;
}
