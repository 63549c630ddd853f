/*
 * Each rule maps the board's model letter to one value by comparing character codes. So '2' and
 * 'E' fall below 'F', every letter from 'F' up to 'R' falls below 'S', and any letter after 'S' is
 * treated like S.
 */
#include "config/model_rules.h"

AvailabilityColumn availabilityColumn(char modelLetter) {
    if (modelLetter == 'E') return AvailabilityColumn::E;
    if (modelLetter == 'F') return AvailabilityColumn::F;
    return AvailabilityColumn::S;
}

int lastDefaultChannel(char modelLetter) { return modelLetter < 'F' ? 7 : 15; }

bool writesTypeLines(char modelLetter) { return modelLetter < 'S'; }

int maxExpressionDecimals(char modelLetter) { return modelLetter < 'S' ? 3 : 7; }

long fullScaleRaw(char modelLetter) {
    if (modelLetter < 'F') return 1024;
    if (modelLetter < 'S') return 65536;
    return 7864320;
}

int macroCount(char modelLetter, int firmwareVersion) {
    if (modelLetter >= 'S') return 20;
    // F boards get ten macros only from firmware 603 on; E and '2' boards get none at any firmware
    // version.
    if (modelLetter >= 'F' && firmwareVersion >= 603) return 10;
    return 0;
}
