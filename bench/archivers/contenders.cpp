/*
 * Runs archive extractors as child processes and collects the seconds and peak memory of each.
 * makeContenders picks who takes part, runRounds calls extract on them in turn, and printRounds
 * reports what was gathered. A library run starts this same program again with --one, so main must
 * hand those arguments to runOneExtraction, whose printed seconds come back through a pipe. A
 * command run is timed from the parent instead. In both, a negative time means failure and wait4
 * supplies the memory figure.
 */
#include "bench/archivers/contenders.h"

#include "bench/archivers/corpus.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using ExtractFn = int32_t (*)(intptr_t, const char *, char *, uint32_t);

std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
    // The search resumes behind the inserted text, so a value that contains from is not expanded
    // again. from must not be empty: it would match at every position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class LibraryContender final : public Contender {
  public:
    LibraryContender(const std::string &file, const std::string &exportName, const std::string &options)
        : file_(file), exportName_(exportName), options_(options) {
        // Loaded in the parent only to learn whether the library and its export can be found,
        // which ok() reports. The timed call happens in a child that loads the file itself.
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            extract_ = reinterpret_cast<ExtractFn>(dlsym(handle_, exportName.c_str()));
    }
    ~LibraryContender() override {
        if (handle_)
            dlclose(handle_);
    }
    bool ok() const { return extract_ != nullptr; }
    std::string name() const override { return "ours"; }
    Run extract(const std::filesystem::path &archive, const std::filesystem::path &out) override {
        // In a fresh process of its own (this program again, loading the
        // library anew), so that its peak memory counts what the programs'
        // does, loading included. It prints the seconds of the call.
        const std::string line = options_ + " \"" + archive.string() + "\" \"" + out.string() + "/\"";
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return {};
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            dup2(pipeFds[1], STDOUT_FILENO);
            // /proc/self/exe is the running binary, whatever the current folder or PATH. With the
            // program name this makes the five arguments that main tests for.
            execl("/proc/self/exe", "bench_archivers", "--one", file_.c_str(), exportName_.c_str(),
                  line.c_str(), static_cast<char *>(nullptr));
            // Reached only when execl fails. _exit skips flushing the stdio buffers copied from
            // the parent, which would otherwise send its pending text into the pipe.
            _exit(127);
        }
        // The parent's copy of the write end has to go first, or read would never see the end of
        // the data once the child has exited.
        close(pipeFds[1]);
        // Zero-filled and read up to 63 bytes, so atof finds a terminator even after several short
        // reads.
        char text[64] = {};
        size_t got = 0;
        for (ssize_t n;
             got + 1 < sizeof text && (n = read(pipeFds[0], text + got, sizeof text - 1 - got)) > 0;)
            got += static_cast<size_t>(n);
        close(pipeFds[0]);
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        const double seconds = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(text) : -1.0;
        // atof gives 0 for text that is not a number, so a child that exits with 0 but prints no
        // time counts as failed too.
        return {seconds > 0 ? seconds : -1.0, usage.ru_maxrss};
    }

  private:
    std::string file_, exportName_, options_;
    void *handle_ = nullptr;
    ExtractFn extract_ = nullptr;
};

class CommandContender final : public Contender {
  public:
    CommandContender(const std::string &name, const std::string &commandTemplate)
        : name_(name), template_(commandTemplate) {}
    std::string name() const override { return name_; }
    Run extract(const std::filesystem::path &archive, const std::filesystem::path &out) override {
        const std::string line = replaceAll(replaceAll(template_, "{a}", "'" + archive.string() + "'"), "{o}",
                                            "'" + out.string() + "'") +
                                 " >/dev/null 2>&1";
        // The clock starts before the fork, so a command's time includes starting the shell and
        // loading the program, while a library's time covers the exported call alone.
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        // The shell's usage includes the programs it waited for (the largest peak).
        wait4(pid, &status, 0, &usage);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // For a template with a pipeline, the shell's exit status is that of the last command.
        return {WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0, usage.ru_maxrss};
    }

  private:
    std::string name_, template_;
};

} // namespace

