// The assistant loads the component from its program folder and works on without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "messaging/fendra_loader.h"

namespace fs = std::filesystem;

namespace {

// Makes a directory under the system temp path, named by process id and a per-process counter, and
// removes it with its contents on destruction. The error_code overload keeps the destructor from
// throwing.
class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() / ("fendra_loader_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    fs::path path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

TEST(FendraLoader, LoadsFromTheProgramFolderAndRoundTrips) {
    // MORVA_PROGRAM_DIR names the folder the library is loaded from.
    morva::clsTwofish cipher(MORVA_PROGRAM_DIR);
    ASSERT_TRUE(cipher.Available()) << cipher.LoadError();
    cipher.bKey(128, std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    // 30 bytes, two of them above 0x7F, to check the string travels as raw bytes. With the 4-byte
    // prefix that is 34 bytes, which rounds up to 48.
    const std::string text = "Fighters at 4471, \xB0\xFF bytes too";
    std::string sealed = cipher.bEncrypt(text);
    EXPECT_EQ(sealed.size(), 48u);
    EXPECT_EQ(cipher.bDecrypt(sealed), text);
    // The zero-length array still makes one block; deciphered it is the empty result.
    auto empty = cipher.bEncrypt(std::vector<uint8_t>{});
    EXPECT_EQ(empty.size(), 16u);
    EXPECT_TRUE(cipher.bDecrypt(empty).empty());
}

// Two objects share one loaded library yet keep separate keys. The empty bKey leaves fedComm's
// first key, so channel's different key cannot read its cipher.
TEST(FendraLoader, ObjectsKeepTheirOwnKeysAndEmptyKeyKeepsTheOldOne) {
    auto library = morva::FendraLibrary::Load(MORVA_PROGRAM_DIR);
    ASSERT_TRUE(library);
    morva::clsTwofish fedComm(library), channel(library);
    fedComm.bKey(128, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    channel.bKey(128, std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    fedComm.bKey(128, std::string());
    std::string sealed = fedComm.bEncrypt(std::string("hail"));
    EXPECT_EQ(fedComm.bDecrypt(sealed), "hail");
    EXPECT_EQ(channel.bDecrypt(sealed), "");
    // Moving an object keeps it usable; the library stays loaded while objects remain.
    library.reset();
    morva::clsTwofish moved(std::move(fedComm));
    EXPECT_FALSE(fedComm.Available());
    EXPECT_EQ(moved.bDecrypt(sealed), "hail");
}

// With no library file, every call still returns, giving empty results instead of failing.
TEST(FendraLoader, MissingLibraryMeansNotAvailable) {
    TempFolder folder;
    morva::clsTwofish cipher(folder.str());
    EXPECT_FALSE(cipher.Available());
    EXPECT_FALSE(cipher.LoadError().empty());
    cipher.bKey(128, std::string("0123456789abcdef"));
    EXPECT_TRUE(cipher.bEncrypt(std::string("plain")).empty());
    EXPECT_TRUE(cipher.bDecrypt(std::string(16, 'x')).empty());
}

TEST(FendraLoader, BrokenLibraryFileMeansNotAvailable) {
    TempFolder folder;
    // A text file under the library's file name must be rejected as a library.
    std::ofstream(folder.path() / morva::FendraLibrary::kFileName) << "not a shared library";
    std::string error;
    EXPECT_FALSE(morva::FendraLibrary::Load(folder.str(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(morva::clsTwofish(folder.str()).Available());
}

TEST(FendraLoader, LibraryWithoutAnEntryPointIsRefused) {
    std::string error;
    // FENDRA_IMPOSTOR_DIR holds the impostor build, which lacks fendra_bDecrypt, and the error
    // must name that symbol.
    EXPECT_FALSE(morva::FendraLibrary::Load(FENDRA_IMPOSTOR_DIR, &error));
    EXPECT_NE(error.find("fendra_bDecrypt"), std::string::npos) << error;
    EXPECT_FALSE(morva::clsTwofish(FENDRA_IMPOSTOR_DIR).Available());
}

}  // namespace
