// The "recover" sequence of the compile tab's command line: the bytes 06 00 00 80, one answer byte
// awaited (up to 2 s) and dropped, then 256 bytes of FF. It runs as a transfer job that holds the
// link (the receive thread's pause handshake), so it never mixes with another transfer or blocks
// the GUI. Returns 1 when both writes went out (the answer byte is not required), 0 otherwise.
#pragma once

#include "transfer/transfer_link.h"

inline constexpr int kRecoverJob = 709;  // its number on the transfer thread

int sendRecoverSequence(TransferLink& link, int answerTimeoutMs = 2000);
