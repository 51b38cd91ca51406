/*
 * Drives ExtractSession as an archive reader would and compares what ends up on disk, byte for
 * byte and name for name, with what each table expects. Made-up items become Entry values. Each is
 * announced with beginEntry, gets its bytes through writeData only when the answer is WriteData,
 * and is closed with endEntry. With deferCommit the finished entries wait until commitPending
 * names them or discardPending drops them, and finish comes last in either mode. The Outcome
 * handed to the session gathers the code, the counts and the report that the tests read
 * afterwards. Nearly every case works in a fresh scratch folder, so no case sees another's files.
 */
#include "archivers/core/extract_session.h"
#include "archivers/include/archiver_api.h"
#include "scratch_dir.h"
#include "tests/support/fat_volume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace archcore;
namespace fs = std::filesystem;
using testutil::readFile;
using testutil::ScratchDir;
using testutil::writeFile;

namespace {

// One archive entry as a test describes it. The helpers below and some tables fill it by position,
// so the order of the first four fields matters; the last two then keep their defaults, meaning a
// good entry whose stored name equals its name.
struct Item {
    std::string name;
    EntryKind kind = EntryKind::File;
    std::string data;
    std::string linkTarget;
    // Only extract() passes this on to endEntry; feedWhole() closes each entry with 0 whatever
    // stands here.
    int32_t status = 0; // what the reader says at the end of the data
    std::string raw;    // the name as stored, when it is not name itself
};

Item file(std::string name, std::string data) {
    return {std::move(name), EntryKind::File, std::move(data), {}};
}
Item dir(std::string name) {
    return {std::move(name), EntryKind::Directory, {}, {}};
}
// Inside this unnamed namespace the name hides the symlink() of unistd.h. In the global namespace,
// a call with two string literals would match the system function exactly and make a real link
// instead of an item.
Item symlink(std::string name, std::string target) {
    return {std::move(name), EntryKind::Symlink, {}, std::move(target)};
}
Item hardlink(std::string name, std::string target) {
    return {std::move(name), EntryKind::Hardlink, {}, std::move(target)};
}

// Turns an item into what the session is told before any data. The size is taken from the data, so
// the stated and the delivered length agree here. Fields not set here, such as mode and
// dosAttributes, keep the defaults of Entry.
Entry entryOf(const Item &item) {
    Entry e;
    e.name = item.name;
    // An empty raw means that the stored name is the name itself, so an item cannot describe an
    // entry whose stored name is empty.
    e.rawName = item.raw.empty() ? item.name : item.raw;
    e.kind = item.kind;
    e.linkTarget = item.linkTarget;
    e.size = item.data.size();
    return e;
}

// Runs a whole session and returns the outcome's code. A caller that also wants counts or the
// report passes its own Outcome; otherwise a local one is used. It does not call commitPending, so
// it suits options that leave deferCommit off. If the destination cannot be opened, no entry is
// offered at all.
int32_t extract(const fs::path &dest, const std::vector<Item> &items, ExtractOptions options = {},
                Outcome *out = nullptr) {
    Outcome local;
    Outcome &outcome = out ? *out : local;
    ExtractSession session(outcome, options);
    if (!session.openDestination(dest.string()))
        return outcome.code();
    for (const Item &item : items) {
        Entry e = entryOf(item);
        e.mtime = Timestamp{1000000000, 0};
        // Any other answer ends the entry here: neither writeData nor endEntry is called for it.
        // Links and folders carry no data for the session to take.
        if (session.beginEntry(e) == ExtractSession::Begin::WriteData) {
            // Two chunks, as readers hand data over in pieces.
            const size_t half = item.data.size() / 2;
            // A file of one byte gives half = 0, so its first chunk is empty and the second holds
            // the byte. When a write fails, the && skips the rest and endEntry is not called for
            // that entry.
            if (session.writeData(item.data.data(), half) &&
                session.writeData(item.data.data() + half, item.data.size() - half))
                session.endEntry(item.status, item.status ? "CRC error" : "");
        }
        // A stopped session is offered no further entries, but finish below still runs. An entry
        // that merely fails does not end the loop, which is what lets the tables expect good files
        // after bad ones.
        if (session.stopped())
            break;
    }
    session.finish();
    return outcome.code();
}

// Hands the items to an open session, each file's data in one piece, and
// commits what waits.
void feedWhole(ExtractSession &session, const std::vector<Item> &items) {
    // Simpler than the loop in extract(): no time is set, the result of writeData is not looked
    // at, and a stopped session is not noticed. Tests that need a failing entry status therefore
    // go through extract().
    for (const Item &item : items) {
        const Entry e = entryOf(item);
        if (session.beginEntry(e) == ExtractSession::Begin::WriteData) {
            session.writeData(item.data.data(), item.data.size());
            session.endEntry(0);
        }
    }
    // Called in both modes, so the same helper serves sessions with and without deferCommit. With
    // it set, the files get their names only here.
    session.commitPending();
}

// A session on dest that is handed the items whole and finished; its code.
int32_t extractWhole(const fs::path &dest, const std::vector<Item> &items, const ExtractOptions &options,
                     Outcome &outcome) {
    // Declared after the caller's outcome exists and gone before the caller reads it, so the
    // report is looked at only once the session has ended.
    ExtractSession session(outcome, options);
    if (!session.openDestination(dest.string()))
        return outcome.code();
    feedWhole(session, items);
    session.finish();
    return outcome.code();
}

// Every file below root, as relative paths; links are listed with " -> target".
std::set<std::string> tree(const fs::path &root) {
    std::set<std::string> names;
    // The default iterator does not descend through links to folders, so a link shows up as one
    // name and nothing behind it is listed twice.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = it->path().lexically_relative(root).string();
        // The link test has to come first: is_directory() follows links, so a link to a folder
        // would otherwise be listed with a trailing slash and its target would never be compared.
        if (it->is_symlink())
            rel += " -> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            rel += "/";
        names.insert(rel);
    }
    return names;
}

