// The model-letter rules: every decision that depends on the board model, in one place.
//
// The model letter is 'E', 'F', 'S', or '2' for a board that reports none. The rules compare
// character codes, so "below F" covers E and 2 and "below S" covers E, F and 2; a letter the
// table does not name (a future model) follows S.
#pragma once

enum class AvailabilityColumn { E, F, S };

// Which availability column of the templates applies: E, F, or S for every other letter.
AvailabilityColumn availabilityColumn(char modelLetter);

// Highest channel number present right after an identity: 7 below F, else 15.
int lastDefaultChannel(char modelLetter);

// Whether configuration files get ".type" lines for the channels (below S).
bool writesTypeLines(char modelLetter);

// Most decimals in a channel expression: 3 below S, else 7.
int maxExpressionDecimals(char modelLetter);

// Full-scale raw value of the ADC: 1024 below F, 65536 below S, else 7864320.
long fullScaleRaw(char modelLetter);

// Number of macros m0..: 20 from S on, 10 from F on with firmware 603 or later, else none.
int macroCount(char modelLetter, int firmwareVersion);
