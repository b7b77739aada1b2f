// The team server's URL as the player gives it: a libpq URI or connection string. It never holds
// a secret (libpq takes the password from PGPASSWORD or the password file), it is never printed
// as given, and it says how long morva waits for the server.
#pragma once

#include <string>

namespace morva::team {

// Why a server URL cannot be stored (empty when it can): not a libpq URI or connection string,
// or it holds a secret (a keyword libpq treats as a password, in any of the URL's forms).
std::string CheckServerUrl(const std::string& url);

// The URL to show: as given when it holds no secret, else its settings with each secret
// replaced by ***; one that cannot be read is not shown at all.
std::string MaskUrl(const std::string& url);

// libpq's message about a URL or a connection, first line only, with every quoted piece that is
// not a libpq keyword replaced (such messages may echo the URL's text).
std::string CleanLibpqMessage(const std::string& message);

// Seconds any call to the server may take: the URL's connect_timeout when it is 1 to 600, else 5.
int ServerDeadlineSeconds(const std::string& url);

}  // namespace morva::team
