// Encrypted ZIP and garbled ARJ entries through the libraries' passphrase
// export, on archives made by zip -P, 7z -mem=AES128/AES256 and arj -g.
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace testutil;

namespace {

// PELIMOOR_TESTDATA has to be a string literal macro, since it is joined to "/passphrase" by
// literal concatenation.
const fs::path kData = PELIMOOR_TESTDATA "/passphrase";

// The answers a test gives, one per question, and what it was asked.
struct Answers {
    // Used strictly in order. When the questions outnumber the answers, the callback declines, so
    // an empty list declines the first question.
    std::vector<std::string> given;
    // Its length is also the count of questions so far, which picks the next answer.
    std::vector<int32_t> retries; // the retry flag of each question
    std::vector<std::string> archives;
};

// Stands in for the user: context is the test's Answers, which must outlive the registration. It
// records each question, even one it then declines, so that the test can check how often and how
// it was asked.
int32_t ARCHIVER_CALL answer(void *context, const char *archive, int32_t retry, char *buffer, uint32_t size) {
    Answers &a = *static_cast<Answers *>(context);
    a.archives.emplace_back(archive);
    // Taken before the push_back, so it is this question's own index: 0 for the first, which picks
    // given[0].
    const size_t asked = a.retries.size();
    a.retries.push_back(retry);
    if (asked >= a.given.size())
        return 0;
    const std::string &text = a.given[asked];
    // Leaves one byte for the terminator. With a buffer of 4, "sesame" is cut to "ses" and 3 is
    // returned.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    // The length leaves out the terminator. An empty answer therefore returns 0, just as a
    // declined question does, and the rows for both expect "no passphrase given".
    return static_cast<int32_t>(n);
}

struct Family {
    const char *file;
    const char *extract;
    const char *passphrase;
    const char *options;
};
const Family kZipFamily{"libunzip32.so", "UnZip", "UnZipSetPassphraseCallback", "-x"};
const Family kArjFamily{"libunarj32j.so", "Unarj", "UnarjSetPassphraseCallback", "x"};

struct Row {
    // Becomes the suffix of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *extractName; // for the row's name
    const Family *family;
    const char *fixture;
    // May be longer than questions: aes256_three_wrong holds the right answer in fourth place and
    // expects 3 questions, which shows that asking stops before it.
    std::vector<std::string> answers;
    int32_t code;
    std::vector<std::string> files; // of src/, what the call leaves
    size_t questions;
    const char *reason; // in the report, or null
};

// gtest finds this by argument-dependent lookup and prints the fixture's name for a failed row
// instead of the raw bytes of the struct.
void PrintTo(const Row &row, std::ostream *os) {
    *os << row.fixture;
}

// The files of src/ as the tree lists them.
Tree sourceFiles(const std::vector<std::string> &files) {
    Tree tree;
    for (const std::string &file : files) {
        const std::string data = readFile(kData / "src" / file);
        // Must have the same form as the values of actualTree, size, space, SHA-256, because the
        // two trees are compared for equality.
        tree[file] = std::to_string(data.size()) + " " + sha256Hex(data);
    }
    return tree;
}

// The files of a tree, without its folders.
Tree filesOf(Tree tree) {
    // Folder keys end in "/". Dropping them lets a row list files only, so docs/ need not be named
    // beside docs/report.txt.
    std::erase_if(tree, [](const auto &item) { return item.first.back() == '/'; });
    return tree;
}

class Passphrases : public ::testing::TestWithParam<Row> {};

const std::vector<std::string> kBoth{"memo.txt", "docs/report.txt"};
// The same bytes answer the UTF-8 and the CP932 fixtures, so the test itself does no conversion
// between the charsets.
const std::string kJapanese = "秘密の鍵";

TEST_P(Passphrases, GiveTheTreeOfTheRightOneAndNothingOfAWrongOne) {
    const Row &row = GetParam();
    Library library(row.family->file);
    const auto setPassphrase = library.get<ArchiverSetPassphraseFn>(row.family->passphrase);
    Answers answers{row.answers, {}, {}};
    // The library is handed a pointer to a local, so answers has to stay alive until the null
    // registration below.
    ASSERT_EQ(setPassphrase(answer, &answers), 1);
    ScratchDir scratch;
    const fs::path dest = scratch.path() / "out";
    // Made beforehand, so there is a folder to list even when the call writes nothing.
    fs::create_directory(dest);
    const fs::path archive = kData / row.fixture;
    const CallResult r = callExtract(library.get<ArchiverExtractFn>(row.family->extract),
                                     standardCommand(row.family->options, archive, dest));
    // Replaces the callback before the checks, while answers still exists.
    setPassphrase(nullptr, nullptr);

    EXPECT_EQ(r.code, row.code) << r.output;
    const Tree got = filesOf(actualTree(dest));
    // Equality works both ways: a missing file fails, and so does one left behind by a wrong
    // passphrase, as rows with an empty list expect no file at all.
    EXPECT_EQ(got, sourceFiles(row.files)) << describe(got);
    EXPECT_EQ(answers.retries.size(), row.questions);
    for (size_t i = 0; i < answers.retries.size(); ++i) {
        // Only the first question of a call has flag 0. With the answers "wrong" and "sesame" the
        // flags are 0, then 1.
        EXPECT_EQ(answers.retries[i], i == 0 ? 0 : 1) << "question " << i;
        EXPECT_EQ(answers.archives[i], archive.string());
    }
    if (row.reason)
        EXPECT_NE(r.output.find(row.reason), std::string::npos) << r.output;
    // No answer is ever echoed into the report.
    for (const std::string &given : row.answers)
        if (!given.empty())
            EXPECT_EQ(r.output.find(given), std::string::npos) << r.output;
}

// The question counts hold per archive, not per entry: zipcrypto.zip has two files, yet one right
// answer serves both and one empty answer ends the asking for both. In the mixed archives
// readme.txt comes out even when no passphrase is given, while the call still returns
// ARC_ERROR_ENCRYPTED.
INSTANTIATE_TEST_SUITE_P(
    Table, Passphrases,
    ::testing::Values(
        Row{"zipcrypto_right", &kZipFamily, "zipcrypto.zip", {"sesame"}, 0, kBoth, 1, nullptr},
        Row{"aes128_right", &kZipFamily, "aes128.zip", {"sesame"}, 0, kBoth, 1, nullptr},
        Row{"aes256_right", &kZipFamily, "aes256.zip", {"sesame"}, 0, kBoth, 1, nullptr},
        Row{"zipcrypto_second_answer",
            &kZipFamily,
            "zipcrypto.zip",
            {"wrong", "sesame"},
            0,
            kBoth,
            2,
            nullptr},
        Row{"aes256_three_wrong",
            &kZipFamily,
            "aes256.zip",
            {"wrong-1", "wrong-2", "wrong-3", "sesame"},
            ARC_ERROR_ENCRYPTED,
            {},
            3,
            "wrong passphrase"},
        Row{"zipcrypto_empty",
            &kZipFamily,
            "zipcrypto.zip",
            {""},
            ARC_ERROR_ENCRYPTED,
            {},
            1,
            "no passphrase given"},
        // guess734 passes traditional encryption's one-byte check on
        // memo.txt; its data then fails, as any wrong passphrase's.
        Row{"zipcrypto_check_byte_passes",
            &kZipFamily,
            "zipcrypto.zip",
            {"guess734"},
            ARC_ERROR_ENCRYPTED,
            {},
            2,
            "wrong passphrase"},
        Row{"mixed_right",
            &kZipFamily,
            "mixed.zip",
            {"sesame"},
            0,
            {"readme.txt", "memo.txt", "docs/report.txt"},
            1,
            nullptr},
        Row{"mixed_none",
            &kZipFamily,
            "mixed.zip",
            {},
            ARC_ERROR_ENCRYPTED,
            {"readme.txt"},
            1,
            "no passphrase given"},
        Row{"japanese_utf8", &kZipFamily, "japanese-utf8.zip", {kJapanese}, 0, {"memo.txt"}, 1, nullptr},
        Row{"japanese_cp932", &kZipFamily, "japanese-cp932.zip", {kJapanese}, 0, {"memo.txt"}, 1, nullptr},
        Row{"arj_right", &kArjFamily, "garbled.arj", {"sesame"}, 0, kBoth, 1, nullptr},
        Row{"arj_second_answer", &kArjFamily, "garbled.arj", {"nope", "sesame"}, 0, kBoth, 2, nullptr},
        Row{"arj_three_wrong",
            &kArjFamily,
            "garbled.arj",
            {"wrong-1", "wrong-2", "wrong-3"},
            ARC_ERROR_ENCRYPTED,
            {},
            3,
            "wrong passphrase"},
        Row{"arj_mixed_none",
            &kArjFamily,
            "garbled-mixed.arj",
            {""},
            ARC_ERROR_ENCRYPTED,
            {"readme.txt"},
            1,
            "no passphrase given"},
        Row{"arj_mixed_right",
            &kArjFamily,
            "garbled-mixed.arj",
            {"sesame"},
            0,
            {"readme.txt", "memo.txt"},
            1,
            nullptr},
        Row{"arj_japanese_cp932",
            &kArjFamily,
            "garbled-cp932.arj",
            {kJapanese},
            0,
            {"memo.txt"},
            1,
            nullptr}),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.extractName); });

// Without a registered callback nothing is asked and encrypted entries fail
// as they always did.
TEST(PassphrasesNotAsked, EncryptedEntriesFailWithTheirCode) {
    // Only the first element spells out std::pair; the list takes its type from there and the
    // second is converted to it.
    for (const auto &[family, fixture] :
         {std::pair{&kZipFamily, "zipcrypto.zip"}, {&kArjFamily, "garbled.arj"}}) {
        Library library(family->file);
        ScratchDir scratch;
        const fs::path dest = scratch.path() / "out";
        fs::create_directory(dest);
        const CallResult r = callExtract(library.get<ArchiverExtractFn>(family->extract),
                                         standardCommand(family->options, kData / fixture, dest));
        EXPECT_EQ(r.code, ARC_ERROR_ENCRYPTED) << fixture;
        // The code is the same as for a wrong or declined passphrase, so only this text tells the
        // cases apart.
        EXPECT_NE(r.output.find("no passphrase is asked"), std::string::npos) << r.output;
        // Stricter than the table's check, which ignores folders: here not even an empty docs/ may
        // be left.
        EXPECT_TRUE(actualTree(dest).empty()) << describe(actualTree(dest));
    }
}

} // namespace
