#include "game/net/SessionTransport.h"

#include "platform/net/EnetTransport.h"

// Each call of the returned factory makes a new, separately owned transport.
TransportFactory NetworkTransports() {
    return [] { return std::make_unique<platform::net::EnetTransport>(); };
}
