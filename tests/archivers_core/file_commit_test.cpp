// The no-replace naming of finished files, each way of it on the local disk,
// and the name rule of volumes that fold case. The volumes that need the
// later ways are mounted for real in tests/volumes.
#include "archivers/core/volume_traits.h"
#include "archivers/include/file_commit.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace archcore;
namespace fs = std::filesystem;
using testutil::readFile;
using testutil::ScratchDir;
using testutil::writeFile;

namespace {

// A finished file for method in dirFd holding text: unnamed (fd returned)
// for UnnamedLink, under tempName otherwise (fd -1).
int stage(CommitMethod method, int dirFd, const char *tempName, const std::string &text) {
    // O_TMPFILE makes an inode with no name in the folder, which linkat can name later. The other
    // ways need a named file, and O_EXCL makes a leftover temporary name fail the open instead of
    // being reused.
    const int fd = method == CommitMethod::UnnamedLink
                       ? ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644)
                       : ::openat(dirFd, tempName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Failure is -2 because -1 already means a file staged under tempName.
    if (fd < 0)
        return -2;
    // A short write counts as a failure too, so a staged file holds the whole text.
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return -2;
    // The descriptor stays open: an unnamed file is gone once its last descriptor closes.
    if (method == CommitMethod::UnnamedLink)
        return fd;
    ::close(fd);
    return -1;
}

// Gives the file from stage() its final name and returns 0 or an errno value. The sign of fd picks
// the route, so a -2 must be caught before this call. An open fd is closed here.
int commit(CommitMethod method, int dirFd, int fd, const char *tempName, const char *leaf) {
    if (fd < 0)
        return commitNoReplace(method, dirFd, tempName, leaf);
    // errno is read before close, which could overwrite it.
    const int rc = linkOpenFile(fd, dirFd, leaf) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

TEST(FileCommit, EveryWayNamesAFreeNameAndKeepsATakenOne) {
    const struct {
        CommitMethod method;
        const char *what;
    } rows[] = {{CommitMethod::UnnamedLink, "O_TMPFILE and linkat"},
                {CommitMethod::RenameNoReplace, "renameat2 without replacing"},
                {CommitMethod::LinkUnlink, "link and unlink"},
                {CommitMethod::CheckRename, "check and rename"}};
    // Each way gets its own folder, so free.txt is free again for every row.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir scratch;
        const int dir = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir, 0);
        writeFile(scratch.path() / "taken.txt", "kept");

        int fd = stage(row.method, dir, ".t1.tmp", "new");
        // Only the unnamed way may be skipped; for the other three a failed stage fails the test
        // below.
        if (fd == -2 && row.method == CommitMethod::UnnamedLink) {
            ::close(dir);
            continue; // no O_TMPFILE on this disk: the probe chooses another way
        }
        ASSERT_NE(fd, -2);
        EXPECT_EQ(commit(row.method, dir, fd, ".t1.tmp", "free.txt"), 0);
        EXPECT_EQ(readFile(scratch.path() / "free.txt"), "new");
        // After link and unlink this shows that the second step ran; the unnamed way never had the
        // name.
        EXPECT_FALSE(fs::exists(scratch.path() / ".t1.tmp"));

        fd = stage(row.method, dir, ".t2.tmp", "other");
        // The refusal must come back as EEXIST, and the read after it shows that the old content
        // was not touched.
        EXPECT_EQ(commit(row.method, dir, fd, ".t2.tmp", "taken.txt"), EEXIST);
        EXPECT_EQ(readFile(scratch.path() / "taken.txt"), "kept");
        ::close(dir);
    }
}

TEST(FileCommit, TheProbeLeavesNothingAndFindsTheFirstWayThatWorks) {
    ScratchDir scratch;
    const int dir = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // Starts at -1 so that the 0 expected below can only come from the probe.
    int error = -1;
    const FolderCommit found = probeFolderCommit(dir, ".p1.tmp", ".p2.tmp", &error);
    EXPECT_EQ(error, 0);
    // The test tries O_TMPFILE itself, so the expected method follows from what the scratch disk
    // can do.
    const int unnamed = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    EXPECT_EQ(found.method, unnamed >= 0 ? CommitMethod::UnnamedLink : CommitMethod::RenameNoReplace);
    if (unnamed >= 0)
        ::close(unnamed);
    EXPECT_FALSE(found.foldsCase);
    EXPECT_TRUE(fs::is_empty(scratch.path()));
    ::close(dir);
}

// A refused name gives back the component at fault, not the whole path: "dot./x" gives "dot.". A
// leading dot and non-ASCII letters hold, while a trailing dot or space does not.
TEST(FileCommit, NamesThatAVolumeWithWindowsRulesCannotHold) {
    const struct {
        const char *rel;
        const char *refused; // the component, or "" when the name holds
    } rows[] = {
        {"a/b/ok.txt", ""},
        {"日本語/表.txt", ""},
        {"dir.d/.hidden", ""},
        {"a/colon:.txt", "colon:.txt"},
        {"ask?/x", "ask?"},
        {"q\"uote", "q\"uote"},
        {"star*", "star*"},
        {"lt<", "lt<"},
        {"gt>", "gt>"},
        {"pi|pe", "pi|pe"},
        {"back\\slash", "back\\slash"},
        {"dot./x", "dot."},
        {"x/space ", "space "},
        {"tab\tin", "tab\tin"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(windowsRefusedComponent(row.rel), row.refused) << row.rel;
}

} // namespace
