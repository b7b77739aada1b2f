-- Schema of the assistant's two kinds of database.
--
-- The file has two sections, each started by a line "-- @section <name>":
--   game      the game database; the build turns it into the template MORVADataBase.mdb that
--             every new game folder gets a copy of
--   registry  GameData.mdb in the program folder: one row per game
-- Column spellings are the stored ones and are part of the schema (Anomoly, limpits,
-- LimpitOwner, CidatelLevel included). SQLite compares column names without regard to case.
--
-- Representations:
--   yes/no        INTEGER 1 / 0 (readers treat any non-zero value as yes)
--   date/time     ISO-8601 TEXT: dates 'YYYY-MM-DD', times of day 'HH:MM:SS'
--   LastUpdated   the support library's MORVA_Time value (signed 32-bit)
-- Unknown markers: -1 for counts, owners, density and hazard; 255 for the byte-sized codes
-- fightertype and Anomoly. They are the column defaults, so a row added by a writer that does not
-- know a value starts with its marker.

-- @section game

-- Warps seen on sector displays, warp lists and computer interrogation. Warps are filled from
-- WarpOne on; the first Null ends the list.
CREATE TABLE WarpUniverse (
    Sector    INTEGER NOT NULL,
    WarpOne   INTEGER,
    WarpTwo   INTEGER,
    WarpThree INTEGER,
    WarpFour  INTEGER,
    WarpFive  INTEGER,
    WarpSix   INTEGER
);
CREATE UNIQUE INDEX WarpUniverse_Sector ON WarpUniverse (Sector);

-- Warps learned by zero-turn mapping from course plots.
CREATE TABLE ZTM (
    Sector      INTEGER NOT NULL,
    WarpOne     INTEGER,
    WarpTwo     INTEGER,
    WarpThree   INTEGER,
    WarpFour    INTEGER,
    WarpFive    INTEGER,
    WarpSix     INTEGER,
    hops        INTEGER,
    LastUpdated INTEGER
);
CREATE UNIQUE INDEX ZTM_Sector ON ZTM (Sector);

-- Ports. Type is the port class code (see PortClass below). Amounts are Null while unknown;
-- percentages are 0 while unknown.
CREATE TABLE Port (
    Sector       INTEGER NOT NULL,
    Type         INTEGER,
    FuelAmount   INTEGER,
    OrgAmount    INTEGER,
    EquipAmount  INTEGER,
    FuelPercent  INTEGER NOT NULL DEFAULT 0,
    OrgPercent   INTEGER NOT NULL DEFAULT 0,
    EquipPercent INTEGER NOT NULL DEFAULT 0,
    LastUpdated  INTEGER
);
CREATE UNIQUE INDEX Port_Sector ON Port (Sector);

-- Everything in a sector besides its warps and port.
CREATE TABLE SectorInfo (
    Sector         INTEGER NOT NULL,
    navhaz         INTEGER DEFAULT -1,    -- percent 0..100; -1 unknown (255 when imported as unknown)
    density        INTEGER DEFAULT -1,    -- -1 unknown
    Anomoly        INTEGER DEFAULT 255,   -- 1 present, 0 none, 255 unknown
    fighternumber  INTEGER DEFAULT -1,    -- 0 none, -1 unknown
    FighterOwner   INTEGER DEFAULT -1,    -- -1 unknown
    fightertype    INTEGER DEFAULT 255,   -- 0 Mercenaries, 1 Toll, 2 Offensive, 3 Defensive, 255 unknown
    FighterText    TEXT,                  -- the display's fighter line; ' ' when none
    armids         INTEGER DEFAULT -1,    -- Armid mines; 0 none, -1 unknown
    ArmidOwner     INTEGER DEFAULT -1,
    limpits        INTEGER DEFAULT -1,    -- Limpet mines; 0 none, -1 unknown
    LimpitOwner    INTEGER DEFAULT -1,
    planet1        TEXT,                  -- planet lines of the display; ' ' for an empty slot
    planet2        TEXT,
    planet3        TEXT,
    planet4        TEXT,
    planet5        TEXT,
    planet6        TEXT,
    Fighters       TEXT,
    lastrobbeddate TEXT,                  -- date of the last bust at the sector's port; Null when none
    lastrobbedtime TEXT,
    lastvisitdate  TEXT,
    lastvisittime  TEXT,
    LastUpdated    INTEGER
);
CREATE UNIQUE INDEX SectorInfo_Sector ON SectorInfo (Sector);

