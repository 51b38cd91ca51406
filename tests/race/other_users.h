// Other users for the race tests: uids made for the test (numbers no account
// of this machine uses), work done as one of them in a child process, and the
// folders of the attack: a shared folder, a private folder of a third user,
// and the swap of a folder for a symbolic link.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace racetest {

namespace fs = std::filesystem;

// Why the tests cannot make other users here; empty when they can.
inline std::string whyNoOtherUsers() {
    if (::geteuid() != 0)
        return "making files as other users needs root";
    return {};
}

// Two uids that no account uses: the attacker and the victim.
struct MadeUsers {
    uid_t attacker = 0, victim = 0;
};

inline MadeUsers madeUsers() {
    MadeUsers users;
    uid_t next = 61000 + static_cast<uid_t>(::getpid() % 1000) * 2;
    auto unused = [&next] {
        while (::getpwuid(next) || ::getgrgid(next))
            ++next;
        return next++;
    };
    users.attacker = unused();
    users.victim = unused();
    return users;
}

// Runs work as uid (its own group, no others) in a child process; true when
// work returned true.
inline bool asUser(uid_t uid, const std::function<bool()> &work) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The victim's private folder (0700) and a shared folder, both under root,
// which everyone may pass through.
struct AttackFolders {
    fs::path root, shared, secret;

    // shared belongs to sharedOwner with the given mode (1777: sticky, 0777).
    AttackFolders(const MadeUsers &users, uid_t sharedOwner, mode_t sharedMode) {
        std::string templ = (fs::temp_directory_path() / "pmrace-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            std::abort();
        root = templ;
        ::chmod(root.c_str(), 0755);
        shared = root / "shared";
        secret = root / "secret";
        fs::create_directories(shared);
        fs::create_directories(secret);
        ::chown(shared.c_str(), sharedOwner, sharedOwner);
        ::chmod(shared.c_str(), sharedMode);
        ::chown(secret.c_str(), users.victim, users.victim);
        ::chmod(secret.c_str(), 0700);
    }
    ~AttackFolders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    AttackFolders(const AttackFolders &) = delete;
    AttackFolders &operator=(const AttackFolders &) = delete;

    // What the private folder holds (nothing may ever be written there).
    std::vector<std::string> secretNames() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(secret))
            names.push_back(e.path().filename().string());
        return names;
    }
};

// As the attacker: the folder shared/name goes to shared/name.moved and a
// link to the private folder takes its name.
inline bool swapForLink(uid_t attacker, const fs::path &folder, const fs::path &target) {
    return asUser(attacker, [&] {
        const fs::path moved = folder.string() + ".moved";
        return ::rename(folder.c_str(), moved.c_str()) == 0 && ::symlink(target.c_str(), folder.c_str()) == 0;
    });
}

} // namespace racetest
