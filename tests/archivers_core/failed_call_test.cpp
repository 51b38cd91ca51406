// A call that fails having extracted nothing but folders (every file of the
// archive encrypted) leaves none of the folders it made, the destination
// included when it made that too, and counts what stays: nothing. Folders that
// were there before stay, and so does a partly extracted archive's tree.
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;
using namespace testutil;

namespace {

const fs::path kData = PELIMOOR_TESTDATA;

std::set<std::string> pathsOf(const Tree &tree) {
    std::set<std::string> paths;
    for (const auto &[path, value] : tree)
        paths.insert(path);
    return paths;
}

struct EncryptedCase {
    const char *library;
    const char *extract;
    const char *options;
    const char *fixture;
};

const EncryptedCase kEveryFileEncrypted[] = {
    {"libunzip32.so", "UnZip", "-x", "zip/encrypted_tree.zip"}, // ZipCrypto, folder entries
    {"libunzip32.so", "UnZip", "-x", "zip/aes_tree.zip"},       // AES-256, folder entries
    {"libunarj32j.so", "Unarj", "x -+", "arj/garbled_tree.arj"},
};

CallResult extract(const EncryptedCase &c, const fs::path &dest) {
    Library library(c.library);
    return callExtract(library.get<ArchiverExtractFn>(c.extract),
                       standardCommand(c.options, kData / c.fixture, dest));
}

TEST(FailedCall, EveryFileEncryptedLeavesNoFolderTheCallMade) {
    for (const EncryptedCase &c : kEveryFileEncrypted) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const fs::path dest = scratch.path() / "new" / "out";
        fs::create_directory(scratch.path() / "new");
        const CallResult made = extract(c, dest);
        EXPECT_EQ(made.code, ARC_ERROR_ENCRYPTED) << made.output;
        EXPECT_EQ(made.output.rfind("failed (32789, encrypted entry): 0 extracted, 0 skipped", 0), 0u)
            << made.output;
        EXPECT_FALSE(fs::exists(dest)) << describe(actualTree(scratch.path()));

        // A destination that was there keeps what it held, and only that.
        const fs::path there = scratch.path() / "there";
        fs::create_directories(there / "docs");
        writeFile(there / "keep.txt", "kept\n");
        const CallResult kept = extract(c, there);
        EXPECT_EQ(kept.code, ARC_ERROR_ENCRYPTED) << kept.output;
        EXPECT_EQ(pathsOf(actualTree(there)), (std::set<std::string>{"docs/", "keep.txt"}));
    }
}

TEST(FailedCall, ACallThatWroteAFileKeepsWhatItWrote) {
    ScratchDir scratch;
    const fs::path dest = scratch.path() / "out";
    const CallResult r = extract({"libunzip32.so", "UnZip", "-x", "zip/encrypted.zip"}, dest);
    EXPECT_EQ(r.code, ARC_ERROR_ENCRYPTED) << r.output;
    EXPECT_NE(r.output.find(": 1 extracted"), std::string::npos) << r.output;
    EXPECT_EQ(pathsOf(actualTree(dest)), std::set<std::string>{"plain.txt"});
}

} // namespace
