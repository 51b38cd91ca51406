// A destination folder swapped for a symbolic link while a library runs.
//
// The library is called in a child process that the test traces: the child is
// frozen right after its call opened the destination folder, another user
// (the owner of the shared folder it lies in) moves the folder away and puts
// a link to a third user's private folder in its place, and the child goes
// on. Every file must land in the folder the call opened (now under its new
// name), with several workers too, and nothing in the private folder.
#include "archivers/include/archiver_api.h"
#include "tests/archivers_core/archiver_exports.h"
#include "tests/race/other_users.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>

namespace {

namespace fs = std::filesystem;
using namespace racetest;

// The leaf name of the destination: the call opens it with openat() alone.
constexpr const char *kLeaf = "race-dest";

struct FamilyRow {
    const char *library;
    const char *extract;
    const char *fixture;
    const char *options;
};

void PrintTo(const FamilyRow &row, std::ostream *os) {
    *os << row.fixture;
}

const FamilyRow kFamilies[] = {
    {"libunzip32.so", "UnZip", "big.zip", "-x"},    {"libunlha32.so", "Unlha", "big.lzh", "x -+"},
    {"libunarj32j.so", "Unarj", "big.arj", "x -+"}, {"libcab32.so", "Cab", "big.cab", "-x -n"},
    {"libtar32.so", "Tar", "big.tar.gz", "-xfo"},   {"libun7zip32.so", "Un7Zip", "big.7z", "x"},
};

const char *kParts[] = {"part0.bin", "part1.bin", "part2.bin", "part3.bin"};
constexpr uintmax_t kPartSize = 3033396;

#if defined(__x86_64__)
// The path an openat() at its entry names, read from the traced child.
std::string openatPath(pid_t pid, const user_regs_struct &regs) {
    char buffer[256] = {};
    struct iovec local {
        buffer, sizeof buffer - 1
    };
    struct iovec remote {
        reinterpret_cast<void *>(regs.rsi), sizeof buffer - 1
    };
    if (::process_vm_readv(pid, &local, 1, &remote, 1, 0) <= 0)
        return {};
    return buffer;
}

// Lets the traced child run until its openat() of the leaf returns a handle,
// then calls frozen() while it is stopped there and lets it go. False when
// the child ended (or tracing failed) before.
bool freezeAfterOpening(pid_t pid, const std::function<void()> &frozen) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        return false;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool inCall = false, leafOpen = false;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0)
            return false;
        if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
            return false;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
            continue; // a signal of its own: passed over (none is expected)
        user_regs_struct regs;
        if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0)
            return false;
        inCall = !inCall;
        if (regs.orig_rax != SYS_openat)
            continue;
        if (inCall) {
            leafOpen = openatPath(pid, regs) == kLeaf;
        } else if (leafOpen && static_cast<long>(regs.rax) >= 0) {
            frozen();
            return ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr) == 0;
        }
    }
}
#endif

class DestinationSwap : public ::testing::TestWithParam<FamilyRow> {};

TEST_P(DestinationSwap, EveryFileLandsInTheFolderTheCallOpened) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the freeze reads x86-64 system call registers";
#else
    const FamilyRow &row = GetParam();
    if (const std::string why = whyNoOtherUsers(); !why.empty())
        GTEST_SKIP() << why;
    testutil::ArchiverExports<ArchiverExtractFn> lib(row.library, "", "", "", "", row.extract);
    if (!lib.extract)
        GTEST_SKIP() << row.library << " is not built: " << lib.error;

    const MadeUsers users = madeUsers();
    // A sticky shared folder of the attacker's, in which the victim's run
    // made its destination: the owner of a sticky folder may move anything
    // in it, and the kernel follows the links the owner makes there.
    AttackFolders folders(users, users.attacker, 01777);
    const fs::path dest = folders.shared / kLeaf;
    fs::create_directory(dest);
    const fs::path archive = folders.root / row.fixture;
    fs::copy_file(fs::path(PELIMOOR_TESTDATA) / "race" / row.fixture, archive);
    const std::string command =
        std::string(row.options) + " \"" + archive.string() + "\" \"" + dest.string() + "/\"";

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(77);
        ::raise(SIGSTOP);
        char area[256] = {};
        const int32_t code = lib.extract(0, command.c_str(), area, sizeof area);
        std::string answer = std::to_string(code) + " " + area;
        if (::write(pipeFds[1], answer.data(), answer.size()) < 0)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    bool swapped = false;
    const bool froze =
        freezeAfterOpening(pid, [&] { swapped = swapForLink(users.attacker, dest, folders.secret); });
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string answer;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this machine does not let a test trace its child (ptrace)";
    ASSERT_TRUE(froze) << "the call never opened " << kLeaf << "; child said: " << answer;
    ASSERT_TRUE(swapped) << "the other user could not swap the folder";
    ASSERT_TRUE(fs::is_symlink(dest));

    EXPECT_EQ(answer.substr(0, answer.find(' ')), "0") << answer;
    EXPECT_TRUE(folders.secretNames().empty()) << "written through the swapped link: " << answer;
    const fs::path opened = dest.string() + ".moved";
    for (const char *part : kParts) {
        std::error_code ec;
        EXPECT_EQ(fs::file_size(opened / part, ec), kPartSize) << part << ": " << answer;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Families, DestinationSwap, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<FamilyRow> &info) {
                             return std::string(info.param.extract);
                         });

} // namespace
