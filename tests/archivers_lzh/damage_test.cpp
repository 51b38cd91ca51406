// Damaged archives: every fixture with random bytes changed, and cut at
// random lengths, many times over. Each call must return a code that this
// kind of damage may give (a copy cut short: the intact archive's code, fewer
// skipped entries, damaged data or not an archive), write nothing outside the
// destination and leave no temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "fuzz/damage/expected_codes.h"
#include "tests/archivers_lzh/archiver_under_test.h"
#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {
namespace {
namespace fs = std::filesystem;

struct Family {
    const ExportNames *library;
    const char *folder;
    const char *options;
};

class Damage : public testing::TestWithParam<Family> {};

bool documented(int32_t code) {
    static const std::set<int32_t> failures = {
        ARC_ERROR_DISK_FULL,   ARC_ERROR_CANNOT_WRITE, ARC_ERROR_NOT_ARCHIVE, ARC_ERROR_DAMAGED,
        ARC_ERROR_UNSUPPORTED, ARC_ERROR_VOLUME,       ARC_ERROR_FILE_EXISTS, ARC_ERROR_INTERNAL};
    return (code >= 0 && code <= 32767) || failures.count(code);
}

TEST(DamageCodes, WhatEachKindOfDamageMayGive) {
    struct Case {
        const char *kind;
        int32_t code, original;
        const char *family;
        bool allowed;
    } cases[] = {
        {"trunc", ARC_ERROR_DAMAGED, 0, "lzh", true},
        {"trunc", ARC_ERROR_NOT_ARCHIVE, 0, "cab", true},
        {"trunc", 0, 0, "lzh", true},
        {"trunc", 1, 2, "lzh", true},                     // the cut took a refused entry
        {"trunc", 3, 2, "lzh", false},                    // more refusals than the original has
        {"trunc", 0, ARC_ERROR_DAMAGED, "lzh", true},     // the cut took the damage away
        {"trunc", ARC_ERROR_FILE_EXISTS, 1, "zip", true}, // a link read from a local header
        {"trunc", ARC_ERROR_UNSUPPORTED, 0, "lzh", false},
        {"trunc", ARC_ERROR_UNSUPPORTED, ARC_ERROR_UNSUPPORTED, "lzh", true},
        {"trunc", ARC_ERROR_FILE_EXISTS, 0, "cab", false},
        {"trunc", ARC_ERROR_VOLUME, 0, "ish", true}, // volumes in one text
        {"trunc", ARC_ERROR_VOLUME, 0, "cab", false},
        {"flip", ARC_ERROR_UNSUPPORTED, 0, "lzh", true},
        {"flip", ARC_ERROR_VOLUME, 0, "cab", true},
        {"flip", ARC_ERROR_FILE_EXISTS, 0, "zip", true}, // two names damaged into one
        {"flip", ARC_ERROR_ENCRYPTED, 0, "zip", true},
        {"flip", ARC_ERROR_ENCRYPTED, 0, "lzh", false},
        {"zero", ARC_ERROR_DISK_FULL, 0, "lzh", false},
        {"few", ARC_ERROR_CANNOT_WRITE, 0, "cab", false},
        {"flip", ARC_ERROR_INTERNAL, 0, "cab", true}, // a name damaged to more than 255 bytes
        {"trunc", ARC_ERROR_CANNOT_OPEN, 0, "tar", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(damage::codeProblem(c.kind, c.code, c.original, c.family).empty(), c.allowed)
            << c.kind << " " << c.code << " " << c.original << " " << c.family;
}

TEST_P(Damage, ChangedAndCutArchivesGiveACodeAndStayInside) {
    const Family family = GetParam();
    ArchiverUnderTest lib(*family.library);
    ASSERT_TRUE(lib.loaded()) << lib.loadError();
    const fs::path data = fs::path(PELIMOOR_TESTDATA) / family.folder;
    std::mt19937 rng(20240601);
    ScratchDir scratch;
    int rounds = 0;
    for (const ManifestRow &row : readManifest(data)) {
        const std::string original = readFile(data / row.fixture);
        if (original.empty())
            continue;
        const fs::path intactOut = scratch.path() / "intact";
        const int32_t intact =
            lib.extract(family.options, (data / row.fixture).string(), intactOut.string() + "/").code;
        std::error_code removed;
        fs::remove_all(intactOut, removed);
        for (int round = 0; round < 30; ++round, ++rounds) {
            std::string bytes = original;
            const bool cut = round % 3 == 2;
            if (cut) {
                bytes.resize(rng() % bytes.size());
            } else {
                const int changes = 1 + static_cast<int>(rng() % 8);
                for (int k = 0; k < changes; ++k)
                    bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
            }
            const fs::path archive = scratch.path() / "damaged.bin";
            writeFile(archive, bytes);
            const fs::path out = scratch.path() / "inside" / "out";
            const CallResult r = lib.extract(family.options, archive.string(), out.string() + "/");
            EXPECT_TRUE(documented(r.code)) << row.fixture << " round " << round << ": " << r.code;
            EXPECT_EQ(damage::codeProblem(cut ? "trunc" : "flip", r.code, intact, family.folder), "")
                << row.fixture << " round " << round << ": " << r.code << "\n"
                << r.output;
            lib.check(archive.string());
            std::error_code ec;
            for (const auto &[path, entry] : readTree(out))
                EXPECT_NE(fs::path(path).filename().string().front(), '.')
                    << row.fixture << " round " << round << " left " << path;
            // The destination's parent holds nothing but the destination.
            for (const auto &item : fs::directory_iterator(scratch.path() / "inside", ec))
                EXPECT_EQ(item.path().filename(), "out") << row.fixture << " round " << round;
            fs::remove_all(scratch.path() / "inside", ec);
        }
    }
    EXPECT_GT(rounds, 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Damage,
                         testing::Values(Family{&kUnlha32, "lzh", "x -+"}, Family{&kCab32, "cab", "-x -n"}),
                         [](const testing::TestParamInfo<Family> &info) {
                             return std::string(info.param.folder);
                         });

} // namespace
} // namespace archtest
