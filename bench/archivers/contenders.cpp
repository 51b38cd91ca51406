#include "bench/archivers/contenders.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using ExtractFn = int32_t (*)(intptr_t, const char *, char *, uint32_t);

std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class LibraryContender final : public Contender {
public:
    LibraryContender(const std::string &file, const std::string &exportName, const std::string &options)
        : file_(file), options_(options)
    {
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            extract_ = reinterpret_cast<ExtractFn>(dlsym(handle_, exportName.c_str()));
    }
    ~LibraryContender() override
    {
        if (handle_)
            dlclose(handle_);
    }
    bool ok() const { return extract_ != nullptr; }
    std::string name() const override { return "ours"; }
    Run extract(const std::filesystem::path &archive, const std::filesystem::path &out) override
    {
        // In a child of its own, so that its peak memory is measured alone,
        // as the programs' is.
        const std::string line = options_ + " \"" + archive.string() + "\" \"" + out.string() + "/\"";
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return {};
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            char output[256] = {};
            const auto start = Clock::now();
            const int32_t code = extract_(0, line.c_str(), output, sizeof output);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double result = code == 0 ? seconds : -1.0;
            const ssize_t put = write(pipeFds[1], &result, sizeof result);
            _exit(put == sizeof result ? 0 : 1);
        }
        close(pipeFds[1]);
        double seconds = -1.0;
        if (read(pipeFds[0], &seconds, sizeof seconds) != sizeof seconds)
            seconds = -1.0;
        close(pipeFds[0]);
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            seconds = -1.0;
        return {seconds, usage.ru_maxrss};
    }

private:
    std::string file_, options_;
    void *handle_ = nullptr;
    ExtractFn extract_ = nullptr;
};

class CommandContender final : public Contender {
public:
    CommandContender(const std::string &name, const std::string &commandTemplate)
        : name_(name), template_(commandTemplate)
    {
    }
    std::string name() const override { return name_; }
    Run extract(const std::filesystem::path &archive, const std::filesystem::path &out) override
    {
        const std::string line =
            replaceAll(replaceAll(template_, "{a}", "'" + archive.string() + "'"), "{o}", "'" + out.string() + "'") +
            " >/dev/null 2>&1";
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
        return {WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0, usage.ru_maxrss};
    }

private:
    std::string name_, template_;
};

} // namespace

std::unique_ptr<Contender> makeLibraryContender(const std::string &file, const std::string &exportName,
                                                const std::string &options)
{
    auto c = std::make_unique<LibraryContender>(file, exportName, options);
    if (!c->ok())
        return nullptr;
    return c;
}

std::unique_ptr<Contender> makeCommandContender(const std::string &name, const std::string &commandTemplate)
{
    return std::make_unique<CommandContender>(name, commandTemplate);
}

} // namespace bench