// The expected code is 0, an ARC_ERROR value, or the number of entries refused as hostile: two
// entries aimed through the link "l" give 2. The tree is compared in every case, so an empty set
// means that the destination must stay empty.
struct HostileCase {
    const char *what;
    std::vector<Item> items;
    int32_t expected;
    std::set<std::string> expectedTree; // inside the destination
};

// Extracts into scratch/dest; nothing may appear in scratch besides dest and
// the sentinel.
TEST(ExtractSession, HostileNamesAndLinks) {
    // Dropping ".." does not take the part before it away: a/../../escape.txt becomes
    // a/escape.txt. Link targets are judged from the folder of the link: for a/b, ".." is the
    // destination itself and is kept, while "../.." lies one level above and is refused. A refused
    // link leaves its name free, so outlink/escape.txt then creates a real folder called outlink.
    const HostileCase cases[] = {
        // ".." parts are dropped: the entry is placed inside.
        {"dot-dot placed inside",
         {file("safe.txt", "safe\n"), file("../escape.txt", "x")},
         0,
         {"escape.txt", "safe.txt"}},
        {"dot-dot in the middle", {file("a/../../escape.txt", "x")}, 0, {"a/", "a/escape.txt"}},
        {"backslash dot-dot",
         {file("..\\escape.txt", "x"), file("a\\b.txt", "x")},
         0,
         {"a/", "a/b.txt", "escape.txt"}},
        {"only dot-dot has no usable name", {file("../..", "x")}, ARC_ERROR_DAMAGED, {}},
        {"absolute name made relative", {file("/tmp/abs.txt", "x")}, 0, {"tmp/", "tmp/abs.txt"}},
        {"drive prefix made relative",
         {file("C:/win/x.txt", "x"), file("D:y.txt", "y")},
         0,
         {"win/", "win/x.txt", "y.txt"}},
        {"doubled separators and dots", {file(".//a/./b.txt", "x")}, 0, {"a/", "a/b.txt"}},
        {"symlink to the parent refused",
         {symlink("outlink", ".."), file("outlink/escape.txt", "x")},
         1,
         {"outlink/", "outlink/escape.txt"}},
        {"absolute symlink refused", {symlink("abs", "/etc/passwd")}, 1, {}},
        {"symlink that climbs after descending", {dir("a"), symlink("a/l", "b/../../..")}, 1, {"a/"}},
        // ".." after a named part is refused even where the count stays
        // inside: b may itself be a link that leads elsewhere.
        {"symlink with .. after a named part",
         {dir("a"), dir("a/b"), symlink("a/l", "b/../x")},
         1,
         {"a/", "a/b/"}},
        {"symlink up to the destination kept", {dir("a"), symlink("a/b", "..")}, 0, {"a/", "a/b -> .."}},
        {"symlink above the destination refused", {dir("a"), symlink("a/b", "../..")}, 1, {"a/"}},
        {"symlink inside kept",
         {file("d/t.txt", "t"), symlink("d/l", "t.txt"), symlink("up", "d/t.txt")},
         0,
         {"d/", "d/t.txt", "d/l -> t.txt", "up -> d/t.txt"}},
        {"symlink one level up inside kept",
         {dir("d"), file("t.txt", "t"), symlink("d/l", "../t.txt")},
         0,
         {"d/", "t.txt", "d/l -> ../t.txt"}},
        {"nothing written through a link",
         {dir("real"), symlink("l", "real"), file("l/x.txt", "x"), dir("l/sub")},
         2,
         {"real/", "l -> real"}},
        {"hard link out refused", {hardlink("h", "../outside.txt"), file("h", "new")}, 1, {"h"}},
        {"hard link to an unknown entry refused", {hardlink("h", "nothere.txt")}, 1, {}},
        {"hard link inside kept", {file("a.txt", "aaa"), hardlink("b.txt", "a.txt")}, 0, {"a.txt", "b.txt"}},
        {"devices refused", {{"dev", EntryKind::Other, {}, {}}}, 1, {}},
        {"nameless file fails, the destination folder entry is ignored",
         {dir("./"), file("/", "x")},
         ARC_ERROR_DAMAGED,
         {}},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        // Not created here: the session has to make it, and tree(dest) would throw if it had not.
        const fs::path dest = scratch.path() / "dest";
        // Lies directly beside dest, so "../outside.txt" seen from the destination names exactly
        // this file.
        writeFile(scratch.path() / "outside.txt", "keep");
        EXPECT_EQ(extract(dest, c.items), c.expected);
        EXPECT_EQ(tree(dest), c.expectedTree);
        // The 2 stands for dest itself and outside.txt; everything else must be an expected name,
        // seen again below dest. In the first case that makes 2 + 2 = 4, and a stray escape.txt in
        // scratch would make it 5.
        EXPECT_EQ(tree(scratch.path()).size(), 2 + c.expectedTree.size()) << "written beside the destination";
        EXPECT_EQ(readFile(scratch.path() / "outside.txt"), "keep");
        // A hard link to the sentinel would leave its content as it was, so the check above could
        // not notice it. The count would rise to 2.
        EXPECT_EQ(fs::hard_link_count(scratch.path() / "outside.txt"), 1u);
        // A file of that name may exist on the machine for other reasons, so it counts as an
        // escape only when it holds the "x" of the test entry.
        EXPECT_FALSE(fs::exists("/tmp/abs.txt") && readFile("/tmp/abs.txt") == "x");
    }
}

