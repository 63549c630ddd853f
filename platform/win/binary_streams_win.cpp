// Standard input, output and error in binary mode from the start of every program that links the
// platform layer: what a program prints is the same bytes on both systems (a generated source keeps
// its LF line ends when redirected to a file). Pulled into each program by the linker option that
// vorn_platform carries (the object is otherwise unreferenced).
#include <cstdio>
#include <initializer_list>
#include <fcntl.h>
#include <io.h>

extern "C" {
int vornBinaryStreams = [] {
    for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    return 1;
}();
}
