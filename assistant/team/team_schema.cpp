/*
 * Holds the SQL texts that create and upgrade the team tables on the server. The caller runs
 * kLock, then kCreateInfo, then kUpgrades[n] for each n from the stored version up to kVersion -
 * 1, raising morva.info's version after each, all in one transaction. Version 1 makes the
 * sightings table, visible and writable per team under row-level security. Version 2 adds the
 * per-team lock and channel table and a trigger that stamps every written row's revision, writer
 * and time.
 */
#include "team_schema.h"

namespace morva::team::schema {

// A transaction-scoped advisory lock is released at COMMIT or ROLLBACK, so it serializes
// concurrent creations and upgrades without outliving them; a second player waits here and then
// reads the version the first one left.
const char kLock[] = "SELECT pg_advisory_xact_lock(7243100)";

// Safe to run again: IF NOT EXISTS and the NOT EXISTS guard on the insert leave an existing row,
// and its random server identity, untouched. The row starts at version 0, so a new server runs
// every upgrade.
const char kCreateInfo[] = R"(
CREATE SCHEMA IF NOT EXISTS morva;
CREATE TABLE IF NOT EXISTS morva.info (version integer NOT NULL, server text NOT NULL);
INSERT INTO morva.info SELECT 0, md5(random()::text || clock_timestamp()::text)
    WHERE NOT EXISTS (SELECT 1 FROM morva.info);
GRANT USAGE ON SCHEMA morva TO PUBLIC;
GRANT SELECT ON morva.info TO PUBLIC;
)";

// These scripts carry no IF NOT EXISTS guards; only the stored version keeps each from running
// twice. In version 1, the policy lets a login read and update only rows whose team is a role it
// belongs to, and insert only rows naming itself as writer; FORCE binds the table's owner too.
// Version 2 lifts FORCE around its mass UPDATE so the owner rewrites every team's rows, then
// restores it. Its trigger clamps times, e.g. a seen of -5 becomes 0 and one an hour ahead becomes
// now + 300.
const char* const kUpgrades[kVersion] = {
    // 1: the sightings, each team's apart.
    R"(
CREATE SEQUENCE morva.rev;
CREATE TABLE morva.part (
    team    text NOT NULL,
    sector  integer NOT NULL CHECK (sector BETWEEN 1 AND 32767),
    part    smallint NOT NULL CHECK (part BETWEEN 0 AND 2),
    seen    integer NOT NULL,
    seen_by text NOT NULL DEFAULT current_user,
    body    text NOT NULL,
    rev     bigint NOT NULL,
    PRIMARY KEY (team, sector, part)
);
CREATE INDEX part_team_rev ON morva.part (team, rev);
ALTER TABLE morva.part ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva.part FORCE ROW LEVEL SECURITY;
CREATE POLICY team_members ON morva.part
    USING (team IN (SELECT rolname FROM pg_roles WHERE pg_has_role(current_user, oid, 'MEMBER')))
    WITH CHECK (team IN (SELECT rolname FROM pg_roles WHERE pg_has_role(current_user, oid, 'MEMBER'))
                AND seen_by = current_user::text);
REVOKE ALL ON morva.part FROM PUBLIC;
GRANT SELECT, INSERT, UPDATE ON morva.part TO PUBLIC;
GRANT USAGE ON SEQUENCE morva.rev TO PUBLIC;
)",
    // 2: revisions, writers and times are the server's; a team's lock and channel are its own.
    // Existing rows stay: they get fresh revisions (every player takes them in once more, which
    // merging makes harmless) and times no later than now, which also mends rows a member wrote
    // with a revision or a time of their choosing.
    R"(
CREATE TABLE morva.team (
    team    text PRIMARY KEY,
    channel text NOT NULL DEFAULT 'morva_' || replace(gen_random_uuid()::text, '-', ''),
    pushed  timestamptz
);
ALTER TABLE morva.team ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva.team FORCE ROW LEVEL SECURITY;
CREATE POLICY team_members ON morva.team
    USING (team IN (SELECT rolname FROM pg_roles WHERE pg_has_role(current_user, oid, 'MEMBER')));
REVOKE ALL ON morva.team FROM PUBLIC;
GRANT SELECT, INSERT (team), UPDATE (pushed) ON morva.team TO PUBLIC;

ALTER TABLE morva.part NO FORCE ROW LEVEL SECURITY;
UPDATE morva.part SET rev = nextval('morva.rev'),
    seen = LEAST(GREATEST(seen, 0), floor(extract(epoch FROM now()))::bigint + 300);
ALTER TABLE morva.part FORCE ROW LEVEL SECURITY;
ALTER TABLE morva.part ADD CONSTRAINT part_body_size CHECK (octet_length(body) <= 8192) NOT VALID;
REVOKE INSERT, UPDATE ON morva.part FROM PUBLIC;
GRANT INSERT (team, sector, part, seen, body), UPDATE (seen, body) ON morva.part TO PUBLIC;

-- Runs as the writer: a non-member is refused before any lock is taken. The team's lock is
-- taken once per transaction (morva.locked notes it); a member who sets that note themselves
-- only skips the lock, which can delay no one's rows but their own.
CREATE FUNCTION morva.stamp() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF current_setting('morva.locked', true) IS DISTINCT FROM NEW.team THEN
        IF NOT pg_has_role(current_user, NEW.team, 'MEMBER') THEN
            RAISE EXCEPTION 'not a member of the team' USING ERRCODE = 'insufficient_privilege';
        END IF;
        PERFORM 1 FROM morva.team WHERE team = NEW.team FOR UPDATE;
        IF NOT FOUND THEN
            INSERT INTO morva.team (team) VALUES (NEW.team) ON CONFLICT DO NOTHING;
            PERFORM 1 FROM morva.team WHERE team = NEW.team FOR UPDATE;
        END IF;
        PERFORM set_config('morva.locked', NEW.team, true);
    END IF;
    NEW.rev := nextval('morva.rev');
    NEW.seen_by := session_user;
    NEW.seen := LEAST(GREATEST(NEW.seen, 0), floor(extract(epoch FROM statement_timestamp()))::bigint + 300);
    RETURN NEW;
END $$;
CREATE TRIGGER stamp BEFORE INSERT OR UPDATE ON morva.part FOR EACH ROW EXECUTE FUNCTION morva.stamp();
)",
};

}  // namespace morva::team::schema
