// Whether the main program can reach the network before it starts the
// updater: a connection to the configured update server (HKLM
// "SOFTWARE\Veltrane\Update" values "ServerHost" and "ServerPort", else the
// suite's default server) can be opened.
#pragma once

namespace veltrane::app {

bool IsConnected();

}  // namespace veltrane::app
