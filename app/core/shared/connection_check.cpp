#include "app/core/shared/connection_check.h"

#include "outside/netcon/net_con.h"
#include "outside/netcon/update_server.h"

namespace veltrane::app {

bool IsConnected() {
    // The server the updater would ask: a working connection anywhere else
    // would not make an update possible.
    const net::UpdateServer server = net::ReadUpdateServer();
    return net::NetCon::IsConnected(server.host, server.port);
}

}  // namespace veltrane::app