// Each component adds the two bytes "d/". With "x.txt", 1500 components make 3005 bytes, which
// still fits into one Linux path together with the scratch folder, so the test can read the file
// back by its full path. 32000 components make 64005 bytes, far beyond what a single system call
// takes.
std::string deepName(size_t components, const std::string &leaf) {
    std::string name;
    for (size_t i = 0; i < components; ++i)
        name += "d/";
    return name + leaf;
}

// Unlike in HostileCase, an empty expectedTree means that the tree is not compared. Leaving before
// empty means that the destination starts out empty. Whatever options say about deferCommit is
// overwritten, since the test runs each case both ways.
struct SafetyCase {
    const char *what;
    std::function<void(const fs::path &dest)> before; // what the destination holds before the call
    std::vector<Item> items;
    int32_t expected;
    std::set<std::string> expectedTree; // below dest, when checked
    ExtractOptions options = {};
};

// Faults of writing that lose or misplace content, each in one call; the
// outside folder (dest/../other) must stay as it was.
TEST(ExtractSession, SafetyCases) {
    // Who made a link decides the code: one the user placed on the way gives
    // ARC_ERROR_FILE_EXISTS, one the archive made counts as a hostile refusal and gives 1. The
    // name with a NUL is built with its length of 19, because the bare literal would end at "sub".
    // In the case without folders, b/r.txt is another stored name for r.txt and fails, after which
    // the second a/r.txt has the first one's stored name and replaces it.
    const SafetyCase cases[] = {
        {"a name of 32000 folders fails alone",
         {},
         {file(deepName(32000, "x.txt"), "x"), file("ok.txt", "ok")},
         ARC_ERROR_INTERNAL,
         {"ok.txt"}},
        {"a deep name within the limit is written", {}, {file(deepName(1500, "x.txt"), "x")}, 0, {}},
        {"a NUL in a name is damaged, never cut short",
         {},
         {file(std::string("sub\0/../../v/pn.txt", 19), "x"), file("ok.txt", "ok")},
         ARC_ERROR_DAMAGED,
         {"ok.txt"}},
        {"a link the user made on the way fails the entry",
         [](const fs::path &dest) {
             // The target of this link counts from dest/E, so it takes two steps up to reach the
             // folder other beside dest. Following it would put x.txt there, where the emptiness
             // check finds it.
             fs::create_directories(dest / "E");
             fs::create_symlink("../../other", dest / "E/sub");
         },
         {file("E/sub/x.txt", "x"), file("E/y.txt", "y")},
         ARC_ERROR_FILE_EXISTS,
         {"E/", "E/sub -> ../../other", "E/y.txt"}},
        {"a link the user made in place of a folder entry fails it",
         [](const fs::path &dest) { fs::create_symlink("../other", dest / "sub"); },
         {dir("sub")},
         ARC_ERROR_FILE_EXISTS,
         {"sub -> ../other"}},
        {"a link the archive made stays a hostile refusal",
         {},
         {dir("real"), symlink("sub", "real"), file("sub/x.txt", "x")},
         1,
         {"real/", "sub -> real"}},
        {"a later entry of one name replaces this call's file",
         {},
         {file("a.txt", "first"), file("d/b.txt", "1"), file("a.txt", "second, longer"),
          file("d/b.txt", "2")},
         0,
         {"a.txt", "d/", "d/b.txt"}},
        {"a repeated name never replaces a file from before the call",
         [](const fs::path &dest) { testutil::writeFile(dest / "a.txt", "before"); },
         {file("a.txt", "first"), file("a.txt", "second")},
         ARC_ERROR_FILE_EXISTS,
         {"a.txt"}},
        {"a repeated name after an identical file from before keeps it",
         [](const fs::path &dest) { testutil::writeFile(dest / "a.txt", "same"); },
         {file("a.txt", "same"), file("a.txt", "other")},
         ARC_ERROR_FILE_EXISTS,
         {"a.txt"}},
        {"without folders, one file name from two folders is a conflict, not an update",
         {},
         {file("a/r.txt", "from a"), file("b/r.txt", "from b"), file("a/r.txt", "a again")},
         ARC_ERROR_FILE_EXISTS,
         {"r.txt"},
         ExtractOptions{false, true, false}},
        {"a file replaces this call's own link of that name",
         {},
         {file("t.txt", "t"), symlink("l", "t.txt"), file("l", "file now")},
         0,
         {"l", "t.txt"}},
    };
    for (const SafetyCase &c : cases) {
        // Code and tree must not depend on when files get their names. In the deferred run a
        // repeated name meets an earlier file that may still be waiting without one, yet has to
        // replace it or yield to it just the same.
        for (bool defer : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (defer ? " (deferred commit)" : ""));
            ScratchDir scratch;
            const fs::path dest = scratch.path() / "dest";
            // Made before the case's own setup runs, because that setup puts files and links into
            // it.
            fs::create_directories(dest);
            fs::create_directories(scratch.path() / "other");
            if (c.before)
                c.before(dest);
            ExtractOptions options = c.options;
            options.deferCommit = defer;
            Outcome outcome;
            EXPECT_EQ(extractWhole(dest, c.items, options, outcome), c.expected) << outcome.report();
            if (!c.expectedTree.empty())
                EXPECT_EQ(tree(dest), c.expectedTree);
            EXPECT_TRUE(fs::is_empty(scratch.path() / "other")) << "written through a link";
            // The whole scratch folder is searched, not just dest, so a temporary name left beside
            // the destination is found as well. The names are relative, so the path of the scratch
            // folder itself cannot match.
            for (const std::string &name : tree(scratch.path()))
                EXPECT_EQ(name.find(".pmx"), std::string::npos) << "temporary left: " << name;
            // The extra content checks are picked by words in the case's description. Rewording a
            // description silently switches its check off.
            if (std::string(c.what).find("replaces this call's file") != std::string::npos) {
                EXPECT_EQ(readFile(dest / "a.txt"), "second, longer");
                EXPECT_EQ(readFile(dest / "d/b.txt"), "2");
            }
            if (std::string(c.what).find("without folders") != std::string::npos)
                EXPECT_EQ(readFile(dest / "r.txt"), "a again");
            if (std::string(c.what).find("from before") != std::string::npos)
                EXPECT_NE(readFile(dest / "a.txt"), "second");
            // This case leaves expectedTree empty, so reading the file back is what shows that all
            // 1500 folders were made.
            if (std::string(c.what).find("deep name within") != std::string::npos)
                EXPECT_EQ(readFile(dest / deepName(1500, "x.txt")), "x");
        }
    }
}

