/*
 * Starts from the built-in host and port and replaces each one separately from the registry, so a
 * missing or unusable value leaves just that default in place.
 */
#include "outside/netcon/update_server.h"

#include "outside/regaccess/reg_access.h"

namespace veltrane::net {

UpdateServer ReadUpdateServer() {
    UpdateServer server;
    const RegAccess registry;
    if (const auto host = registry.ReadText(kHiveLocalMachine, kUpdateServerKey, kServerHostValue);
        host && !host->empty())
        server.host = *host;
    if (const auto port = registry.ReadLong(kHiveLocalMachine, kUpdateServerKey, kServerPortValue);
        port && *port > 0 && *port <= 65535)
        server.port = *port;
    return server;
}

}  // namespace veltrane::net
