#include "vornctl/cli.h"
#include "vornctl/console_output.h"
int runConfig(const GlobalOptions&, ConsoleOutput& console) { console.error("not yet"); return kExitFailed; }
