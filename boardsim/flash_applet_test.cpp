// The PC side's flash applet, run alone on the emulated core over the simulated flash controller.
#include "arm_core.h"
#include "processor_bus.h"

#include "transfer/flash_applet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorn::boardsim {
namespace {

// This rig copies the applet image into simulated RAM, wires the bus to an erased flash and a
// freshly reset controller, and logs every RAM address the core stores to.
struct AppletRig : ::testing::Test {
    FlashMemory flash;
    FlashController controller;
    ProcessorBus bus;
    std::unique_ptr<ArmCore> core;
    std::vector<std::uint32_t> ramWrites;  // addresses the applet stored into RAM

    void SetUp() override {
        eraseFlash(flash, kFlashSize);
        resetFlashController(controller, false, 0);
        bus.flash = &flash;
        bus.controller = &controller;
        // The applet runs from RAM at its fixed address, so its bytes must be in place before any
        // run.
        std::memcpy(&bus.ram[kFlashAppletAddress - kRamBase], flashAppletBytes(), flashAppletSize());
        std::string error;
        core = ArmCore::create(error);
        ASSERT_TRUE(core) << error;
        // The logged store addresses let a test check that the applet writes only inside its own
        // working area.
        core->onRamWrite = [this](std::uint32_t address, unsigned) { ramWrites.push_back(address); };
    }

    // Each byte depends on both the seed and its position (seed 2, byte 3 gives 62 + 21 = 83), so
    // pages differ and a shifted byte shows up.
    std::string page(unsigned seed) {
        std::string data(kFlashPageSize, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(seed * 31 + i * 7);
        return data;
    }

    // Hands the applet its inputs through fixed RAM cells (the notify flag, the page index and the
    // page bytes) and then runs it from its entry address.
    ArmRun runPage(std::uint32_t index, std::uint32_t notify, const std::string& data) {
        busWrite(bus, kFlashAppletNotify, 4, notify);
        busWrite(bus, kFlashAppletPageIndex, 4, index);
        std::memcpy(&bus.ram[kFlashAppletPageData - kRamBase], data.data(), data.size());
        return core->run(bus, kFlashAppletAddress, 1'000'000);
    }

    std::string flashPage(std::uint32_t index) {
        return std::string(flash.bytes.begin() + index * kFlashPageSize,
                           flash.bytes.begin() + (index + 1) * kFlashPageSize);
    }
};

TEST_F(AppletRig, HasTheFixedSize) { EXPECT_EQ(flashAppletSize(), 1104u); }

TEST_F(AppletRig, WritesThePageThroughTheLatchAndAcknowledgesOnlyWhenAsked) {
    struct Case {
        std::uint32_t index;
        std::uint32_t notify;
    } cases[] = {{0, 1}, {5, 0}, {1023, 1}, {300, 0x80000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        controller.commands.clear();
        bus.transmitted.clear();
        ramWrites.clear();
        std::string data = page(c.index);
        ArmRun run = runPage(c.index, c.notify, data);
        ASSERT_EQ(run.end, ArmRun::End::Returned) << run.detail;
        EXPECT_EQ(run.sp, kMonitorStackTop) << "the caller's stack pointer comes back";
        ASSERT_EQ(controller.commands.size(), 1u);
        // The expected word has the key 0x5A in the top byte, write-page 0x01 in the low byte and
        // the page index in bits 8 to 17; page 5 gives 0x5A000501.
        EXPECT_EQ(controller.commands[0], 0x5A000001u | c.index << 8);
        EXPECT_EQ(flashPage(c.index), data) << "the latch held the page when the command came";
        EXPECT_EQ(bus.transmitted, c.notify ? std::string(1, '\x06') : std::string());
        // Every store must land between the end of the applet's code and its stack top.
        for (std::uint32_t address : ramWrites) {
            EXPECT_LT(address, kFlashAppletStackTop);
            EXPECT_GE(address, kFlashAppletAddress + kFlashAppletSize) << "the applet's code stays intact";
        }
    }
    EXPECT_EQ(flash.bytes[1 * kFlashPageSize], 0xFF) << "pages not named stay erased";
}

TEST_F(AppletRig, WaitsUntilTheFlashIsReady) {
    // busyLeft makes the first 40 status reads busy, and the command reloads 25 more from
    // busyReads, so the applet has to poll the status both before and after its command.
    controller.busyLeft = 40;   // busy before the applet starts
    controller.busyReads = 25;  // and after its command
    ArmRun run = runPage(7, 1, page(7));
    ASSERT_EQ(run.end, ArmRun::End::Returned);
    EXPECT_EQ(controller.busyLeft, 0) << "every busy read was waited out";
    EXPECT_EQ(controller.commands.size(), 1u);
    EXPECT_EQ(bus.transmitted, std::string(1, '\x06'));
}

TEST_F(AppletRig, RefusesAPageIndexPastTheFlash) {
    // Page 1024 would wrap to page 0 in the command's 10-bit field: nothing is written, no 0x06.
    ArmRun run = runPage(1024, 1, page(1));
    ASSERT_EQ(run.end, ArmRun::End::Returned);
    EXPECT_TRUE(controller.commands.empty());
    EXPECT_TRUE(bus.transmitted.empty());
    EXPECT_EQ(flashPage(0), std::string(kFlashPageSize, '\xFF'));
}

TEST_F(AppletRig, DoesNotAcknowledgeAPageTheControllerRefused) {
    // A refused write still records the command but sets the lock error, and the applet must then
    // stay silent.
    controller.refuseWrites = true;
    ArmRun run = runPage(3, 1, page(3));
    ASSERT_EQ(run.end, ArmRun::End::Returned);
    EXPECT_EQ(controller.commands.size(), 1u);
    EXPECT_TRUE(bus.transmitted.empty());
}

TEST_F(AppletRig, RunsAgainAfterNewPages) {
    for (std::uint32_t p = 0; p < 4; ++p) ASSERT_EQ(runPage(p, 1, page(p)).end, ArmRun::End::Returned);
    for (std::uint32_t p = 0; p < 4; ++p) EXPECT_EQ(flashPage(p), page(p)) << p;
    EXPECT_EQ(bus.transmitted, std::string(4, '\x06'));
    // highWater is the end of the highest programmed page: four pages of 256 bytes give 1024.
    EXPECT_EQ(flash.highWater, 4 * kFlashPageSize);
}

}  // namespace
}  // namespace vorn::boardsim