// The destination path follows a symbolic link only when the link belongs to
// this user or to the owner of the folder that holds it.
TEST(ExtractSession, DestinationThroughALinkOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    ScratchDir scratch;
    fs::create_directories(scratch.path() / "real");
    fs::create_symlink("real", scratch.path() / "mine");
    fs::create_symlink("real", scratch.path() / "theirs");
    // lchown changes the link itself; chown would follow it and give away the folder "real"
    // instead.
    ASSERT_EQ(::lchown((scratch.path() / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(extract(scratch.path() / "mine/new", {file("a.txt", "a")}), 0);
    EXPECT_EQ(readFile(scratch.path() / "real/new/a.txt"), "a");
    // Here the foreign link is the destination itself; in the next call it is only a step on the
    // way to a new folder. Both must be refused, and the two checks that follow show that nothing
    // reached the folder behind it.
    EXPECT_EQ(extract(scratch.path() / "theirs", {file("b.txt", "b")}), ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(extract(scratch.path() / "theirs/new2", {file("b.txt", "b")}), ARC_ERROR_FILE_EXISTS);
    EXPECT_FALSE(fs::exists(scratch.path() / "real/b.txt"));
    EXPECT_FALSE(fs::exists(scratch.path() / "real/new2"));
    // A link owned by the owner of its folder is followed (system links such as /lib).
    ASSERT_EQ(::chown(scratch.path().c_str(), 65534, 65534), 0);
    // The same link that was refused above is now followed, since only the owner of the folder
    // holding it has changed.
    EXPECT_EQ(extract(scratch.path() / "theirs", {file("c.txt", "c")}), 0);
    ASSERT_EQ(::chown(scratch.path().c_str(), 0, 0), 0);
}

// While an entry is being written it has no name in its folder, so that a
// killed run leaves nothing that looks like a file (where the file system
// offers unnamed files).
TEST(ExtractSession, AFileHasNoNameUntilItIsComplete) {
    ScratchDir scratch;
    // The probe asks the file system the test will really write to. Where O_TMPFILE fails there,
    // an unfinished file needs some name, and the emptiness check below could not hold.
    const int probe = ::open(scratch.path().c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
    Outcome outcome;
    ExtractSession session(outcome);
    ASSERT_TRUE(session.openDestination(scratch.path().string()));
    Entry e;
    e.name = "big.bin";
    ASSERT_EQ(session.beginEntry(e), ExtractSession::Begin::WriteData);
    const std::string chunk(256 * 1024, 'x');
    ASSERT_TRUE(session.writeData(chunk.data(), chunk.size()));
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "a name appeared before the entry was complete";
    // Without deferCommit this call gives the file its name, so the emptiness check has to stand
    // between the last writeData and this line.
    session.endEntry(0);
    EXPECT_EQ(tree(scratch.path()), (std::set<std::string>{"big.bin"}));
    EXPECT_EQ(fs::file_size(scratch.path() / "big.bin"), chunk.size());
    session.finish();
}

TEST(ExtractSession, HardLinkSharesContent) {
    ScratchDir scratch;
    ASSERT_EQ(extract(scratch.path(), {file("a.txt", "aaa"), hardlink("b.txt", "a.txt")}), 0);
    // Two names for one file give a count of 2; a copy with equal content would leave it at 1.
    EXPECT_EQ(fs::hard_link_count(scratch.path() / "b.txt"), 2u);
}

// One file or folder already at f.txt, met by an entry of that name holding "same". The mark
// "<dir>" is used in both existing and after, since a folder has no content to compare.
struct ExistingCase {
    const char *what;
    std::string existing; // content on disk before; "<dir>" for a folder
    bool overwrite;
    int32_t expected;
    std::string after; // content afterwards
};

TEST(ExtractSession, ExistingFiles) {
    // "emas" has the same four bytes as "same" in another order, so a comparison of sizes alone
    // would take it for identical. The overwrite option replaces files only: a folder stays and
    // the entry fails with or without it.
    const ExistingCase cases[] = {
        {"identical file already there", "same", false, 0, "same"},
        {"different file kept", "other content", false, ARC_ERROR_FILE_EXISTS, "other content"},
        {"different file of the same size kept", "emas", false, ARC_ERROR_FILE_EXISTS, "emas"},
        {"overwrite replaces", "other content", true, 0, "same"},
        {"folder in the way", "<dir>", false, ARC_ERROR_FILE_EXISTS, "<dir>"},
        {"folder in the way with overwrite", "<dir>", true, ARC_ERROR_FILE_EXISTS, "<dir>"},
    };
    for (const ExistingCase &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        const fs::path target = scratch.path() / "f.txt";
        if (c.existing == "<dir>")
            fs::create_directory(target);
        else
            writeFile(target, c.existing);
        ExtractOptions options;
        options.overwrite = c.overwrite;
        // The other entries are still extracted.
        EXPECT_EQ(extract(scratch.path(), {file("f.txt", "same"), file("g.txt", "g")}, options), c.expected);
        if (c.after == "<dir>")
            EXPECT_TRUE(fs::is_directory(target));
        else
            EXPECT_EQ(readFile(target), c.after);
        // g.txt comes after the conflict, so its presence shows that the conflict failed one entry
        // and did not stop the session.
        EXPECT_EQ(readFile(scratch.path() / "g.txt"), "g");
        EXPECT_EQ(tree(scratch.path()).size(), 2u) << "temporary file left";
    }
}

// A rerun finds every entry on disk as itself: nothing is skipped, so nothing
// would be lost without the archive.
TEST(ExtractSession, RerunFindsEverythingThere) {
    ScratchDir scratch;
    const std::vector<Item> items = {dir("d"), file("d/a.txt", "a"), symlink("l", "d/a.txt"),
                                     hardlink("d/b.txt", "d/a.txt"), file("e.txt", "")};
    ASSERT_EQ(extract(scratch.path(), items), 0);
    Outcome outcome;
    EXPECT_EQ(extract(scratch.path(), items, {}, &outcome), 0);
    // The four are d/a.txt, the link l, the hard link d/b.txt and the empty e.txt.
    EXPECT_EQ(outcome.alreadyThereCount(), 4u); // the folder is not counted
    EXPECT_EQ(outcome.skippedCount(), 0u);
    EXPECT_NE(outcome.report().find("0 skipped, 4 already there"), std::string::npos) << outcome.report();
}

TEST(ExtractSession, FailedEntryLeavesNoFile) {
    ScratchDir scratch;
    // All of its data is accepted before endEntry reports the damage, so the session already holds
    // the complete content and must still leave no file behind.
    Item bad = file("bad.txt", "damaged data");
    bad.status = ARC_ERROR_DAMAGED;
    Outcome outcome;
    EXPECT_EQ(extract(scratch.path(), {bad, file("good.txt", "good")}, {}, &outcome), ARC_ERROR_DAMAGED);
    EXPECT_EQ(tree(scratch.path()), (std::set<std::string>{"good.txt"}));
    EXPECT_NE(outcome.report().find("bad.txt: CRC error"), std::string::npos);
}

TEST(ExtractSession, DeferredCommitWaitsForTheStream) {
    // Both rounds hand over the same entries, and only the call at the end of the stream differs:
    // commitPending when it proved good, discardPending when it did not.
    for (bool good : {true, false}) {
        ScratchDir scratch;
        Outcome outcome;
        ExtractOptions options;
        options.deferCommit = true;
        ExtractSession session(outcome, options);
        ASSERT_TRUE(session.openDestination(scratch.path().string()));
        for (const char *name : {"a.txt", "d/b.txt"}) {
            Entry e;
            e.name = name;
            ASSERT_EQ(session.beginEntry(e), ExtractSession::Begin::WriteData);
            session.writeData("xyz", 3);
            session.endEntry(0);
        }
        Entry link;
        link.name = "h.txt";
        link.kind = EntryKind::Hardlink;
        link.linkTarget = "a.txt";
        // The target a.txt has no name on disk yet, so this link can only be made when the waiting
        // files are committed. It is still among the finished entries counted below.
        session.beginEntry(link);
        // A symbolic link is made at once (it holds no data the stream checks).
        Entry symbolic;
        symbolic.name = "s.txt";
        symbolic.kind = EntryKind::Symlink;
        symbolic.linkTarget = "a.txt";
        session.beginEntry(symbolic);
        EXPECT_FALSE(fs::exists(scratch.path() / "a.txt")) << "named before the stream was verified";
        if (good)
            session.commitPending();
        else
            session.discardPending(ARC_ERROR_DAMAGED, "CRC error in the gzip trailer");
        session.finish();
        // The summary counts what is on disk.
        if (good) {
            EXPECT_EQ(outcome.code(), 0);
            EXPECT_EQ(tree(scratch.path()),
                      (std::set<std::string>{"a.txt", "d/", "d/b.txt", "h.txt", "s.txt -> a.txt"}));
            // The four extracted are a.txt, d/b.txt, h.txt and s.txt; the folder d was made along
            // the way and is not counted.
            EXPECT_EQ(outcome.report(), "done: 4 extracted, 0 skipped\n");
        } else {
            EXPECT_EQ(outcome.code(), ARC_ERROR_DAMAGED);
            // Discarding also takes back s.txt, although it was already on disk, which is why the
            // report speaks of 4 entries not kept. The folder d stays.
            EXPECT_EQ(tree(scratch.path()), (std::set<std::string>{"d/"}));
            EXPECT_EQ(outcome.report(),
                      "failed (32787, damaged data): 0 extracted, 0 skipped\n"
                      "error: CRC error in the gzip trailer (4 finished entries not kept)\n");
        }
    }
}

TEST(ExtractSession, ModesAndTimes) {
    ScratchDir scratch;
    Outcome outcome;
    ExtractSession session(outcome);
    ASSERT_TRUE(session.openDestination((scratch.path() / "new/deeper").string()));
    Entry e;
    e.name = "suid";
    // The setuid bit on top of 0755. The stat further down wants the special bits gone (07000) but
    // the owner's execute bit kept (0100).
    e.mode = 04755;
    e.mtime = Timestamp{946684800, 500};
    ASSERT_EQ(session.beginEntry(e), ExtractSession::Begin::WriteData);
    // Ending an entry without any writeData is allowed and gives an empty file.
    session.endEntry(0);
    Entry ro;
    ro.name = "ro.txt";
    ro.dosAttributes = kDosReadOnly;
    ASSERT_EQ(session.beginEntry(ro), ExtractSession::Begin::WriteData);
    session.endEntry(0);
    Entry d;
    d.name = "folder";
    d.kind = EntryKind::Directory;
    // Writing folder/x afterwards changes the folder's own modification time, so this value
    // survives only if it is set after the contents. The stat calls therefore come after finish.
    d.mtime = Timestamp{946684800, 0};
    session.beginEntry(d);
    Entry inner;
    inner.name = "folder/x";
    ASSERT_EQ(session.beginEntry(inner), ExtractSession::Begin::WriteData);
    session.endEntry(0);
    session.finish();
    EXPECT_EQ(outcome.code(), 0);
    struct stat st;
    ASSERT_EQ(::stat((scratch.path() / "new/deeper/suid").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07000, 0u);
    EXPECT_EQ(st.st_mode & 0100, 0100u);
    EXPECT_EQ(st.st_mtim.tv_sec, 946684800);
    ASSERT_EQ(::stat((scratch.path() / "new/deeper/ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_EQ(::stat((scratch.path() / "new/deeper/folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 946684800) << "folder time restored after its contents";
}

TEST(ExtractSession, LargeDataInManyChunks) {
    ScratchDir scratch;
    std::string data(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, and 10000 is not a multiple of 251 (the remainder is
    // 211). Neighbouring chunks therefore start at different points of the pattern, and a chunk
    // lost, doubled or swapped with its neighbour changes the content.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 % 251);
    Outcome outcome;
    ExtractSession session(outcome);
    ASSERT_TRUE(session.openDestination(scratch.path().string()));
    Entry e;
    e.name = "big.bin";
    ASSERT_EQ(session.beginEntry(e), ExtractSession::Begin::WriteData);
    // 3145745 bytes make 314 full chunks and a last one of 5745, which the min cuts to size so
    // that the read stays inside data.
    for (size_t pos = 0; pos < data.size(); pos += 10000)
        ASSERT_TRUE(session.writeData(data.data() + pos, std::min<size_t>(10000, data.size() - pos)));
    session.endEntry(0);
    Entry sparse;
    sparse.name = "sparse.bin";
    ASSERT_EQ(session.beginEntry(sparse), ExtractSession::Begin::WriteData);
    session.writeData("ab", 2);
    session.writeZeros(5000);
    session.writeData("cd", 2);
    // Zeros at the very end are a case of their own: moving the write position past the end does
    // not lengthen a file. The result has to be 2 + 5000 + 2 + 10 = 5014 bytes, not 5004.
    session.writeZeros(10);
    session.endEntry(0);
    session.finish();
    EXPECT_EQ(readFile(scratch.path() / "big.bin"), data);
    EXPECT_EQ(readFile(scratch.path() / "sparse.bin"),
              "ab" + std::string(5000, '\0') + "cd" + std::string(10, '\0'));
}

TEST(ExtractSession, SafeRelativePaths) {
    // A null second value means that no usable name is left and the path is refused. Only the
    // exact parts "." and ".." are dropped, so "..." and "..a" stay ordinary names, and "a/.."
    // gives "a", not an empty path.
    const std::pair<const char *, const char *> cases[] = {
        {"a/b", "a/b"},      {"/a", "a"},        {"//srv/share/a", "srv/share/a"},
        {"C:/a", "a"},       {"C:a", "a"},       {"\\a", "a"},
        {"./a/./b/", "a/b"}, {"a/..", "a"},      {"..", nullptr},
        {"a/../b", "a/b"},   {"", nullptr},      {"/", nullptr},
        {"...", "..."},      {"..a", "..a"},     {"../shared/lib.c", "shared/lib.c"},
        {"..\\..\\x", "x"},  {"/../etc", "etc"},
    };
    for (auto [name, expected] : cases) {
        SCOPED_TRACE(name);
        auto safe = safeRelativePath(name);
        // value_or turns an unexpected refusal into a readable mismatch instead of an access to an
        // empty optional.
        if (expected)
            EXPECT_EQ(safe.value_or("<refused>"), expected);
        else
            EXPECT_FALSE(safe);
    }
}

} // namespace

namespace {

// ガイド.txt as Windows stores it (composed) and as a Mac does (decomposed):
// both decode to the composed name.
const std::string kComposed = "\xe3\x82\xac\xe3\x82\xa4\xe3\x83\x89.txt";
// Takes 19 bytes where the composed form takes 13, so the two are different stored names even
// though both items carry the same decoded name.
const std::string kDecomposed = "\xe3\x82\xab\xe3\x82\x99\xe3\x82\xa4\xe3\x83\x88\xe3\x82\x99.txt";

// Builds a file whose place on disk comes from name, while raw is the identity by which the
// session tells a repeated entry from a different one.
Item stored(std::string name, std::string raw, std::string data) {
    Item item = file(std::move(name), std::move(data));
    item.raw = std::move(raw);
    return item;
}

struct MeetingCase {
    const char *what;
    std::vector<Item> items;
    bool overwrite;
    int32_t expected;
    std::string path, content; // what stays at the path
};

// Different stored names that meet at one path: the first stays and the second
// fails the call, unless it holds the same content. The same stored name
// again replaces what this call wrote for it.
TEST(ExtractSession, DifferentStoredNamesMeetingAtOnePath) {
    Item link1 = symlink("l", "a.txt");
    // "./l" and "l" lead to the same path but differ as stored names, so the second link has to
    // count as a conflict and not as an update.
    link1.raw = "./l";
    // In the case with three items "1" is written, "2" arrives under another stored name and
    // fails, and "3" has the stored name of the first and replaces it. The file ends as "3" while
    // the code still reports the conflict. For the links, reading l gives the content of a.txt,
    // which shows where the surviving link points.
    const MeetingCase cases[] = {
        {"composed, then decomposed",
         {stored(kComposed, kComposed, "windows"), stored(kComposed, kDecomposed, "mac")},
         false,
         ARC_ERROR_FILE_EXISTS,
         kComposed,
         "windows"},
        {"even with overwrite",
         {stored(kComposed, kDecomposed, "mac"), stored(kComposed, kComposed, "windows")},
         true,
         ARC_ERROR_FILE_EXISTS,
         kComposed,
         "mac"},
        {"a decomposed Latin name meets the composed one",
         {stored("Caf\xc3\xa9.txt", "Cafe\xcc\x81.txt", "mac"),
          stored("Caf\xc3\xa9.txt", "Caf\xc3\xa9.txt", "windows")},
         false,
         ARC_ERROR_FILE_EXISTS,
         "Caf\xc3\xa9.txt",
         "mac"},
        {"the same content is there as itself",
         {stored(kComposed, kComposed, "same"), stored(kComposed, kDecomposed, "same")},
         false,
         0,
         kComposed,
         "same"},
        {"a dropped .. meets a name of the archive",
         {file("../shared/lib.c", "outer"), file("shared/lib.c", "inner")},
         false,
         ARC_ERROR_FILE_EXISTS,
         "shared/lib.c",
         "outer"},
        {"the same stored name replaces, another one does not",
         {stored(kComposed, kComposed, "1"), stored(kComposed, kDecomposed, "2"),
          stored(kComposed, kComposed, "3")},
         false,
         ARC_ERROR_FILE_EXISTS,
         kComposed,
         "3"},
        {"links meet like files",
         {file("a.txt", "a"), file("b.txt", "b"), link1, symlink("l", "b.txt")},
         false,
         ARC_ERROR_FILE_EXISTS,
         "l",
         "a"},
    };
    for (const bool defer : {false, true}) {
        for (const MeetingCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (defer ? ", deferred" : ""));
            ScratchDir scratch;
            ExtractOptions options;
            options.overwrite = c.overwrite;
            options.deferCommit = defer;
            Outcome outcome;
            EXPECT_EQ(extractWhole(scratch.path(), c.items, options, outcome), c.expected)
                << outcome.report();
            EXPECT_EQ(readFile(scratch.path() / c.path), c.content);
            // An entry that loses at a shared path counts as failed, not as skipped, and one with
            // equal content is not skipped either.
            EXPECT_EQ(outcome.skippedCount(), 0u);
            size_t files = 0;
            for (const auto &entry : fs::recursive_directory_iterator(scratch.path()))
                files += !entry.is_directory();
            // Only the case with links has four items, and it leaves a.txt, b.txt and l; in every
            // other case all items share one path. A new case with four items would have to fit
            // this rule.
            EXPECT_EQ(files, c.items.size() == 4 ? 3u : 1u) << "temporary file left";
        }
    }
}

// On a volume that folds letter case, names that differ only in case meet in
// one file: the first stays, with the overwrite switch too; the same stored
// name again still replaces what this call wrote.
TEST(ExtractSession, NamesOfOtherCaseMeetOnAFatVolume) {
    // One volume serves all the cases and has to outlive them, so it is set up once, ahead of the
    // loop.
    const testutil::FatVolume volume;
    if (!volume.ready())
        GTEST_SKIP() << "no FAT volume: " << volume.why();
    const MeetingCase cases[] = {
        {"other case",
         {file("README.TXT", "upper"), file("readme.txt", "lower")},
         false,
         ARC_ERROR_FILE_EXISTS,
         "README.TXT",
         "upper"},
        {"other case with overwrite",
         {file("README.TXT", "upper"), file("readme.txt", "lower")},
         true,
         ARC_ERROR_FILE_EXISTS,
         "README.TXT",
         "upper"},
        {"other case, the same content",
         {file("README.TXT", "same"), file("Readme.Txt", "same")},
         true,
         0,
         "README.TXT",
         "same"},
        {"the same name again",
         {file("NOTES.TXT", "first"), file("NOTES.TXT", "second")},
         false,
         0,
         "NOTES.TXT",
         "second"},
    };
    int n = 0;
    for (const MeetingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the volume, so each gets a numbered folder of its own; otherwise the
        // README.TXT of one case would be in the way of the next.
        const fs::path dest = fs::path(volume.path()) / std::to_string(n++);
        ExtractOptions options;
        options.overwrite = c.overwrite;
        Outcome outcome;
        EXPECT_EQ(extractWhole(dest, c.items, options, outcome), c.expected) << outcome.report();
        EXPECT_EQ(readFile(dest / c.path), c.content);
        std::vector<std::string> names;
        // On this volume README.TXT opens under any spelling, so reading the file cannot tell
        // which name was kept. The folder listing shows the spelling actually stored.
        for (const auto &entry : fs::directory_iterator(dest))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.path})
            << "temporary file left, or the name's case changed";
    }
}

} // namespace
