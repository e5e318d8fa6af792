#include "DistantJoin.h"

#include <sys/resource.h>

#include <algorithm>

std::vector<std::string> DistantFloodAddresses(size_t count, size_t first) {
    std::vector<std::string> addresses;
    for (size_t i = first; i < first + count; ++i) addresses.push_back("127.4." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250));
    return addresses;
}

bool MayOpen(size_t count) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur < count) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, count);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return limit.rlim_cur >= count;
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
