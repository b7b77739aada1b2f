// The REXX login the headless runs share: from the server's name prompt into the game, with the
// trader's name as the script's argument. The assistant answers the rest of the login itself.
#pragma once

namespace morva::e2e {

inline constexpr const char* kLoginScript = R"rexx(parse arg who
call ZocTimeout 20
call ZocWait "enter your name"
call ZocSend who || "^M"
call ZocWait "Select a game :"
call ZocSend "a"
call ZocWait "[Pause]"
call ZocSend " "
call ZocWait "Enter your choice:"
call ZocSend "t"
call ZocWait "Show today's log?"
call ZocSend "n"
call ZocWait "[Pause]"
call ZocSend " "
call ZocWait "Who's Playing"
call ZocWait "[Pause]"
call ZocSend " "
)rexx";

}  // namespace morva::e2e
