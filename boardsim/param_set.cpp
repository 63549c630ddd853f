/*
 * Builds each model's parameter list in the board's order from one sequence of add calls, keeping
 * only entries whose availability column holds them at the given firmware version. Factory values
 * come from that sequence, and siteParams overwrites some of them to look like a board in use.
 * resetToFactory copies factory values, names and types back while leaving statistics counters as
 * they are. findParam looks entries up by id, and listingLines packs them into the lines of a
 * listing.
 */
#include "param_set.h"

#include <algorithm>

namespace vorn::boardsim {

namespace {

// Availability in the three columns E/F/S as the PC's templates hold it: 0 not there, 1 there,
// N > 1 there from firmware version N on.
struct Avail {
    // One number per column, read by available().
    int e, f, s;
};
constexpr Avail kAll{1, 1, 1};
constexpr Avail kEF{1, 1, 0};
constexpr Avail kF{0, 1, 0};
constexpr Avail kFS{0, 1, 1};
constexpr Avail kS{0, 0, 1};

// E.g. the macros' {0, 603, 1}: in column F, firmware 602 gives 603 > 602, so they are absent,
// while 603 makes them present. A 0 is never present.
bool available(Avail a, Column column, int firmwareVersion) {
    int c = column == Column::E ? a.e : column == Column::F ? a.f : a.s;
    return c == 1 || (c > 1 && c <= firmwareVersion);
}

// Builds the parameter list of one model in the board's order.
class Builder {
public:
    // The column is worked out from the model once; every later add call is filtered against it.
    Builder(Model model, int firmwareVersion)
        : model_(model), column_(availabilityColumn(model)), firmware_(firmwareVersion) {}

    void add(Avail a, const std::string& id, const std::string& value, const std::string& description,
             bool statistics = false) {
        if (!available(a, column_, firmware_)) return;
        BoardParam p;
        p.id = id;
        p.value = value;
        p.description = description;
        p.statistics = statistics;
        // Only 'a' or 'm' followed by a digit marks a channel or a macro, so "ad", "af", "mm" and
        // "mo" are plain parameters.
        p.channel = id.size() > 1 && id[0] == 'a' && id[1] >= '0' && id[1] <= '9';
        p.macro = id.size() > 1 && id[0] == 'm' && id[1] >= '0' && id[1] <= '9';
        set_.params.push_back(std::move(p));
    }
    // A parameter of the board's own firmware that the PC's templates do not know.
    void addOwn(const std::string& id, const std::string& value, const std::string& description) {
        // kAll puts it in every column regardless of firmware version.
        add(kAll, id, value, description);
    }

