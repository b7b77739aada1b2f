// morva-cli secure encode/decode and replay --messages: exit codes, output, and no key in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "cli.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;

// Exit status and everything written to standard output and standard error.
struct Result {
    int status;
    std::string out, err;
};

// Runs the command in process with string streams. MORVA_PROGRAM_DIR tells it where the component
// and the database are.
Result Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

// 32 hex digits give 16 key bytes.
constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";

TEST(CliSecure, EncodeThenDecodeWithTheKeyAndWithAnother) {
    const Result encoded = Cli({"secure", "encode", "--key", kKey, "Meet at 1234 \xc3\xa9"});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    ASSERT_EQ(encoded.out.rfind("[MORVA-SECURE] ", 0), 0u) << encoded.out;
    // Drops the trailing newline so the line can be passed back as an argument.
    const std::string line = encoded.out.substr(0, encoded.out.size() - 1);
    EXPECT_EQ(line.find(kKey), std::string::npos);

    const Result decoded = Cli({"secure", "decode", "--key", kKey, line});
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, "Meet at 1234 \xc3\xa9\n");  // é travels as one code page 437 byte

    // A key differing only in its last digit makes decode print the line unchanged and exit 1, as
    // it does for plain text.
    const Result wrong = Cli({"secure", "decode", "--key", "00112233445566778899AABBCCDDEEFE", line});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, line + "\n");
    const Result plain = Cli({"secure", "decode", "--key", kKey, "just words"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, "just words\n");
}

// An installed morva-cli (PREFIX/bin) finds the component in PREFIX/lib/morva as the windows do,
// while its program folder (PREFIX/share/morva here) holds none.
TEST(CliSecure, AnInstalledProgramFindsTheInstalledComponent) {
    // The process id keeps concurrent runs apart. remove_all clears anything left by an earlier
    // run.
    const fs::path prefix = fs::temp_directory_path() / ("morva_installed_" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    for (const char* d : {"bin", "lib/morva", "share/morva"}) fs::create_directories(prefix / d);
    const fs::path program(MORVA_PROGRAM_DIR);
    // Program, component and database go into three separate folders, so the component can only be
    // found under lib/morva.
    fs::copy_file(program / "morva-cli", prefix / "bin/morva-cli");
    fs::copy_file(program / "libfendra.so", prefix / "lib/morva/libfendra.so");
    fs::copy_file(program / "MORVADataBase.mdb", prefix / "share/morva/MORVADataBase.mdb");
    // 2>&1 puts any error text into out for the failure messages.
    const std::string command = (prefix / "bin/morva-cli").string() + " secure encode --key " + kKey + " hello 2>&1";
    std::string out;
    // If popen fails, out stays empty and the prefix check below fails.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        // pclose returns the wait status, and 0 means a normal exit with status 0.
        EXPECT_EQ(::pclose(p), 0) << out;
    }
    EXPECT_EQ(out.rfind("[MORVA-SECURE] ", 0), 0u) << out;
    fs::remove_all(prefix);
}

TEST(CliSecure, BadInputIsRefusedWithOneLine) {
    // Missing action, unknown action, no --key, empty key, no text, --key without a value, and a
    // text too long to send.
    const std::vector<std::vector<std::string>> bad = {
        {"secure"},
        {"secure", "scramble", "--key", kKey, "x"},
        {"secure", "encode", "x"},
        {"secure", "encode", "--key", "", "x"},
        {"secure", "encode", "--key", kKey},
        {"secure", "decode", "--key"},
        {"secure", "encode", "--key", kKey, std::string(251, 'a')},
    };
    for (const auto& args : bad) {
        const Result r = Cli(args);
        // Every refusal exits with 2 and writes a single "morva-cli: " line to standard error,
        // with nothing on standard output.
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_EQ(r.err.rfind("morva-cli: ", 0), 0u);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(CliReplay, MessagesPrintedWithTheirCategoryAndDeciphered) {
    const fs::path dir = fs::temp_directory_path() / ("morva_cli_msg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Result encoded = Cli({"secure", "encode", "--key", kKey, "Hello team"});
    ASSERT_EQ(encoded.status, 0);
    const std::string secret = encoded.out.substr(0, encoded.out.size() - 1);
    {
        std::ofstream capture(dir / "radio.log", std::ios::binary);
        capture << "\r\n\x1b[1;33mIncoming transmission from \x1b[36mBob\x1b[33m on channel \x1b[36m7\x1b[33m:\r\x1b[0m\n"
                << "\x1b[32m" << secret << "\r\x1b[0m\n\r\n"
                << "\x1b[1;33mIncoming transmission from \x1b[36mAnn\x1b[33m on Federation comm-link:\r\x1b[0m\n"
                << "\x1b[32m" << secret << "\r\x1b[0m\n\r\n"
                << "Incoming transmission from Deployed Fighters:\r\nReport Sector 12: Bob entered.\r\n\r\n";
    }
    const std::string db = (dir / "game.mdb").string(), log = (dir / "radio.log").string();
    // Chunks of 9 bytes split the coloured headers. Only the private key is given, so the channel
    // line is deciphered and the FedComm line is printed as received.
    const Result r = Cli({"replay", "--chunk", "9", "--messages", "--private-key", kKey, db, log});
    ASSERT_EQ(r.status, 0) << r.err;
    // Message lines are tab-separated category and text, and come before the "sectors " summary.
    EXPECT_EQ(r.out.substr(0, r.out.find("sectors ")),
              "2\tChannel [7] [Bob] Hello team\n"
              "2\tFedComm [Ann] " + secret + "\n"
              "3\tReport Sector 12: Bob entered.\n");
    EXPECT_EQ(r.out.find(kKey), std::string::npos);
    // Without --messages, only the summary is printed.
    const Result quiet = Cli({"replay", db, log});
    EXPECT_EQ(quiet.out.rfind("sectors ", 0), 0u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace morva::test
