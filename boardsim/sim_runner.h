// The run loop of vornsim: one thread that joins the board state machine to its endpoint. It
// reads what the PC sends into the board, writes the board's output paced at the board's line
// speed, hangs up where a fault option says so, lets the device vanish and come back on
// SIGUSR1 / SIGUSR2, writes the boot loader's flash to --flash-out, and ends on SIGINT/SIGTERM.
#pragma once

#include "sim_options.h"

namespace vorn::boardsim {

// Runs until a terminating signal; returns the process exit status. The endpoint's announcement
// (device path or "127.0.0.1 PORT") is printed as a line on standard output and flushed each time
// the endpoint appears.
int runSimulator(const SimOptions& options);

}  // namespace vorn::boardsim
