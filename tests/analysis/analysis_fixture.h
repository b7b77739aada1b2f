// A fresh game database with a few rows, for the analysis tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "schema.h"
#include "sqlite_db.h"

namespace morva::test {

// Each instance makes its own temporary folder, named from the process id and a per-process
// counter, builds the game database there from the schema's "game" section and opens it. The
// destructor closes the database before it deletes the folder.
struct GameFolder {
    GameFolder() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("morva_analysis_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // Clears any folder left with the same pid and count, so every test starts from an empty
        // database file.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        db::CreateDatabaseFile(path / "MORVADataBase.mdb", db::SchemaSection(db::EmbeddedSchema(), "game"));
        database = sql::Database::Open(Db());
    }
    ~GameFolder() {
        database.Close();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string Db() const { return (path / "MORVADataBase.mdb").string(); }
    std::string Folder() const { return path.string(); }

    // A sector's warps in WarpUniverse (or ZTM).
    void Warps(int sector, std::vector<int> warps, const char* table = "WarpUniverse", int hops = -1) {
        // The table name is pasted into the SQL text. Six warp slots are always written and any
        // warps past six are ignored; for example, Warps(10, {5}) stores 10 and 5, then NULL in
        // WarpTwo through WarpSix.
        sql::Statement st = database.Prepare(
            std::string("INSERT INTO ") + table +
            " (Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix) VALUES (?1,?2,?3,?4,?5,?6,?7)");
        st.Bind(1, sector);
        for (int k = 0; k < 6; ++k)
            if (k < static_cast<int>(warps.size())) st.Bind(k + 2, warps[k]);
            else st.BindNull(k + 2);
        st.Run();
        // A negative hops value leaves hops alone. Otherwise the update runs after the insert so
        // that the ZTM row for the sector already exists, whichever table was named.
        if (hops >= 0) {
            sql::Statement h = database.Prepare("UPDATE ZTM SET hops = ?1 WHERE Sector = ?2");
            h.Bind(1, hops).Bind(2, sector).Run();
        }
    }
    void Port(int sector, int type, std::vector<long long> amounts, std::vector<int> percents = {100, 100, 100}) {
        sql::Statement st = database.Prepare(
            "INSERT INTO Port (Sector, Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent)"
            " VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
        st.Bind(1, sector).Bind(2, type);
        // amounts needs three entries and a negative one is stored as NULL, meaning unknown; for
        // example, {100, -1, 100} leaves OrgAmount NULL.
        for (int i = 0; i < 3; ++i)
            if (amounts[i] < 0) st.BindNull(3 + i);
            else st.Bind(3 + i, static_cast<std::int64_t>(amounts[i]));
        for (int i = 0; i < 3; ++i) st.Bind(6 + i, percents[i]);
        st.Run();
    }
    void Exec(const std::string& sql) { database.Exec(sql); }

    std::filesystem::path path;
    sql::Database database;
};

}  // namespace morva::test
