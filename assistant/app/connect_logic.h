// Host handling and status-line texts of the connection dialog.
#pragma once

#include <string>

namespace morva {

// The host text is an address when its first three characters read as a number above 0
// ("10.0.0.5", "127.0.0.1"); any other text is a host name.
bool HostTextIsAddress(const std::string& host);

std::string StatusConnecting(const std::string& host);
std::string StatusConnected(const std::string& hostName, const std::string& gameName);
std::string StatusDisconnecting(const std::string& hostName);
inline constexpr const char* kStatusDisconnected = "Disconnected";
inline constexpr const char* kStatusNoConnection = "No connection";
inline constexpr const char* kNoHostMessage = "You must specify a Host to connect to";
inline constexpr const char* kUnableToConnect = "Unable to connect";

// Why an attempt failed, as the socket reported it.
enum class ConnectFailure { Refused, HostNotFound, TimedOut, Other };
// "Unable to connect to HOST port PORT: REASON." `detail` is the socket's own text, used for
// failures without a short reason of their own.
std::string UnableToConnectText(const std::string& host, const std::string& port, ConnectFailure why,
                                const std::string& detail = {});

// What the terminal shows when the connection ends.
inline constexpr const char* kClosedByServer = "Connection closed by the game server.";
inline constexpr const char* kClosedByPlayer = "Disconnected.";

}  // namespace morva
