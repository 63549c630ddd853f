# Cross-building the suite for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for
# std::thread and std::mutex), running what it builds (tests, test discovery) under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VORN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_MINGW}-windres)

# VORN_QT_PREFIX: a Qt built for Windows (scripts/windows_qt.sh), searched like the mingw root.
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW} ${VORN_QT_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORN_QT_PREFIX VORN_MINGW_BARE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# VORN_MINGW_BARE (set when building Qt for Windows with this file) leaves out what follows up
# to GoogleTest: Qt sets its own Windows version and links the runtimes as DLLs.
if(NOT VORN_MINGW_BARE)
  # Windows 10 calls (CancelIoEx, PROC_THREAD_ATTRIBUTE_HANDLE_LIST); the C and C++ runtimes linked
  # in statically, so the programs run without mingw's DLLs beside them.
  add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  # Files and standard streams in binary mode (mingw's binmode.o): what a program writes is the same
  # bytes on both systems (LF line ends in generated sources, board data unchanged).
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ /usr/${VORN_MINGW}/lib/binmode.o")
endif()

# GoogleTest is compiled from Debian's source package.
set(VORN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source folder")

find_program(VORN_WINE NAMES wine wine64)
if(VORN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORN_WINE})
endif()
