// The flash-writing applet that the ROM-monitor download loads into the processor's RAM at
// 0x00201600 and runs once per page: it writes the 256 bytes at 0x00201400 into the flash page whose
// index is at 0x00201500 and, when the word at 0x002013FC is not 0, answers 0x06 on the debug unit.
#pragma once

#include <cstddef>
#include <span>

inline constexpr std::size_t kFlashAppletSize = 1104;

// The applet's machine code, exactly kFlashAppletSize bytes.
std::span<const unsigned char, kFlashAppletSize> flashApplet();
