#pragma once
// How the session wrappers get their transport: over the network by default, from an
// in-memory hub in tests.
#include <functional>
#include <memory>

#include "platform/net/Transport.h"

using TransportFactory = std::function<std::unique_ptr<platform::net::Transport>()>;

// Transports over ENet, listening on every address of the machine.
TransportFactory NetworkTransports();
