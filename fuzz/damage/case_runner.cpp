/*
 * Loads an archiver library into this process and then performs each check and extraction in a
 * forked child, which inherits the loaded code and its function pointers. The child sends three
 * int32 values (check value, result code, text length) and then the text through a pipe, and its
 * stderr goes to a file. The parent drains the pipe, waits until the deadline and kills a child
 * that overstays. Pipe, wait status and stderr file together make up the result, so loadLibrary
 * must have succeeded before runCase is called.
 */
#include "fuzz/damage/case_runner.h"

#include "archivers/include/archiver_api.h"

#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace damage {

std::string loadLibrary(const Family &family, const fs::path &binDir, LoadedLibrary &lib) {
    const fs::path file = binDir / family.library;
    // RTLD_NOW makes an unresolved symbol a load error here, in the parent, rather than a failure
    // inside some child.
    lib.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle)
        return dlerror();
    lib.extract = dlsym(lib.handle, family.extract.c_str());
    if (!lib.extract)
        return "no " + family.extract + " in " + file.string();
    if (!family.check.empty()) {
        lib.check = dlsym(lib.handle, family.check.c_str());
        if (!lib.check)
            return "no " + family.check + " in " + file.string();
    }
    return {};
}

namespace {

void writeAll(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

[[noreturn]] void childMain(const Family &family, const LoadedLibrary &lib, const fs::path &archive,
                            const std::string &commandLine, const fs::path &cwd, const fs::path &stderrFile,
                            int resultFd) {
    const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Library messages and, by default, sanitizer reports go to descriptor 2, so it is redirected
    // before any library function is called.
    if (err >= 0)
        dup2(err, 2);
    if (chdir(cwd.c_str()) != 0)
        _exit(120);
    int32_t checkValue = -1;
    if (lib.check)
        checkValue = reinterpret_cast<ArchiverCheckFn>(lib.check)(archive.c_str(), 0);
    char output[4096];
    // The non-zero fill exposes a missing terminator: strnlen then returns 4096 instead of
    // stopping at a leftover zero byte.
    std::memset(output, 0x5A, sizeof output);
    int32_t code;
    if (family.noOwner)
        code = reinterpret_cast<ArchiverExtractNoOwnerFn>(lib.extract)(commandLine.c_str(), output,
                                                                       sizeof output);
    else
        code =
            reinterpret_cast<ArchiverExtractFn>(lib.extract)(0, commandLine.c_str(), output, sizeof output);
    const size_t length = strnlen(output, sizeof output);
    const int32_t header[3] = {checkValue, code, static_cast<int32_t>(length)};
    writeAll(resultFd, header, sizeof header);
    writeAll(resultFd, output, length);
    close(resultFd);
    // A normal exit, so that the leak checker runs.
    std::exit(0);
}

std::string readAll(int fd) {
    std::string data;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<size_t>(n));
    return data;
}

} // namespace

CaseResult runCase(const Family &family, const LoadedLibrary &lib, const fs::path &archive,
                   const std::string &commandLine, const fs::path &cwd, const fs::path &stderrFile,
                   int timeoutSeconds) {
    CaseResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        result.diagnostics = "pipe failed";
        return result;
    }
    // Text still buffered here would be copied by fork and written a second time when the child
    // calls std::exit.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        childMain(family, lib, archive, commandLine, cwd, stderrFile, fds[1]);
    }
    // The reader sees end of file only when no write end is open, so the parent gives up its own
    // copy.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        result.diagnostics = "fork failed";
        return result;
    }
    // The pipe is drained by a reader thread so that a large report never
    // blocks the child.
    std::string data;
    std::thread reader([&] { data = readAll(fds[0]); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // The child is polled before the clock is checked, so one that has just ended is not taken
        // for a hang.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    reader.join();
    close(fds[0]);
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    // Fewer than 12 bytes mean that the child ended before its report, and finished stays false.
    if (data.size() >= 3 * sizeof(int32_t)) {
        int32_t header[3];
        std::memcpy(header, data.data(), sizeof header);
        result.checkValue = header[0];
        result.code = header[1];
        result.output = data.substr(sizeof header);
        // A complete report is not enough: a leak found during exit gives a non-zero status after
        // the data was sent.
        result.finished = !result.timedOut && WIFEXITED(status) && result.exitStatus == 0;
    }
    std::ifstream err(stderrFile, std::ios::binary);
    std::ostringstream text;
    text << err.rdbuf();
    result.diagnostics = text.str();
    return result;
}

} // namespace damage
