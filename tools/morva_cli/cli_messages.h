// morva-cli's messaging commands:
//   morva-cli secure encode --key HEX TEXT   the line the FedComm window sends for TEXT, enciphered
//   morva-cli secure decode --key HEX LINE   the plain text of such a line (exit 1 when it cannot
//                                            be deciphered; the line is then printed as received)
// and the Message Center lines of a replay (replay --messages): "category<TAB>text" per line.
// Keys are never printed.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace morva {
class StreamEngine;
}

namespace morva::cli {

int Secure(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& programFolder);

// Message capture on the replay's engine, printing every Message Center line to out. The keys
// are the engine state's current game keys.
class ReplayMessages {
public:
    virtual ~ReplayMessages() = default;
};
std::unique_ptr<ReplayMessages> AttachReplayMessages(StreamEngine& engine, std::ostream& out,
                                                     const std::string& programFolder);

}  // namespace morva::cli
