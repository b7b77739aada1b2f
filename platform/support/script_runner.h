// Inside the support library: stopping the script runner when the library is shut down.
#pragma once

namespace morva::support {

// Halts a running script and waits for its thread.
void StopScriptRunner();

}  // namespace morva::support
