#include "vornctl/cli.h"
#include "vornctl/console_output.h"
int runUpload(const GlobalOptions&, ConsoleOutput& console) { console.error("not yet"); return kExitFailed; }