-- Work table of the dead-end finder; Tunnel1 is the bottom of the tunnel.
CREATE TABLE DeadEnds (
    Tunnel1 INTEGER,
    Tunnel2 INTEGER,
    Tunnel3 INTEGER,
    Tunnel4 INTEGER,
    Tunnel5 INTEGER,
    Tunnel6 INTEGER,
    Tunnel7 INTEGER
);

-- Port class codes and the names lists and maps show. Any other code has an empty name.
CREATE TABLE PortClass (
    Code INTEGER PRIMARY KEY,
    Name TEXT NOT NULL
);
INSERT INTO PortClass (Code, Name) VALUES
    (0, 'Cls 0'), (1, 'BBS'), (2, 'BSB'), (3, 'SBB'), (4, 'SSB'), (5, 'SBS'), (6, 'BSS'),
    (7, 'SSS'), (8, 'BBB'), (9, 'Stardock'), (12, 'Destroyed'), (13, 'Sol'), (14, 'Alpha'),
    (15, 'Rylos'), (30, 'Cls 0');

-- Reference tables of the calculators (static game data).
CREATE TABLE PortBuild (
    PortType               INTEGER NOT NULL,
    FuelRequired           INTEGER,
    TotalFuelRequired      INTEGER,
    OrganicsRequired       INTEGER,
    TotalOrganicsRequired  INTEGER,
    EquipmentRequired      INTEGER,
    TotalEquipmentRequired INTEGER,
    DaysRequired           INTEGER,
    Cost                   INTEGER
);
CREATE UNIQUE INDEX PortBuild_PortType ON PortBuild (PortType);
-- Days a player-built port of each class takes, as players measured them on stock games
-- (Traitor's port statistics); the fee and the materials are published nowhere and stay
-- unknown. A game server may set other numbers.
INSERT INTO PortBuild (PortType, DaysRequired) VALUES
    (1, 6),
    (2, 7),
    (3, 8),
    (4, 5),
    (5, 4),
    (6, 3),
    (7, 2),
    (8, 10);

CREATE TABLE citadel (
    PlanetClass       TEXT NOT NULL,
    CidatelLevel      INTEGER NOT NULL,
    ColonistsRequired INTEGER,
    FuelRequired      INTEGER,
    OrganicsRequired  INTEGER,
    EquipmentRequired INTEGER,
    DaysRequired      INTEGER,
    TotalDaysRequired INTEGER
);
CREATE UNIQUE INDEX citadel_PlanetClass_Level ON citadel (PlanetClass, CidatelLevel);
-- A stock game's citadel requirements (colonists in thousands, as the planet display counts
-- them), from the citadel advancement tables of Paladyne's "The Planet Handbook" (v1.01, 2002,
-- for TWGS), which agree with the v2 tables of Door World's "Hints Galore" except class K level
-- 5 ore (800 there for TWGS, 300 in v2). Total days add up the days from level 1. A game server
-- may set other numbers.
INSERT INTO citadel (PlanetClass, CidatelLevel, ColonistsRequired, FuelRequired, OrganicsRequired,
                     EquipmentRequired, DaysRequired, TotalDaysRequired) VALUES
    ('C', 1,  1000,  400,  300,  600,  5,  5),
    ('C', 2,  2400,  300,   80,  400,  5, 10),
    ('C', 3,  4400,  600,  400,  650,  7, 17),
    ('C', 4,  6600,  700,  900,  700,  5, 22),
    ('C', 5,  9000,  300,  400, 1000,  4, 26),
    ('C', 6,  6600,  700,  900, 1400,  8, 34),
    ('H', 1,   800,  500,  300,  600,  4,  4),
    ('H', 2,  1600,  300,  100,  400,  5,  9),
    ('H', 3,  4400, 1200,  400, 1500,  8, 17),
    ('H', 4,  7000, 2000, 2000, 2500, 12, 29),
    ('H', 5, 10000, 3000, 1200, 2000,  5, 34),
    ('H', 6,  7000, 2000, 2000, 5000, 18, 52),
    ('K', 1,  1000,  400,  300,  600,  6,  6),
    ('K', 2,  2400,  300,   80,  400,  5, 11),
    ('K', 3,  4400,  600,  400,  650,  8, 19),
    ('K', 4,  7000,  700,  900,  800,  5, 24),
    ('K', 5,  8000,  800,  400, 1000,  4, 28),
    ('K', 6,  7000,  700,  900, 1600,  8, 36),
    ('L', 1,   400,  150,  100,  150,  2,  2),
    ('L', 2,  1400,  200,   50,  250,  5,  7),
    ('L', 3,  3600,  600,  250,  700,  5, 12),
    ('L', 4,  5600, 1000, 1200, 1000,  8, 20),
    ('L', 5,  7000,  300,  400, 1000,  5, 25),
    ('L', 6,  5600, 1000, 1200, 2000, 12, 37),
    ('M', 1,  1000,  300,  200,  250,  4,  4),
    ('M', 2,  2000,  200,   50,  250,  4,  8),
    ('M', 3,  4000,  500,  250,  500,  5, 13),
    ('M', 4,  6000, 1000, 1200, 1000, 10, 23),
    ('M', 5,  6000,  300,  400, 1000,  5, 28),
    ('M', 6,  6000, 1000, 1200, 2000, 15, 43),
    ('O', 1,  1400,  500,  200,  400,  6,  6),
    ('O', 2,  2400,  200,   50,  300,  5, 11),
    ('O', 3,  4400,  600,  400,  650,  8, 19),
    ('O', 4,  7000,  700,  900,  800,  5, 24),
    ('O', 5,  8000,  300,  400, 1000,  4, 28),
    ('O', 6,  7000,  700,  900, 1600,  8, 36),
    ('U', 1,  3000, 1200,  400, 2500,  8,  8),
    ('U', 2,  3000,  300,  100,  400,  4, 12),
    ('U', 3,  8000,  500,  500, 2000,  5, 17),
    ('U', 4,  6000,  500,  200,  600,  5, 22),
    ('U', 5,  8000,  200,  200,  600,  4, 26),
    ('U', 6,  6000,  500,  200, 1200,  8, 34);

