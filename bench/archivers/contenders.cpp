#include "bench/archivers/contenders.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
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
    double extract(const std::filesystem::path &archive, const std::filesystem::path &out) override
    {
        const std::string line = options_ + " \"" + archive.string() + "\" \"" + out.string() + "/\"";
        char output[256] = {};
        const auto start = Clock::now();
        const int32_t code = extract_(0, line.c_str(), output, sizeof output);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return code == 0 ? seconds : -1.0;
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
    double extract(const std::filesystem::path &archive, const std::filesystem::path &out) override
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
        waitpid(pid, &status, 0);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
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