int runOneExtraction(const char *file, const char *exportName, const char *line) {
    void *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    auto extract = handle ? reinterpret_cast<ExtractFn>(dlsym(handle, exportName)) : nullptr;
    if (!extract)
        return 3;
    char output[256] = {};
    // Loading is already done here, so it adds to the peak memory but not to the seconds.
    const auto start = Clock::now();
    const int32_t code = extract(0, line, output, sizeof output);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != 0)
        return 1;
    std::printf("%.6f\n", seconds);
    return 0;
}

std::unique_ptr<Contender> makeLibraryContender(const std::string &file, const std::string &exportName,
                                                const std::string &options) {
    // Kept as the concrete type until ok() has been asked, since Contender has no such method.
    auto c = std::make_unique<LibraryContender>(file, exportName, options);
    if (!c->ok())
        return nullptr;
    return c;
}

std::unique_ptr<Contender> makeCommandContender(const std::string &name, const std::string &commandTemplate) {
    return std::make_unique<CommandContender>(name, commandTemplate);
}

std::vector<std::unique_ptr<Contender>> makeContenders(const std::string &title, const std::string &library,
                                                       const std::string &exportName,
                                                       const std::string &options,
                                                       const std::string &sevenZipCommand) {
    std::vector<std::unique_ptr<Contender>> contenders;
    if (auto ours = makeLibraryContender((binFolder() / library).string(), exportName, options))
        contenders.push_back(std::move(ours));
    else
        std::printf("%s: %s is not built, ours is left out\n", title.c_str(), library.c_str());
    if (haveProgram("bsdtar"))
        contenders.push_back(makeCommandContender("bsdtar", "bsdtar -xf {a} -C {o}"));
    if (haveProgram("7z"))
        contenders.push_back(makeCommandContender("7z", sevenZipCommand));
    return contenders;
}

double median(std::vector<double> v) {
    // v is a copy, so the caller's times stay in round order. Four sorted values give index 2, the
    // third.
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

std::filesystem::path binFolder() {
    std::vector<char> buf(4096);
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::filesystem::path(std::string(buf.data(), static_cast<size_t>(n))).parent_path()
                 : std::filesystem::current_path();
}

bool readWorkAndRuns(int argc, char **argv, const char *usage, std::filesystem::path &work, int &runs) {
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, falls through to the usage text. A run count
        // that is not a number reads as 0 and becomes 1.
        if (!std::strcmp(argv[i], "--work") && i + 1 < argc)
            work = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
            return false;
        }
    }
    return true;
}

Rounds runRounds(std::vector<std::unique_ptr<Contender>> &contenders, const std::filesystem::path &archive,
                 const std::filesystem::path &work, int runs, const std::string &title) {
    Rounds rounds;
    for (int round = 0; round < runs && !rounds.failed; ++round) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            // Each round starts one contender later: with three, round 0 runs 0, 1, 2 and round 1
            // runs 1, 2, 0, so going first is shared around.
            Contender &who = *contenders[(k + static_cast<size_t>(round)) % contenders.size()];
            const std::filesystem::path out = work / "out" / who.name();
            std::filesystem::remove_all(out);
            std::filesystem::create_directories(out);
            // Writes still pending from earlier work are flushed now, so they do not slow the run
            // being timed. The sync after extract lies outside the measured seconds.
            sync();
            const Contender::Run run = who.extract(archive, out);
            sync();
            std::filesystem::remove_all(out);
            if (run.seconds < 0) {
                std::printf("%s: %s failed\n", title.c_str(), who.name().c_str());
                // The break leaves this round and the flag ends the outer loop. The times may then
                // be incomplete, so callers check failed before using them.
                rounds.failed = true;
                break;
            }
            rounds.times[who.name()].push_back(run.seconds);
            rounds.peakKb[who.name()] = std::max(rounds.peakKb[who.name()], run.peakKb);
        }
    }
    return rounds;
}

void printRounds(const std::vector<std::unique_ptr<Contender>> &contenders, const Rounds &rounds) {
    for (const auto &who : contenders) {
        // at() throws for a name with no entry, so this needs rounds that did not fail and the
        // same contenders that were run.
        const std::vector<double> &times = rounds.times.at(who->name());
        std::printf("  %-7s median %.3f s  peak %6.1f MB  (", who->name().c_str(), median(times),
                    static_cast<double>(rounds.peakKb.at(who->name())) / 1024.0);
        for (double t : times)
            std::printf(" %.3f", t);
        std::printf(" )\n");
    }
}

} // namespace bench