CREATE TABLE ShipCapture (
    Ship                INTEGER NOT NULL,
    ShipName            TEXT,
    OffensiveCombatOdds INTEGER,
    DefensiveCombatOdds INTEGER,
    Maxshields          INTEGER
);
CREATE UNIQUE INDEX ShipCapture_Ship ON ShipCapture (Ship);

-- Saved queries. A Null warp and a warp of 0 both mean "no warp".

-- Sectors with exactly two warps.
CREATE VIEW TwoSectorWarps AS
    SELECT Sector, WarpOne, WarpTwo FROM WarpUniverse
    WHERE IFNULL(WarpTwo, 0) <> 0 AND IFNULL(WarpThree, 0) = 0;

CREATE VIEW TwoSectorWarpsZTM AS
    SELECT Sector, WarpOne, WarpTwo FROM ZTM
    WHERE IFNULL(WarpTwo, 0) <> 0 AND IFNULL(WarpThree, 0) = 0;

-- Sectors whose only warp is WarpOne.
CREATE VIEW OneSectorDeadEndCIM AS
    SELECT Sector FROM WarpUniverse
    WHERE IFNULL(WarpOne, 0) <> 0 AND IFNULL(WarpTwo, 0) = 0;

CREATE VIEW OneSectorDeadEndZTM AS
    SELECT Sector FROM ZTM
    WHERE IFNULL(WarpOne, 0) <> 0 AND IFNULL(WarpTwo, 0) = 0;

