// The record of names one call wrote: every name found again with what was
// set for it, through growth, replacement and removal in any order.
#include "archivers/core/file_records.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using archcore::FileRecord;
using archcore::FileRecords;
using archcore::FileState;

namespace {

// Spreads the names over 300 folders and keeps them distinct, as the file part carries the whole
// number: 301 gives "f1/file301.txt".
std::string nameOf(int i) {
    return "f" + std::to_string(i % 300) + "/file" + std::to_string(i) + ".txt";
}

// Looks up every name below the given count, so removed names must be missing as well as kept ones
// present. The size check catches records beyond those names. A failed ASSERT leaves only this
// helper, not the calling test.
void expectSame(const FileRecords &records, const std::map<std::string, FileRecord> &expected, int names) {
    ASSERT_EQ(records.size(), expected.size());
    for (int i = 0; i < names; ++i) {
        const std::string name = nameOf(i);
        const auto found = records.find(name);
        const auto it = expected.find(name);
        ASSERT_EQ(found.has_value(), it != expected.end()) << name;
        if (found) {
            EXPECT_EQ(found->state, it->second.state) << name;
            EXPECT_EQ(found->inode, it->second.inode) << name;
            EXPECT_EQ(found->stored, it->second.stored) << name;
        }
    }
}

} // namespace

TEST(FileRecords, EveryNameKeepsWhatWasSetThroughGrowthAndRemoval) {
    constexpr int kNames = 20000;
    FileRecords records;
    std::map<std::string, FileRecord> expected;
    // The fixed seed repeats the same operations on every run.
    std::mt19937 rng(5);
    const FileState states[] = {FileState::Pending, FileState::Written, FileState::Matched, FileState::Link};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kNames; ++i) {
            // Names are drawn at random, so a round sets some names again, and erase also meets
            // names that have no record.
            const std::string name = nameOf(static_cast<int>(rng() % kNames));
            switch (rng() % 4) {
            case 0:
                records.erase(name);
                expected.erase(name);
                break;
            default: {
                // Two draws fill both halves of the 64-bit inode. The 0 or 1 added to the name
                // gives it two possible stored keys, so setting it again may change the key or
                // keep it.
                const FileRecord r{states[rng() % 4], rng() | uint64_t(rng()) << 32,
                                   archcore::storedNameKey(name + std::to_string(rng() % 2))};
                records.set(name, r.state, r.inode, r.stored);
                expected[name] = r;
            }
            }
        }
        expectSame(records, expected, kNames);
    }
    // Erases every name, recorded or not, so the comparison after it expects an empty record.
    for (int i = 0; i < kNames; ++i) {
        records.erase(nameOf(i));
        expected.erase(nameOf(i));
    }
    expectSame(records, expected, kNames);
    // A record emptied by erasing must still take new names.
    records.set("again", FileState::Written, 7, 9);
    EXPECT_EQ(records.find("again")->inode, 7u);
}

TEST(FileRecords, NamesThatDifferInLetterCaseAreOneRecordWhereTheVolumeFoldsCase) {
    for (const bool folds : {false, true}) {
        FileRecords records;
        // Folding is chosen before the first name is set.
        records.foldCase(folds);
        records.set("Docs/Read.ME", FileState::Written, 1, 2);
        EXPECT_EQ(records.find("docs/read.me").has_value(), folds);
        EXPECT_EQ(records.own("DOCS/READ.ME"), folds);
        // The record holds stored key 2, so asking with 3 finds another's file and asking with 2
        // finds its own, whether or not case is folded.
        EXPECT_TRUE(records.ownByAnother("Docs/Read.ME", 3));
        EXPECT_FALSE(records.ownByAnother("Docs/Read.ME", 2));
    }
}
