// A small program that the Windows child-process tests start: it shows what arrived (arguments,
// environment, folder, standard input) and does what a build step may do (fail, start a helper
// of its own, write without pause).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) std::printf("%s|", argv[i]);
        std::printf("\n");
        return 0;
    }
    if (mode == "exit") return argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "write" && argc > 3) {  // write FILE TEXT: the text into the file (a sign that it ran)
        std::FILE* file = std::fopen(argv[2], "wb");
        if (!file) return 1;
        std::fputs(argv[3], file);
        return std::fclose(file) == 0 ? 0 : 1;
    }
    if (mode == "env") {  // env NAME...: each value, or "-" when unset
        for (int i = 2; i < argc; ++i) {
            const char* v = std::getenv(argv[i]);
            std::printf("%s=%s\n", argv[i], v ? v : "-");
        }
        return 0;
    }
    if (mode == "cwd-stderr") {  // the folder on standard output, a word on standard error, code 7
        char folder[MAX_PATH];
        ::GetCurrentDirectoryA(MAX_PATH, folder);
        std::printf("%s\n", folder);
        std::fflush(stdout);
        std::fprintf(stderr, "oops %s\n", argc > 2 ? argv[2] : "");
        return 7;
    }
    if (mode == "lines") {  // "first", then "got LINE" for the line read
        std::printf("first\n");
        std::fflush(stdout);
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stdin)) return 1;
        line[std::strcspn(line, "\r\n")] = 0;
        std::printf("got %s\n", line);
        return 0;
    }
    if (mode == "sleep") {
        ::Sleep(static_cast<DWORD>(argc > 2 ? std::atoi(argv[2]) : 60) * 1000);
        return 0;
    }
    if (mode == "flood") {
        std::string block(4096, 'y');
        for (;;) std::fwrite(block.data(), 1, block.size(), stdout);
    }
    if (mode == "helper") {  // starts "sleep 60" as a child of its own, prints its id, waits
        char self[MAX_PATH];
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string command = std::string("\"") + self + "\" sleep 60";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return 3;
        std::printf("%lu\n", pi.dwProcessId);
        std::fflush(stdout);
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        return 0;
    }
    return 2;
}
