// Opening the destination folder: a name held by a file is this archive's
// trouble (the batch goes on), only a refusal to write stops it.
#include "archivers/core/extract_session.h"
#include "archivers/include/archiver_api.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace archcore;
namespace fs = std::filesystem;
using testutil::ScratchDir;
using testutil::writeFile;

namespace {

TEST(Destination, ANameInTheWayFailsOnlyThisCall) {
    struct Case {
        const char *what;
        const char *destination; // below the scratch folder, which holds the file PLAIN
        int32_t code;
        bool rootOnly;    // root may write anywhere
        bool nonRootOnly; // needs a folder its user cannot write
    } cases[] = {
        {"a file holds the destination's name", "PLAIN", ARC_ERROR_FILE_EXISTS, false, false},
        {"the same with a trailing separator", "PLAIN/", ARC_ERROR_FILE_EXISTS, false, false},
        {"a file holds a parent's name", "PLAIN/sub/", ARC_ERROR_FILE_EXISTS, false, false},
        {"a new folder in a read-only folder", "locked/new/", ARC_ERROR_CANNOT_WRITE, false, true},
        {"root writes into a read-only folder", "locked/new/", ARC_OK, true, false},
    };
    const bool root = ::geteuid() == 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.rootOnly && !root) || (c.nonRootOnly && root))
            continue;
        ScratchDir scratch;
        writeFile(scratch.path() / "PLAIN", "a plain file\n");
        fs::create_directory(scratch.path() / "locked");
        fs::permissions(scratch.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        Outcome outcome;
        ExtractSession session(outcome, {});
        const bool opened = session.openDestination((scratch.path() / c.destination).string());
        EXPECT_EQ(opened, c.code == ARC_OK);
        EXPECT_EQ(outcome.code(), c.code) << outcome.report();
        EXPECT_EQ(session.stopped(), c.code == ARC_ERROR_CANNOT_WRITE);
        EXPECT_EQ(testutil::readFile(scratch.path() / "PLAIN"), "a plain file\n");
        session.finish();
    }
}

} // namespace
