/*
 * Checks, masks and reads the team server's URL with libpq's own parser, so every form libpq
 * accepts is judged by the same keyword table. Each function parses the URL again into an option
 * array that Options frees. Secret and Given pick out the values that must not be stored or shown,
 * and Keywords lists the names CleanLibpqMessage may leave readable.
 */
#include "team_url.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <set>

namespace morva::team {
namespace {

struct OptionsDeleter {
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

// Newer libpq writes the session's TLS keys to the file this names: a secret leaving the program.
constexpr const char kKeyLogKeyword[] = "sslkeylogfile";

// libpq marks its password keywords with '*' (password, sslpassword and any it adds later).
bool Secret(const PQconninfoOption& o) {
    // libpq's dispchar "*" marks a password field; sslkeylogfile is matched by name instead.
    return (o.dispchar && std::string(o.dispchar).find('*') != std::string::npos) || std::string(o.keyword) == kKeyLogKeyword;
}

// An empty value counts as not given.
bool Given(const PQconninfoOption& o) { return o.val && *o.val; }

Options Parse(const std::string& url, std::string* why) {
    char* error = nullptr;
    Options options(PQconninfoParse(url.c_str(), &error));
    // The parse error is cleaned before use because libpq may quote the URL's text in it; error is
    // freed whether or not parsing worked.
    if (!options && why) *why = CleanLibpqMessage(error ? error : "not understood");
    PQfreemem(error);
    return options;
}

const std::set<std::string>& Keywords() {
    // Built once: every keyword this libpq knows, plus sslkeylogfile for builds that lack it. If
    // PQconndefaults fails, only sslkeylogfile is kept.
    static const std::set<std::string> names = [] {
        std::set<std::string> out = {kKeyLogKeyword};
        if (PQconninfoOption* all = PQconndefaults()) {
            for (PQconninfoOption* o = all; o->keyword; ++o) out.insert(o->keyword);
            PQconninfoFree(all);
        }
        return out;
    }();
    return names;
}

// A value as a connection string writes it.
std::string Quoted(const std::string& value) {
    // Backslash-escapes quotes and backslashes: O'Brien becomes 'O\'Brien'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "'";
}

}  // namespace

std::string CheckServerUrl(const std::string& url) {
    if (url.empty()) return "the server URL is empty";
    std::string why;
    const Options options = Parse(url, &why);
    if (!options) return "the server URL cannot be read: " + why;
    // The option array ends at a null keyword; the first secret with a value decides the message.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!Given(*o) || !Secret(*o)) continue;
        if (std::string(o->keyword) == kKeyLogKeyword)
            return "the server URL must not name sslkeylogfile: the connection's keys stay secret";
        return "the server URL must not hold a password (" + std::string(o->keyword) +
               "); libpq takes it from PGPASSWORD or the password file (~/.pgpass, or the file PGPASSFILE names)";
    }
    return {};
}

std::string MaskUrl(const std::string& url) {
    const Options options = Parse(url, nullptr);
    if (!options) return "(a server URL that cannot be read)";
    bool secret = false;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) secret = secret || (Given(*o) && Secret(*o));
    // Without a secret the URL is shown exactly as typed. Otherwise it is rebuilt as keyword=value
    // pairs in libpq's option order, keeping only options that have a value and writing *** for
    // each secret.
    if (!secret) return url;
    std::string out;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val) continue;
        if (!out.empty()) out.push_back(' ');
        out += std::string(o->keyword) + "=" + (Secret(*o) ? "***" : Quoted(o->val));
    }
    return out;
}

std::string CleanLibpqMessage(const std::string& message) {
    // Example: bad "foo" near "host keeps only its first line and becomes bad "..." near "...; a
    // quoted "host" would be kept, since it is a keyword.
    std::string line = message.substr(0, message.find('\n'));
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = line.find('"', pos);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) {
            // An unpaired quote: what follows it may be anything.
            out += line.substr(pos, open == std::string::npos ? std::string::npos : open - pos);
            if (open != std::string::npos) out += "\"...";
            return out;
        }
        const std::string inside = line.substr(open + 1, close - open - 1);
        out += line.substr(pos, open - pos) + "\"" + (Keywords().count(inside) ? inside : "...") + "\"";
        pos = close + 1;
    }
}

int ServerDeadlineSeconds(const std::string& url) {
    constexpr int kDefault = 5;
    const Options options = Parse(url, nullptr);
    if (!options) return kDefault;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (std::string(o->keyword) != "connect_timeout" || !Given(*o)) continue;
        const std::string v = o->val;
        int seconds = 0;
        // The whole value must be digits in 1 to 600: "10" gives 10, while "10s", "0" or an
        // unreadable URL give 5.
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
        if (ec == std::errc() && end == v.data() + v.size() && seconds >= 1 && seconds <= 600) return seconds;
    }
    return kDefault;
}

}  // namespace morva::team
