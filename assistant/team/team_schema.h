// The team tables on the server (schema `morva`), made and upgraded by the first login allowed to
// (the database's owner); players need no right beyond what the tables grant.
//
//   morva.info  one row: the tables' version and the server's identity
//   morva.part  one row per (team, sector, part): the merged knowledge, its time, who wrote it
//               last and its revision. A trigger members cannot pass sets the revision from a
//               sequence, the writer (the login, whatever role it has set) and keeps the time
//               between 0 and five minutes ahead of the server's clock; it also takes the team's
//               row lock, so a team's revisions become visible in their order.
//   morva.team  one row per team: the row every writer of the team locks, and the team's notice
//               channel, a random name only members can read.
//
// Row-level security shows each login only its teams' rows. Nobody is granted UPDATE or DELETE
// on a whole table, so no login can LOCK a table against the others.
#pragma once

namespace morva::team::schema {

constexpr int kVersion = 2;

// Taken for the tables' creation and upgrades, so two first players do not race.
extern const char kLock[];
// Makes the schema and morva.info (version 0) when missing.
extern const char kCreateInfo[];
// kUpgrades[n] leads from version n to n + 1.
extern const char* const kUpgrades[kVersion];

}  // namespace morva::team::schema
