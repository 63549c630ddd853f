// VornData's loader on any file: the scan, the full load and zoom loads over the whole period,
// a narrow window and periods outside the data. Whatever the file holds, a load ends and what it
// reports is consistent.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "loader.h"

using namespace vorn::fuzz;
using namespace vorn::viewer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratchPath("data.adc");
    writeWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    Loader loader{LoaderSinks{}};
    if (!loader.fullLoad(path)) return 0;
    const DataFileState& st = loader.state();
    FUZZ_CHECK(st.scanned);
    FUZZ_CHECK(st.lineCount >= 0 && st.badCells >= 0);
    FUZZ_CHECK(st.first <= st.last);
    FUZZ_CHECK(!st.columns.empty());
    FUZZ_CHECK(st.overview != nullptr);
    FUZZ_CHECK(st.loadedLength <= static_cast<std::int64_t>(size));

    const TimeStamp first = st.first, last = st.last, span = last - first;
    const TimeStamp windows[][2] = {
        {first, span}, {first + span / 2, span / 100}, {last, 0}, {first - 1000000, 10}, {last + 1000000, span + 1},
    };
    for (const auto& w : windows) {
        if (!loader.zoomLoad(w[0], w[1])) continue;
        FUZZ_CHECK(loader.state().zoom != nullptr);
    }
    return 0;
}
