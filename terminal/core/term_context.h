// The services VornTerm's modules share, gathered in one place: the program fills one TermContext
// at start-up; a test fills its own with fakes or a simulator link. Modules take the context (or the
// single service they need) instead of reaching for globals.
#pragma once

#include "catalogue.h"
#include "command_sink.h"
#include "link.h"
#include "receiver.h"
#include "term_output.h"

struct TransferThread;
struct Settings;
struct ProductIdentity;

struct TermContext {
    TermOutput* out = nullptr;
    const Catalogue* texts = nullptr;
    Link* link = nullptr;
    Receiver* rx = nullptr;
    CommandSink* commands = nullptr;
    TransferThread* transfer = nullptr;
    Settings* settings = nullptr;
    const ProductIdentity* product = nullptr;
};
