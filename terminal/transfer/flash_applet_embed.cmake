# cmake -DIN=applet.bin -DOUT=flash_applet_bytes.cpp -DSIZE=1104 -P flash_applet_embed.cmake
# Writes the applet's bytes as a C++ array; fails when the binary does not have the fixed size.
file(SIZE "${IN}" size)
if(NOT size EQUAL SIZE)
  message(FATAL_ERROR "flash applet is ${size} bytes, expected ${SIZE}")
endif()
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from flash_applet.S at build time.\n#include \"transfer/flash_applet.h\"\n\nnamespace {\nconst unsigned char kBytes[] = {\n${bytes}};\nstatic_assert(sizeof kBytes == kFlashAppletSize);\n}  // namespace\n\nconst unsigned char* flashAppletBytes() { return kBytes; }\nstd::size_t flashAppletSize() { return sizeof kBytes; }\n")
file(RENAME "${OUT}.tmp" "${OUT}")
