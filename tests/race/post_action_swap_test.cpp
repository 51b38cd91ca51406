// The folder of the post action's copy swapped for a symbolic link by another
// user between the extraction and the copy: the run is frozen when the real
// library returns, the other user moves the target folder away and links a
// third user's private folder in its place. The copy (and so the move) must
// refuse the link as the libraries refuse it for a destination: nothing
// reaches the private folder and the archive stays where it is.
#include "engine/app_settings.h"
#include "engine/archive_extract.h"
#include "engine/archiver_qlibrary.h"
#include "engine/dll_check.h"
#include "engine/sys_dir.h"
#include "tests/race/other_users.h"
#include "tests/support/recording_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace pelimoor::testing {
namespace {

namespace fs = std::filesystem;
using namespace racetest;

struct SwapCase {
    const char *name;
    int16_t postAction;
    mode_t sharedMode;          // 01777 sticky, 0777 open to all
    bool attackerMadeTheFolder; // in a sticky folder only its owner may move it
};

void PrintTo(const SwapCase &c, std::ostream *os) {
    *os << c.name;
}

const SwapCase kCases[] = {
    {"CopyInStickyFolder", PostCopy, 01777, true},
    {"MoveInStickyFolder", PostMove, 01777, true},
    {"CopyInOpenFolder", PostCopy, 0777, false},
    {"MoveInOpenFolder", PostMove, 0777, false},
};

class PostActionSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(PostActionSwap, TheCopyRefusesTheLinkAndTheArchiveStays) {
    const SwapCase &c = GetParam();
    if (const std::string why = whyNoOtherUsers(); !why.empty())
        GTEST_SKIP() << why;
    QLibraryArchivers real{SysDir_Get()};
    resetAppSettings();
    Dll_Check(real);
    ExtractSettings &s = appSettings().extract;
    if (!s.lzh.available)
        GTEST_SKIP() << "the LZH library is not built";
    s.upperCaseFolders = false;
    s.postAction = c.postAction;

    const MadeUsers users = madeUsers();
    // The shared folder belongs to root, like /tmp.
    AttackFolders folders(users, 0, c.sharedMode);
    const fs::path archive = folders.root / "big.lzh";
    fs::copy_file(fs::path(PELIMOOR_TESTDATA) / "race" / "big.lzh", archive);
    const fs::path target = folders.shared / "big";
    if (c.attackerMadeTheFolder)
        ASSERT_TRUE(asUser(users.attacker, [&] { return ::mkdir(target.c_str(), 0777) == 0; }));

    RecordingLog log;
    RecordingMessageBox box;
    bool swapped = false;
    ExtractHost host{log, box, real};
    host.runLibraryCall = [&](const LibraryCall &call) {
        const std::optional<int32_t> code = call();
        swapped = swapForLink(users.attacker, target, folders.secret);
        return code;
    };
    const QString outDir = QString::fromStdString(folders.shared.string()) + u'/';
    const int16_t result = Archive_Extract(QString::fromStdString(archive.string()), outDir, 0, host).code;
    ASSERT_TRUE(swapped);

    EXPECT_TRUE(folders.secretNames().empty()) << log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(fs::is_regular_file(archive)) << "the archive was moved through the link";
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("　コピーできませんでした")))
        << log.lines.join(u'\n').toStdString();
    // What was extracted stays in the folder the library wrote to.
    EXPECT_TRUE(fs::is_regular_file(fs::path(target.string() + ".moved") / "part0.bin"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PostActionSwap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SwapCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pelimoor::testing