    Model model() const { return model_; }
    // Moves the list out; call it once, after the last add.
    ParamSet take() { return std::move(set_); }

private:
    Model model_;
    Column column_;
    int firmware_;
    ParamSet set_;
};

// Channel definitions in the number form each model writes (see the channel editor).
std::string factoryChannel(Model model, int n) {
    // E and Two share one definition for channels 0 to 7, "-" for 8 to 15 and empty beyond. F has
    // one definition for every channel. S falls through to the return after the switch, which
    // defines channels 0 to 15.
    switch (model) {
    case Model::E:
    case Model::Two:
        return n < 8 ? "a*5+0,3" : n < 16 ? "-" : "";
    case Model::F:
        return "a*0.07629395+0,3";
    case Model::S:
        break;
    }
    return n < 16 ? "a*0.0012715657,3,l=0" : "";
}

// Indexed by channel number, for a0 to a3.
const char* const kFactoryNames[] = {"Supply voltage", "Battery voltage", "Oven temperature", "Flow rate"};
// The input types are titles of the wiring options VornTerm ships (ainputs.txt), as VornTerm writes
// them; model S alone has a thermocouple input, on the others channel 2 has no type.
const char* const kFactoryTypes[] = {"Voltage 0 to 10 V", "Voltage 0 to 10 V", "Thermocouple type K",
                                     "Current 4 to 20 mA"};

ParamSet buildFactory(Model model, int firmwareVersion) {
    // The order of the add calls below is the order of the list and therefore of the listing.
    Builder b(model, firmwareVersion);
    b.add(kEF, "rn", "rs232.txt", "Filename rs232");
    b.add(kEF, "bd", "9600", "Baudrate");
    b.add(kEF, "sf", "0", "Flow control");
    b.add(kEF, "rx", "0", "No rs232 data, always config mode");
    b.add(kS, "rs0", "1,9600,rs0.txt,4096,0", "Rs0 Rs232 mode,baud,fname,bufsz,flow");
    b.add(kS, "rs1", "0,9600,rs1.txt,4096,0", "Rs1 Rs232 mode,baud,fname,bufsz,flow");
    b.add(kS, "rs2", "0,19200,rs2.txt,2048,0", "Rs2 Rs485 mode,baud,fname,bufsz,flow");
    b.add(kAll, "fs", "0", "Frame start");
    b.add(kAll, "fe", "10", "Frame end");
    b.add(kF, "bb", "9600", "Baudrate 2. rs232");
    b.add(kS, "mm", "0", "Modem mode");
    b.add(kFS, "gp", "0", "Gps");
    b.add(kS, "tz", "1", "Timezone");
    b.add(kS, "rt", "1", "Real time clock");
    b.add(kAll, "an", "vornlog.adc", "Filename analogue data");
    b.add(kAll, "ad", "1s", "Data sample rate");
    b.add(kAll, "as", "1", "Data frame start");
    b.add(kAll, "am", "0", "Data frame start milliseconds");
    b.add(kAll, "ae", "1", "Data frame end");
    b.addOwn("sn", "10234", "Serial number");
    b.addOwn("ld", "1", "Status LED");
    b.addOwn("bz", "0", "Buzzer");
    for (int n = 0; n < 200; ++n) {
        // Channels 0 to 7 exist everywhere, 8 to 15 on F and S, and the rest up to 199 on S alone.
        Avail a = n < 8 ? kAll : n < 16 ? kFS : kS;
        b.add(a, "a" + std::to_string(n), factoryChannel(model, n), "a" + std::to_string(n));
    }
    constexpr Avail kMacrosF{0, 603, 1};  // model F has ten macros from firmware 603 on
    for (int n = 0; n < 20; ++n) {
        // Macros 10 to 19 are S only, so E never has any macro.
        Avail a = n < 10 ? kMacrosF : kS;
        b.add(a, "m" + std::to_string(n), "", "Macro " + std::to_string(n));
    }
    b.add(kAll, "of", "0", "Output format");
    b.add(kFS, "lm", "0", "LCD format");
    b.add(kEF, "mo", "0", "Monthly");
    b.add(kS, "dx", "0,512", "Disk params");
    b.add(kAll, "ax", "0", "Analogue specials");
    b.add(kEF, "dk", "3", "Disk retries 1=no retry");
    b.add(kAll, "lp", "0", "Low power mode");
    b.add(kAll, "wd", "1", "Watchdog");
    b.add(kEF, "dc", "0", "DCD pin");
    b.add(kEF, "fo", "0", "Format disk");
    b.add(kAll, "po", "0", "Power monitor");
    b.add(kFS, "tr", "0", "Trigger");
    b.add(kFS, "et", "0", "Exception delays");
    b.add(kS, "gf", "0", "Gprs ftp data");
    b.add(kS, "grt", "5,60", "Graphic LCD times etc");
    // Present only in column S, from firmware 1202 on.
    b.add(Avail{0, 0, 1202}, "gry", "0", "Graphic LCD protections");
    for (int n = 0; n < 100; ++n) b.add(kS, "gr" + std::to_string(n), n == 0 ? "a0,0,5000" : "", "Graphic LCD channel");
    for (int n = 0; n < 10; ++n)
        b.add(kS, "grb" + std::to_string(n), n == 0 ? "0,1,2,3" : "", "Graphic LCD bar graph pages");
    for (int n = 0; n < 100; ++n) b.add(kS, "gre" + std::to_string(n), n == 0 ? "0" : "", "Graphic LCD engine dot");
    b.add(kS, "rq", "0", "Remote Acquisiton");
    for (int n = 0; n < 100; ++n) b.add(kS, "rq" + std::to_string(n), n < 10 ? "-" : "", "Remote Acquisiton module");
    // Entries marked as statistics keep their values through resetToFactory.
    b.add(kS, "bm0", "0", "Rs232 max buffer fill", true);
    b.add(kS, "bm1", "0", "Rs232 max buffer fill", true);
    b.add(kS, "bm2", "0", "Rs485 max buffer fill", true);
    b.add(kS, "bv0", "0", "Rs232 buffer overflow counter", true);
    b.add(kS, "bv1", "0", "Rs232 buffer overflow counter", true);
    b.add(kS, "bv2", "0", "Rs485 buffer overflow counter", true);
    b.add(kS, "rv0", "0", "Rs232 Receiver overflow counter", true);
    b.add(kS, "rv1", "0", "Rs232 Receiver overflow counter", true);
    b.add(kS, "rv2", "0", "Rs485 Receiver overflow counter", true);
    b.add(kAll, "af", "0", "ADC max buffer fill", true);
    b.add(kAll, "av", "0", "ADC buffer overflow counter", true);
    b.add(kAll, "ex", "0", "Exceptions", true);
    b.add(kAll, "dr", "0", "Disk error retry counter", true);
    b.add(kAll, "de", "0", "Disk error counter", true);
    b.add(kAll, "dg", "0", "Watchdog reset counter", true);
    b.add(kAll, "uc", "0", "Upload file counter", true);
    ParamSet set = b.take();
    // Names and types are set after take because add has no place for them; a channel the model
    // lacks is skipped by the null check.
    for (int n = 0; n < 4; ++n) {
        if (BoardParam* p = findParam(set, "a" + std::to_string(n))) {
            p->name = kFactoryNames[n];
            p->type = n == 2 && model != Model::S ? "" : kFactoryTypes[n];
        }
    }
    return set;
}

void setValue(ParamSet& set, std::string_view id, std::string value) {
    // An id absent from the set is ignored, e.g. m0 and m1 on model E, or on F below firmware 603.
    if (BoardParam* p = findParam(set, id)) p->value = std::move(value);
}

}  // namespace

ParamSet factoryParams(Model model, int firmwareVersion) { return buildFactory(model, firmwareVersion); }

ParamSet siteParams(Model model, int firmwareVersion) {
    ParamSet set = buildFactory(model, firmwareVersion);
    setValue(set, "an", "site.adc");
    setValue(set, "ad", "10s");
    setValue(set, "fe", "13");
    switch (model) {
    case Model::E:
    case Model::Two:
        setValue(set, "a0", "a*10-115,3");
        setValue(set, "a2", "k*4+0,1");
        break;
    case Model::F:
        setValue(set, "a0", "a*3.81468500+0,2");
        setValue(set, "a2", "k*0.25000000+20,1<100>900");
        break;
    case Model::S:
        setValue(set, "a0", "a*3.8146851,2,l=1");
        setValue(set, "a2", "k1*1.5+20,1<100>900,n=Oven,l=0,m=amM");
        setValue(set, "grt", "10,60");
        setValue(set, "tz", "2");
        break;
    }
    setValue(set, "m0", "onReset,an=vornlog.adc");
    setValue(set, "m1", "0,1h,ad=1s;wt 5");
    // Counters a board in use has gathered.
    setValue(set, "af", "40");
    setValue(set, "uc", "3");
    setValue(set, "bm0", "312");
    return set;
}

void resetToFactory(ParamSet& set, Model model, int firmwareVersion) {
    ParamSet factory = buildFactory(model, firmwareVersion);
    for (BoardParam& p : set.params) {
        // Counters keep their values. Ids absent from the factory list are left alone, and factory
        // ids missing from set are not added.
        if (p.statistics) continue;
        if (const BoardParam* f = findParam(factory, p.id)) {
            p.value = f->value;
            p.name = f->name;
            p.type = f->type;
        }
    }
}

BoardParam* findParam(ParamSet& set, std::string_view id) {
    // Linear search returning the first match, or nullptr when no entry has the id.
    auto it = std::find_if(set.params.begin(), set.params.end(), [&](const BoardParam& p) { return p.id == id; });
    return it == set.params.end() ? nullptr : &*it;
}

const BoardParam* findParam(const ParamSet& set, std::string_view id) {
    // Shares the search with the mutable overload; the result is handed back as const.
    return findParam(const_cast<ParamSet&>(set), id);
}

std::vector<std::string> listingLines(const ParamSet& set) {
    std::vector<std::string> lines;
    std::string current;
    // Moves the pending line out and starts a new one; does nothing while it is empty.
    auto flush = [&] {
        if (!current.empty()) lines.push_back(std::move(current));
        current.clear();
    };
    for (const BoardParam& p : set.params) {
        std::string item = p.id + "=" + p.value;
        // Each macro gets a line of its own, after any pending line is closed.
        if (p.macro) {
            flush();
            lines.push_back(std::move(item));
            continue;
        }
        // The 1 is the separating blank. An item longer than kMaxListingLine still goes whole onto
        // an empty line.
        if (!current.empty() && current.size() + 1 + item.size() > kMaxListingLine) flush();
        if (!current.empty()) current += ' ';
        current += item;
        // A channel with a name or type closes its line and is followed by its .name and .type
        // lines, e.g. "a0.name=Supply voltage".
        if (p.channel && (!p.name.empty() || !p.type.empty())) {
            flush();
            if (!p.name.empty()) lines.push_back(p.id + ".name=" + p.name);
            if (!p.type.empty()) lines.push_back(p.id + ".type=" + p.type);
        }
    }
    // Sends out the last partial line.
    flush();
    return lines;
}

}  // namespace vorn::boardsim
