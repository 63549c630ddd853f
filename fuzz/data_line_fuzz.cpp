// The data page's value lines from the board: any line, in any model and display mode. Every
// stored value is finite and belongs to a channel the store holds, the sample tick keeps them, and the
// scale arithmetic on them ends with a bounded number of labels.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "inputs/online_values.h"
#include "inputs/value_scale.h"

using namespace vorn::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static OnlineValues store;
    FuzzInput in(data, size);
    const char models[] = {'E', 'F', 'S', '2'};
    const char model = models[in.byte() % 4];
    const int mode = 1 + in.byte() % 3;
    const std::string line = in.rest();
    resetOnlineValues(store, model);
    changeDisplayMode(store, mode, -1);
    refreshChannelDefinition(store, 3, line.substr(0, 40));
    const auto values = parseDataLine(line, model, store.mode, store.conversions);
    for (const ParsedValue& v : values) {
        FUZZ_CHECK(v.channel >= 0 && v.channel < kOnlineChannels);
        FUZZ_CHECK(std::isfinite(v.value));
    }
    storeDataLine(store, line, 0);
    sampleTick(store, 1000);
    for (int ch = 0; ch < kOnlineChannels; ++ch) {
        const ChannelSamples s = channelCopy(store, ch);
        if (s.value) FUZZ_CHECK(std::isfinite(*s.value));
        const double lo = s.scaleMin, hi = s.value ? static_cast<double>(*s.value) : s.scaleMax;
        FUZZ_CHECK(scaleValues(lo, hi, verticalLabelStep(hi - lo, 10, 13)).size() <= kMaxScaleLabels);
        FUZZ_CHECK(scaleValues(lo, hi, horizontalLabelStep(hi - lo, 700, 30)).size() <= kMaxScaleLabels);
    }
    return 0;
}
