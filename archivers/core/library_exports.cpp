#include "archivers/core/library_exports.h"

#include "archivers/core/progress.h"

#include <exception>
#include <new>
#include <string>

namespace archcore {
namespace {
std::atomic<bool> gBackground{false};

class BusyScope {
  public:
    BusyScope() { libraryBusyFlag().enter(); }
    ~BusyScope() { libraryBusyFlag().leave(); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};
} // namespace

BusyFlag &libraryBusyFlag() {
    static BusyFlag flag;
    return flag;
}

int32_t setBackgroundMode(int32_t on) {
    gBackground.store(on != 0);
    return 1;
}

bool backgroundMode() {
    return gBackground.load();
}

int32_t runExtraction(CommandForm form, const char *commandLine, char *output, uint32_t size,
                      ExtractHandler handler) {
    BusyScope busy;
    beginProgress();
    Outcome outcome;
    int32_t code = ARC_ERROR_INTERNAL;
    try {
        std::string error;
        std::optional<CommandLine> line;
        if (commandLine)
            line = form == CommandForm::Ish ? parseIshCommandLine(commandLine, &error)
                                            : parseStandardCommandLine(commandLine, &error);
        else
            error = "no command line";
        if (!line) {
            outcome.failed(ARC_ERROR_BAD_COMMAND, "", "bad command line: " + error);
            code = outcome.code();
        } else {
            code = handler(*line, outcome);
        }
        writeOutputArea(output, size, outcome.report());
    } catch (const std::bad_alloc &) {
        writeOutputArea(output, size, "failed: out of memory\n");
        code = ARC_ERROR_INTERNAL;
    } catch (const std::exception &e) {
        writeOutputArea(output, size, std::string("failed: ") + e.what() + "\n");
        code = ARC_ERROR_INTERNAL;
    } catch (...) {
        writeOutputArea(output, size, "failed: internal error\n");
        code = ARC_ERROR_INTERNAL;
    }
    return code;
}

int32_t runCheck(const char *path, int32_t mode, CheckHandler handler) {
    (void)mode;
    if (!path || !*path)
        return 0;
    try {
        return handler(path) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace archcore