-- Ports of one class; the sector is named like the query in lower case.
CREATE VIEW BBSPorts AS SELECT Sector AS bbsports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 1;
CREATE VIEW BSBPorts AS SELECT Sector AS bsbports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 2;
CREATE VIEW SBBPorts AS SELECT Sector AS sbbports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 3;
CREATE VIEW SSBPorts AS SELECT Sector AS ssbports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 4;
CREATE VIEW SBSPorts AS SELECT Sector AS sbsports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 5;
CREATE VIEW BSSPorts AS SELECT Sector AS bssports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 6;
CREATE VIEW SSSPorts AS SELECT Sector AS sssports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 7;
CREATE VIEW BBBPorts AS SELECT Sector AS bbbports, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM Port WHERE Type = 8;

-- Ports under construction: a trading port (class 1 to 8) whose last report showed it holding
-- nothing of any product, which is how a port still being built reports.
CREATE VIEW BuildingPort AS
    SELECT Sector FROM Port
    WHERE Type BETWEEN 1 AND 8
      AND FuelAmount = 0 AND OrgAmount = 0 AND EquipAmount = 0;

-- @section registry

-- One row per game. Every column has a value: opening a game reads them all as numbers, flags
-- and text.
CREATE TABLE GameData (
    NameOfGame            TEXT NOT NULL COLLATE NOCASE,
    TelnetAddress         TEXT NOT NULL DEFAULT '',
    TelnetPort            INTEGER NOT NULL DEFAULT 23,
    TerminalEmulation     TEXT NOT NULL DEFAULT 'ANSI',   -- 'ANSI', 'vt100' or 'DEC-VT100'
    SizeOfUniverse        INTEGER NOT NULL DEFAULT 5000,
    EscapeSector          INTEGER NOT NULL DEFAULT 1,
    DaysToClearBust       INTEGER NOT NULL DEFAULT 14,
    LastBustClear         INTEGER NOT NULL DEFAULT 0,     -- day number of the last bust clearing
    PayAllTolls           INTEGER NOT NULL DEFAULT 0,
    FedCommKey            TEXT NOT NULL DEFAULT '8642097531-QUVEX',
    PrivateKey            TEXT NOT NULL DEFAULT 'KELPO-5318024679',
    updatemap             INTEGER NOT NULL DEFAULT 1,
    ShowPortTypeOnMap     INTEGER NOT NULL DEFAULT 0,
    ScreenRows            INTEGER NOT NULL DEFAULT 0,     -- 0: the built-in size
    ScreenColumns         INTEGER NOT NULL DEFAULT 0,
    MessageRows           INTEGER NOT NULL DEFAULT 0,
    MessageColumns        INTEGER NOT NULL DEFAULT 0,
    Terra                 INTEGER NOT NULL DEFAULT 1,
    DefaultGame           INTEGER NOT NULL DEFAULT 0,     -- at most one row is yes
    LastZTMFromOneTillEnd INTEGER NOT NULL DEFAULT 2,     -- zero-turn mapping resume points,
    LastZTMFromEndTillOne INTEGER NOT NULL DEFAULT 2,     -- as its Reset buttons leave them
    LastUpdated           INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX GameData_NameOfGame ON GameData (NameOfGame);
-- At most one default game.
CREATE UNIQUE INDEX GameData_OneDefault ON GameData (DefaultGame) WHERE DefaultGame <> 0;
