/*
 * Decides whether host text is a numeric address and builds the connection dialog's status and
 * failure texts.
 */
#include "connect_logic.h"

#include <cctype>

namespace morva {

bool HostTextIsAddress(const std::string& host) {
    // Leading number of the first three characters: blanks skipped, digits with at most one
    // decimal point, like a BASIC Val.
    std::string head = host.substr(0, 3);
    size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
    // value holds the number read so far. Once a point is seen, scale is the place value of the
    // next digit: 0.1, then 0.01, and so on.
    double value = 0, scale = 0;
    for (; i < head.size(); ++i) {
        const char c = head[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return value > 0;
}

std::string UnableToConnectText(const std::string& host, const std::string& port, ConnectFailure why,
                                const std::string& detail) {
    std::string reason;
    switch (why) {
    case ConnectFailure::Refused: reason = "the connection was refused (no game server on that port)"; break;
    case ConnectFailure::HostNotFound: reason = "the host was not found"; break;
    case ConnectFailure::TimedOut: reason = "the attempt timed out"; break;
    case ConnectFailure::Other: reason = detail.empty() ? std::string("the connection failed") : detail; break;
    }
    // An empty port is shown as 23, the telnet default.
    return std::string(kUnableToConnect) + " to " + host + " port " + (port.empty() ? "23" : port) + ": " +
           reason + ".";
}

std::string StatusConnecting(const std::string& host) { return "Connecting to " + host; }

std::string StatusConnected(const std::string& hostName, const std::string& gameName) {
    return "Connected to " + hostName + " (TW Game: " + gameName + ")";
}

std::string StatusDisconnecting(const std::string& hostName) {
    return "Disconnecting from " + hostName;
}

}  // namespace morva
