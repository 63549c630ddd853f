// The flash-writing applet for the model S processor: ARM machine code (flash_applet.S, assembled
// at build time) that the PC loads into the processor's RAM through the ROM monitor and runs once
// per flash page. Its interface is the parameter block below: the PC writes the notify flag, the
// page index and the page data, then starts the applet at its load address; the applet copies the
// page into flash, waits for the end of programming and, when the flag is set, answers 0x06 on
// the debug serial unit. A page the flash controller refuses, or a page index past the flash's
// 1024 pages, is not acknowledged (and nothing is written for the latter).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kFlashAppletSize = 1104;               // bytes, padded with zeros
inline constexpr std::uint32_t kFlashAppletAddress = 0x00201600;    // load address and entry point
inline constexpr std::uint32_t kFlashAppletNotify = 0x002013FC;     // 32 bits: not 0 -> acknowledge
inline constexpr std::uint32_t kFlashAppletPageData = 0x00201400;   // 256 bytes of the page
inline constexpr std::uint32_t kFlashAppletPageIndex = 0x00201500;  // 32 bits: page, from 0
inline constexpr std::uint32_t kFlashAppletStackTop = 0x00201C00;   // the applet's own stack
inline constexpr unsigned char kFlashAppletAck = 0x06;

// The applet's kFlashAppletSize bytes.
const unsigned char* flashAppletBytes();
std::size_t flashAppletSize();
