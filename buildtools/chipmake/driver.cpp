/*
 * Runs chipmake: parses the command line, derives the tool and library folders from the tool root
 * and builds avr-gcc's environment. It then either compiles and assembles, or links and processes
 * the image. Every avr-gcc run goes through runCompiler. Any failure is thrown as Fatal with an
 * exit status, which run catches and returns, so the first failure skips all remaining steps.
 */
#include "driver.h"

#include "command_line.h"
#include "path_names.h"
#include "process_image.h"
#include "stab_fixup.h"
#include "tool_runner.h"
#include "usage_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef CHIPMAKE_DEFAULT_TOOL_ROOT
#define CHIPMAKE_DEFAULT_TOOL_ROOT "/usr/lib/avr"
#endif
#ifndef CHIPMAKE_DEFAULT_COMPILER
#define CHIPMAKE_DEFAULT_COMPILER "/usr/bin/avr-gcc"
#endif

namespace vorn::chipmake {

namespace {

// Flushes after each message because avr-gcc writes to the same standard output, keeping the two
// in order.
void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Exit status carried from the failing step to run, which returns it.
struct Fatal {
    int status;
};

struct Driver {
    const DriverSettings& settings;
    CommandLine cl;
    std::string toolFolder, libraryFolder;
    std::vector<std::string> environment;

    // Runs avr-gcc with the option list and the files; ends chipmake when it fails.
    void runCompiler(const std::vector<std::string>& extraOptions, const std::vector<std::string>& files) {
        // Order is the compiler, the user's options, this step's own options, then the files.
        std::vector<std::string> argv{settings.compiler};
        argv.insert(argv.end(), cl.options.begin(), cl.options.end());
        argv.insert(argv.end(), extraOptions.begin(), extraOptions.end());
        argv.insert(argv.end(), files.begin(), files.end());
        // Arguments with spaces are quoted only in this display text; runTool gets the vector
        // unchanged.
        std::string shown;
        for (std::size_t i = 0; i < argv.size(); ++i) {
            if (i) shown += ' ';
            shown += argv[i].find(' ') != std::string::npos ? "\"" + argv[i] + "\"" : argv[i];
        }
        if (cl.verbose) print(shown + "\n");
        ToolRun run = runTool(argv, environment);
        if (!run.started) {
            print("!E exec (" + shown + ")\n");
            throw Fatal{1};
        }
        if (!run.error.empty()) {
            print("!E ExitCodeProcess\n");
            throw Fatal{1};
        }
        // A compiler failure ends chipmake with the compiler's own exit status.
        if (run.exitStatus != 0) throw Fatal{run.exitStatus};
    }

    void fatal(const std::string& reason) {
        print("fatal error " + reason + "\n");
        throw Fatal{1};
    }

    void compileMode() {
        std::string mmcu = mmcuOption(cl);
        std::string toolB = "-B" + toolFolder;
        if (!cl.cSources.empty()) {
            runCompiler({"-S", "-Wall", mmcu, toolB}, cl.cSources);
            // avr-gcc writes each assembler file into the current folder.
            for (auto it = cl.cSources.rbegin(); it != cl.cSources.rend(); ++it) {
                // For src/main.c this is main.s in the current folder, where avr-gcc -S wrote it.
                std::string reason = fixLineStabsInFile(stripExtension(fileNameOf(*it)) + ".s");
                if (!reason.empty()) fatal(reason);
            }
        }
        if (!cl.assemble) return;
        for (const std::string& source : cl.sources) {
            if (source[0] == '-') continue;  // a library: nothing to assemble
            // C sources use the .s in the current folder; other sources keep their folder, so
            // lib/start.s stays lib/start.s with listing lib/start.lis.
            std::string assembler =
                isCSource(source) ? stripExtension(fileNameOf(source)) + ".s" : stripExtension(source) + ".s";
            std::string base = stripExtension(assembler);
            runCompiler({"-c", "-Wa,-gstabs", "-Wa,-aln=" + base + ".lis", mmcu, toolB}, {assembler});
            std::string reason = cleanListingFile(base + ".lis");
            if (!reason.empty()) fatal(reason);
        }
    }

    void linkMode() {
        // app.elf becomes app, giving the outputs app.elf and app.mp.
        cl.outputName = stripExtension(cl.outputName);
        const std::string& name = cl.outputName;
        // "-B" with the library folder already searches its processor-specific subfolder
        // first and then the folder itself; an explicit "-L" would put the folder first and
        // link the C library built for another processor family.
        runCompiler(
            {"-o", name + ".elf", mmcuOption(cl), "-Wl,-Map=" + name + ".mp", "-B" + toolFolder, "-B" + libraryFolder},
            cl.sources);
        std::string console;
        ImageResult image = processImage(name, cl.verbose > 0, console);
        // Printed before the status check so the image's warnings show even when it failed.
        print(console);
        if (!image.ok) fatal(image.fatal);
        print(usageReport(cl.processor, name, image.flashUsed, image.ramEnd));
    }

    int run(const std::vector<std::string>& argv) {
        // argv[0] is the program path and is skipped.
        cl = parseCommandLine(std::vector<std::string>(argv.begin() + (argv.empty() ? 0 : 1), argv.end()));
        // The echo includes the program path and comes before the error check, so it also shows
        // for a rejected command line.
        if (cl.verbose) {
            std::string words;
            for (const std::string& w : argv) words += "<" + w + "> ";
            print(words + "\n");
        }
        if (!cl.error.empty()) {
            print("!E " + cl.error + "\n");
            return 1;
        }
        std::string root = settings.toolRoot;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (root.size() >= 4 && root.compare(root.size() - 4, 4, "/bin") == 0) root.resize(root.size() - 4);
        toolFolder = root + "/bin";
        libraryFolder = root + "/lib";
        // Inherited PATH entries are dropped so the only PATH holds the tool folder.
        for (const std::string& e : settings.environment)
            if (e.compare(0, 5, "PATH=") != 0) environment.push_back(e);
        environment.push_back("PATH=" + toolFolder);
        try {
            if (cl.compile) compileMode();
            else
                linkMode();
        } catch (const Fatal& f) {
            return f.status;
        }
        return 0;
    }
};

}  // namespace

DriverSettings defaultSettings(std::vector<std::string> environment) {
    DriverSettings s;
    const char* root = std::getenv("VORN_AVR_ROOT");
    const char* compiler = std::getenv("VORN_AVR_GCC");
    // An empty variable counts as unset.
    s.toolRoot = root && *root ? root : CHIPMAKE_DEFAULT_TOOL_ROOT;
    s.compiler = compiler && *compiler ? compiler : CHIPMAKE_DEFAULT_COMPILER;
    s.environment = std::move(environment);
    return s;
}

int runChipmake(const std::vector<std::string>& argv, const DriverSettings& settings) {
    Driver d{settings, {}, {}, {}, {}};
    return d.run(argv);
}

}  // namespace vorn::chipmake
