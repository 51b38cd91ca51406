// One archive through Archive_Extract over the scripted libraries: a table of
// cases, each with the log lines, the library calls with their command lines,
// the output tree afterwards and what became of the archive.
#include "engine/archive_extract.h"
#include "engine_fixture.h"
#include "tests/archivers_core/small_tmpfs.h"

#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimoor::testing {
namespace {

using Setup = std::function<void(ExtractSettings &, ScriptedArchivers &, const QString &outDir)>;

// One row of the table. Rows are filled by position, so the order of the fields is part of every
// row. The last two have defaults and are mostly left out; a row that expects the archive to be
// gone has to write the messages as {} first to reach the final flag.
struct ExtractCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only, as GoogleTest demands.
    const char *name;
    QString file; // archive file name, made in in/
    // Chooses the target folder: 0 takes the name without its extension, 1 the output folder
    // itself, 2 the name with its digits cut (abc123 gives abc, but 123abc stays whole), 3 the
    // full file name. Other values, such as 7 and -1, act as 0.
    int16_t mode;
    // Puts the made folder's name in upper case. Only ASCII letters change: full-width ones in a
    // Japanese name stay as they are. A copied archive keeps the case of its own name.
    bool upper;
    // Runs after the archive is made and before the extraction. The folder it gets ends in "/", so
    // a setup can append a name directly. It is called without a check for emptiness, so a row
    // with nothing to prepare passes none.
    Setup setup;
    // 0 is success, also with skipped files or a refused delete; 1 is a failure of this archive;
    // -1 is expected for the library codes 32773 (disk full) and 32774 (target not writable)
    // alone.
    int16_t result;
    QStringList lines; // %A: the archive path, %O: the output folder with its "/"
    // An archive whose library is busy shows no extraction call here, although its "extracting"
    // line is already in the log.
    QStringList calls; // check and extraction calls in order
    // Folders end in "/", files do not. A folder made for a failed archive is expected to be gone
    // again unless something is in it.
    QStringList tree;  // out/ afterwards
    // Texts shown in the message box; in this table only a busy library causes one.
    QStringList messages = {};
    bool archiveRemains = true;
};

// Log lines are compared whole, so the full-width space at the start belongs to the text. A row
// with result 0 ends in this line, the others in kFail.
const QString kOk = QStringLiteral("　解凍正常終了しました");
const QString kFail = QStringLiteral("　解凍できませんでした");
const QString kLzh = QStringLiteral("　ＬＺＨ解凍中です");
const QString kZip = QStringLiteral("　ＺＩＰ解凍中です");
const QString kIsh = QStringLiteral("　ＩＳＨ解凍中です");
const QString kArj = QStringLiteral("　ＡＲＪ解凍中です");
const QString kCab = QStringLiteral("　ＣＡＢ解凍中です");
const QString kTar = QStringLiteral("　ＴＡＲ解凍中です");
const QString k7z = QStringLiteral("　７Ｚ解凍中です");
const QString kRar = QStringLiteral("　ＲＡＲ解凍中です");
const QString kLzhCheck = QStringLiteral("　ＬＺＨ確認中です");
const QString kZipCheck = QStringLiteral("　ＺＩＰ確認中です");
const QString kIshCheck = QStringLiteral("　ＩＳＨ確認中です");
const QString kArjCheck = QStringLiteral("　ＡＲＪ確認中です");
const QString kCabCheck = QStringLiteral("　ＣＡＢ確認中です");

// The log shows the archive's folder with its middle part as "...", so the expected text can be
// fixed while the fixture's folder changes. That holds as long as the folder lies under /tmp.
QString header(const QString &name) {
    return QStringLiteral("[ /tmp/.../in/") + name + QStringLiteral(" ]");
}

// A real function that does nothing: calling an empty std::function would throw
// std::bad_function_call.
void none(ExtractSettings &, ScriptedArchivers &, const QString &) {}

// A refused delete is only a notice: kOk and result 0 still follow it. A failed copy (kNoCopy) is
// followed by kFail and result 1.
const QString kNoDelete = QStringLiteral("　削除できませんでした");
const QString kNoCopy = QStringLiteral("　コピーできませんでした");

// What a download finishing or a sync tool does: a new file renamed over the
// archive named by the command line while it is being extracted.
void replaceArchive(const QByteArray &cmdLine) {
    // Fits only the form x -+ "archive" "folder/": six characters stand before the path, the
    // opening quote included, and the path ends where the next quote, space, quote begins. With
    // "/a.lzh" that sequence is found at 12, so 12 - 6 = 6 characters are taken. The ZIP and CAB
    // forms have prefixes of another length.
    const QString archive = QString::fromLocal8Bit(cmdLine.mid(6, cmdLine.indexOf("\" \"") - 6));
    // Written beside the archive and renamed over it, so the path always names a complete file,
    // but from then on a different one from the file the extraction began with.
    QFile next(archive + QStringLiteral(".part"));
    if (next.open(QIODevice::WriteOnly))
        next.write("a newer download, never extracted");
    // Closing writes out QFile's buffer, so the file is complete when it takes the archive's name.
    next.close();
    ::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(archive).constData());
}

// The same, with a file of the archive's size given the archive's times: only
// the inode tells the two apart.
void replaceArchiveKeepingLooks(const QByteArray &cmdLine) {
    // The same cut as in replaceArchive, so this too works only with the x -+ form of the command
    // line.
    const QByteArray archive =
        QFile::encodeName(QString::fromLocal8Bit(cmdLine.mid(6, cmdLine.indexOf("\" \"") - 6)));
    // Size and times have to be read before the rename, while the path still names the file being
    // extracted.
    struct stat old {};
    // A failed ASSERT returns from this helper only; the extraction that called it goes on, and
    // the test is marked as failed.
    ASSERT_EQ(::stat(archive.constData(), &old), 0);
    const QByteArray part = archive + ".part";
    QFile next(QFile::decodeName(part));
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    // As many bytes as the archive has but other content, so a comparison of sizes finds no
    // difference.
    next.write(QByteArray(static_cast<qsizetype>(old.st_size), 'n'));
    // Must come before the times are set: a buffered write reaching the file later would give it a
    // new modification time.
    next.close();
    // utimensat takes the access time first and the modification time second, both with their
    // nanoseconds.
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, part.constData(), times, 0), 0);
    // The rename keeps the new file's inode, size and modification time, so it arrives under the
    // archive's name with the copied looks.
    ASSERT_EQ(::rename(part.constData(), archive.constData()), 0);
}

// Scripts a library so that its extraction leaves one small file in the destination and then
// answers with the given code. It replaces the library's onExtract hook, so a row can use either
// this or a hook of its own.
void writeInto(ScriptedLibrary &lib, const QString &relative, int32_t code) {
    lib.extractResult = code;
    // The name is captured by value because the hook runs long after this function has returned.
    lib.onExtract = [relative](const QByteArray &cmdLine) {
        // The destination is the last quoted operand of the standard form.
        const QByteArray dest = cmdLine.mid(cmdLine.lastIndexOf("\" \"") + 3).chopped(1);
        // The destination ends in "/", so the name is simply appended. QFile creates no folders:
        // the engine must have made the target folder before it calls the library.
        QFile file(QString::fromLocal8Bit(dest) + relative);
        if (file.open(QIODevice::WriteOnly))
            file.write("extracted");
    };
}

// The table is built once, at the first call, and lives until the program ends. Rows that leave a
// library's script alone rely on its defaults: checks accept, extractions return 0 and write
// nothing, and no library is busy.
const std::vector<ExtractCase> &cases() {
    static const std::vector<ExtractCase> table = {
        // The sixteen rows of the classification.
        {"lzh", "data.lzh", 0, false, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"lha_taken", "data.lha", 0, false, [](auto &s, auto &, auto &) { s.lzh.lha = true; }, 0,
         {header("data.lha"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"lha_not_taken", "data.lha", 0, false, none, 1, {header("data.lha"), kFail}, {}, {}},
        {"zip", "data.zip", 0, false, none, 0, {header("data.zip"), kZip, kOk},
         {"extract ZIP -x \"%A\" \"%Odata/\""}, {"data/"}},
        {"ish_form", "data.ish", 0, false, none, 0, {header("data.ish"), kIsh, kOk},
         {"extract ISH /m %A /F=%Odata/"}, {"data/"}},
        {"arj", "data.arj", 0, false, none, 0, {header("data.arj"), kArj, kOk},
         {"extract ARJ x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"cab", "data.cab", 0, false, none, 0, {header("data.cab"), kCab, kOk},
         {"extract CAB -x -n \"%A\" \"%Odata/\""}, {"data/"}},
        {"exe_lzh_first", "self.exe", 0, false,
         [](auto &s, auto &, auto &) { s.lzh.exe = s.zip.exe = true; }, 0, {header("self.exe"), kLzhCheck, kLzh, kOk},
         {"check LZH %A", "extract LZH x -+ \"%A\" \"%Oself/\""}, {"self/"}},
        {"exe_lzh_refuses_zip_takes", "self.exe", 0, false,
         [](auto &s, auto &l, auto &) {
             // Both libraries are offered for .exe files, but LZH refuses. A refusal passes the
             // file on to the next library, and ZIP, left at its default, accepts it.
             s.lzh.exe = s.zip.exe = true;
             l.lzh().checkResult = 0;
         },
         0, {header("self.exe"), kLzhCheck, kZipCheck, kZip, kOk},
         {"check LZH %A", "check ZIP %A", "extract ZIP -x \"%A\" \"%Oself/\""}, {"self/"}},
        {"exe_all_refuse_arj_skipped", "self.exe", 0, false,
         [](auto &s, auto &l, auto &) {
             // ARJ is not offered here, so it gets neither a check line nor a call between ZIP and
             // CAB.
             s.lzh.exe = s.zip.exe = s.cab.exe = true;
             l.lzh().checkResult = 0;
             // The answers 0, 2 and -1 stand for the ways to refuse: a test for "not zero" would
             // wrongly accept the last two.
             l.zip().checkResult = 2; // only exactly 1 accepts
             l.cab().checkResult = -1;
         },
         1, {header("self.exe"), kLzhCheck, kZipCheck, kCabCheck, kFail},
         {"check LZH %A", "check ZIP %A", "check CAB %A"}, {}},
        {"exe_arj_unavailable_skipped", "self.exe", 0, false,
         [](auto &s, auto &, auto &) {
             // Being offered for .exe is not enough: an unavailable ARJ is passed over without a
             // log line, and CAB is the first to be asked.
             s.arj.exe = s.cab.exe = true;
             s.arj.available = false;
         },
         0, {header("self.exe"), kCabCheck, kCab, kOk}, {"check CAB %A", "extract CAB -x -n \"%A\" \"%Oself/\""},
         {"self/"}},
        {"exe_arj_in_chain", "self.exe", 0, false,
         [](auto &s, auto &l, auto &) {
             // With the rows before, this fixes the order LZH, ZIP, ARJ, CAB. ZIP is offered but
             // its family is disabled, so after the refusal of LZH the next check goes to ARJ.
             s.lzh.exe = s.arj.exe = true;
             s.zip.exe = true;
             s.zip.enabled = false;
             l.lzh().checkResult = 0;
         },
         0, {header("self.exe"), kLzhCheck, kArjCheck, kArj, kOk},
         {"check LZH %A", "check ARJ %A", "extract ARJ x -+ \"%A\" \"%Oself/\""}, {"self/"}},
        {"exe_not_offered", "self.exe", 0, false, none, 1, {header("self.exe"), kFail}, {}, {}},
        {"exe_chain_ends_on_failed_extraction", "self.exe", 0, false,
         [](auto &s, auto &l, auto &) {
             // LZH accepts the file and then fails to extract it. ZIP is not asked although it is
             // offered: once a library has accepted, its result is final.
             s.lzh.exe = s.zip.exe = true;
             l.lzh().extractResult = 32786;
         },
         1, {header("self.exe"), kLzhCheck, kLzh, kFail}, {"check LZH %A", "extract LZH x -+ \"%A\" \"%Oself/\""},
         {}},
        {"exe_chain_ends_when_calls_cannot_be_made", "self.exe", 0, false,
         [](auto &s, auto &l, auto &) {
             // A check that cannot be made is not a refusal. It ends the chain, so ZIP is not
             // asked and the log goes from the check line straight to the failure, without an
             // extraction line.
             s.lzh.exe = s.zip.exe = true;
             l.lzh().bindable = false;
         },
         1, {header("self.exe"), kLzhCheck, kFail}, {"check LZH %A"}, {}},
        {"exe_chain_ends_on_busy", "self.exe", 0, false,
         [](auto &s, auto &l, auto &) {
             // The check is still made; the library is found busy only when the extraction is due.
             // So the log has the extraction line, the journal has no extraction call, the user
             // gets a message, and ZIP is not tried.
             s.lzh.exe = s.zip.exe = true;
             l.lzh().running = 1;
         },
         1, {header("self.exe"), kLzhCheck, kLzh, kFail}, {"check LZH %A"}, {}, {"現在UNLHA32.DLLは使用中です"}},
        {"x_checked", "data.x", 0, false, [](auto &s, auto &, auto &) { s.lzh.x = true; }, 0,
         {header("data.x"), kLzhCheck, kLzh, kOk}, {"check LZH %A", "extract LZH x -+ \"%A\" \"%Odata/\""},
         {"data/"}},
        {"x_refused", "data.x", 0, false,
         [](auto &s, auto &l, auto &) {
             // For .x files the flag only allows the attempt. LZH must accept the content first,
             // and its refusal here fails the archive without an extraction call.
             s.lzh.x = true;
             l.lzh().checkResult = 0;
         },
         1, {header("data.x"), kLzhCheck, kFail}, {"check LZH %A"}, {}},
        {"x_not_offered", "data.x", 0, false, none, 1, {header("data.x"), kFail}, {}, {}},
        {"log_checked_ish_form", "news.log", 0, false, [](auto &s, auto &, auto &) { s.ish.log = true; }, 0,
         {header("news.log"), kIshCheck, kIsh, kOk}, {"check ISH %A", "extract ISH /m %A /F=%Onews/"}, {"news/"}},
        {"log_not_offered", "news.log", 0, false, none, 1, {header("news.log"), kFail}, {}, {}},
        {"log_refused", "news.log", 0, false,
         [](auto &s, auto &l, auto &) {
             // The same rule for .log files with ISH: the check comes first, and a refusal ends in
             // failure with no folder made.
             s.ish.log = true;
             l.ish().checkResult = 0;
         },
         1, {header("news.log"), kIshCheck, kFail}, {"check ISH %A"}, {}},
        {"tar", "data.tar", 0, false, none, 0, {header("data.tar"), kTar, kOk},
         {"extract TAR -xfo1 \"%A\" \"%Odata/\""}, {"data/"}},
        {"tar_gz_whole_extension", "Data.Tar.Gz", 0, false, none, 0, {header("Data.Tar.Gz"), kTar, kOk},
         {"extract TAR -xfo2 \"%A\" \"%OData/\""}, {"Data/"}},
        {"tar_gz_off_gz_not_tried", "Data.Tar.Gz", 0, false, [](auto &s, auto &, auto &) { s.tar.targz = false; },
         1, {header("Data.Tar.Gz"), kFail}, {}, {}},
        {"tgz", "data.tgz", 0, false, none, 0, {header("data.tgz"), kTar, kOk},
         {"extract TAR -xfo3 \"%A\" \"%Odata/\""}, {"data/"}},
        {"tar_z", "data.tar.Z", 0, false, none, 0, {header("data.tar.Z"), kTar, kOk},
         {"extract TAR -xfo4 \"%A\" \"%Odata/\""}, {"data/"}},
        {"taz", "data.taz", 0, false, none, 0, {header("data.taz"), kTar, kOk},
         {"extract TAR -xfo5 \"%A\" \"%Odata/\""}, {"data/"}},
        {"gz_single_file", "file.gz", 0, false, none, 0, {header("file.gz"), kTar, kOk},
         {"extract TAR -Gxf6 \"%A\" \"%Ofile/file\""}, {"file/"}},
        {"gz_upper_case_folder", "file.gz", 0, true, none, 0, {header("file.gz"), kTar, kOk},
         {"extract TAR -Gxf6 \"%A\" \"%OFILE/file\""}, {"FILE/"}},
        {"z_single_file", "doc.Z", 0, false, none, 0, {header("doc.Z"), kTar, kOk},
         {"extract TAR -Gxf7 \"%A\" \"%Odoc/doc\""}, {"doc/"}},
        {"z_off", "doc.z", 0, false, [](auto &s, auto &, auto &) { s.tar.z = false; }, 1, {header("doc.z"), kFail},
         {}, {}},
        // Gates and unknown names.
        {"family_disabled", "data.lzh", 0, false, [](auto &s, auto &, auto &) { s.lzh.enabled = false; }, 1,
         {header("data.lzh"), kFail}, {}, {}},
        {"family_unavailable", "data.zip", 0, false, [](auto &s, auto &, auto &) { s.zip.available = false; }, 1,
         {header("data.zip"), kFail}, {}, {}},
        {"tar_family_disabled", "data.tgz", 0, false, [](auto &s, auto &, auto &) { s.tar.enabled = false; }, 1,
         {header("data.tgz"), kFail}, {}, {}},
        {"tar_family_unavailable", "data.tar", 0, false, [](auto &s, auto &, auto &) { s.tar.available = false; }, 1,
         {header("data.tar"), kFail}, {}, {}},
        {"tar_gz_unavailable", "file.gz", 0, false, [](auto &s, auto &, auto &) { s.tar.available = false; }, 1,
         {header("file.gz"), kFail}, {}, {}},
        // The rows after the sixteen: 7z, RAR and the newer TAR forms, each gated by its own flag.
        {"seven_zip", "data.7z", 0, false, none, 0, {header("data.7z"), k7z, kOk},
         {"extract 7Z x 7 \"%A\" \"%Odata/\""}, {"data/"}},
        {"seven_zip_first_part_whole_extension", "Set.7Z.001", 0, false, none, 0, {header("Set.7Z.001"), k7z, kOk},
         {"extract 7Z x 7 \"%A\" \"%OSet/\""}, {"Set/"}},
        {"seven_zip_parts_off", "set.7z.001", 0, false, [](auto &s, auto &, auto &) { s.sevenZip.volumes = false; },
         1, {header("set.7z.001"), kFail}, {}, {}},
        {"seven_zip_disabled", "data.7z", 0, false, [](auto &s, auto &, auto &) { s.sevenZip.enabled = false; }, 1,
         {header("data.7z"), kFail}, {}, {}},
        {"seven_zip_second_part_not_taken", "set.7z.002", 0, false, none, 1, {header("set.7z.002"), kFail}, {}, {}},
        {"rar", "data.rar", 0, false, none, 0, {header("data.rar"), kRar, kOk}, {"extract RAR x r \"%A\" \"%Odata/\""},
         {"data/"}},
        {"rar_first_volume", "set.part1.rar", 0, true, none, 0, {header("set.part1.rar"), kRar, kOk},
         {"extract RAR x r \"%A\" \"%OSET.PART1/\""}, {"SET.PART1/"}},
        {"rar_unavailable", "data.rar", 0, false, [](auto &s, auto &, auto &) { s.rar.available = false; }, 1,
         {header("data.rar"), kFail}, {}, {}},
        {"rar_old_volume_not_taken", "data.r00", 0, false, none, 1, {header("data.r00"), kFail}, {}, {}},
        {"tar_xz_whole_extension", "data.tar.xz", 0, false, none, 0, {header("data.tar.xz"), kTar, kOk},
         {"extract TAR -xfo8 \"%A\" \"%Odata/\""}, {"data/"}},
        {"tar_xz_off_xz_not_tried", "data.tar.xz", 0, false, [](auto &s, auto &, auto &) { s.tar.tarxz = false; }, 1,
         {header("data.tar.xz"), kFail}, {}, {}},
        {"tzst", "data.TZST", 0, false, none, 0, {header("data.TZST"), kTar, kOk},
         {"extract TAR -xfo9 \"%A\" \"%Odata/\""}, {"data/"}},
        {"xz_single_file", "file.xz", 0, false, none, 0, {header("file.xz"), kTar, kOk},
         {"extract TAR -Gxf10 \"%A\" \"%Ofile/file\""}, {"file/"}},
        {"lzma_single_file", "notes.txt.lzma", 0, false, none, 0, {header("notes.txt.lzma"), kTar, kOk},
         {"extract TAR -Gxf11 \"%A\" \"%Onotes.txt/notes.txt\""}, {"notes.txt/"}},
        {"zst_off", "file.zst", 0, false, [](auto &s, auto &, auto &) { s.tar.zst = false; }, 1,
         {header("file.zst"), kFail}, {}, {}},
        {"new_tar_forms_follow_the_tar_family", "file.bz2", 0, false,
         [](auto &s, auto &, auto &) { s.tar.enabled = false; }, 1, {header("file.bz2"), kFail}, {}, {}},
        {"unknown_extension", "data.sit", 0, false, none, 1, {header("data.sit"), kFail}, {}, {}},
        {"no_extension", "README", 0, false, none, 1, {header("README"), kFail}, {}, {}},
        {"upper_case_extension_as_queued", "DATA.LZH", 0, false, none, 0, {header("DATA.LZH"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%ODATA/\""}, {"DATA/"}},
        // Target folders by mode and letter case.
        {"mode1_output_folder_itself", "data.lzh", 1, false, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%O\""}, {}},
        {"mode1_failure_removes_nothing", "data.lzh", 1, false,
         [](auto &, auto &l, auto &o) {
             // In mode 1 the target is the output folder itself, which the engine did not make.
             // Clearing up after a failure must leave it and the user's empty folder "keep" alone.
             l.lzh().extractResult = 32775;
             QDir(o).mkdir(QStringLiteral("keep"));
         },
         1, {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%O\""}, {"keep/"}},
        {"mode2_digits_cut", "abc123.lzh", 2, false, none, 0, {header("abc123.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%Oabc/\""}, {"abc/"}},
        {"mode2_upper", "abc123.lzh", 2, true, none, 0, {header("abc123.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%OABC/\""}, {"ABC/"}},
        {"mode2_leading_digit", "123abc.lzh", 2, false, none, 0, {header("123abc.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%O123abc/\""}, {"123abc/"}},
        {"mode2_no_digits", "noDigits.lzh", 2, false, none, 0, {header("noDigits.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%OnoDigits/\""}, {"noDigits/"}},
        {"mode2_no_digits_upper", "noDigits.lzh", 2, true, none, 0, {header("noDigits.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%ONODIGITS/\""}, {"NODIGITS/"}},
        {"mode3_file_name", "data.lzh", 3, false, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%Odata.lzh/\""}, {"data.lzh/"}},
        {"mode3_upper", "data.lzh", 3, true, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%ODATA.LZH/\""}, {"DATA.LZH/"}},
        {"mode0_upper", "data.lzh", 0, true, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%ODATA/\""}, {"DATA/"}},
        {"other_mode_is_mode0", "data.lzh", 7, false, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"negative_mode_is_mode0", "data.lzh", -1, false, none, 0, {header("data.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"empty_base_name", ".lzh", 0, false, none, 0, {header(".lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%O/\""}, {}},
        {"japanese_name_upper", "日本語ａｂｃdata.lzh", 0, true, none, 0, {header("日本語ａｂｃdata.lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%O日本語ａｂｃDATA/\""}, {"日本語ａｂｃDATA/"}},
        {"existing_folder_kept_on_failure", "data.lzh", 0, false,
         [](auto &, auto &l, auto &o) {
             // The target folder is there before the run. It stays although it is empty and the
             // extraction fails, because only a folder the engine made itself may be removed.
             l.lzh().extractResult = 32786;
             QDir(o).mkdir(QStringLiteral("data"));
         },
         1, {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"made_folder_not_empty_kept", "data.lzh", 0, false,
         [](auto &, auto &l, auto &) { writeInto(l.lzh(), QStringLiteral("part.txt"), 32787); }, 1,
         {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/", "data/part.txt"}},
        // A file holding the target folder's name: the library answers "file
        // exists" for this archive alone, and the run goes on.
        {"file_in_the_way", "data.lzh", 0, false,
         [](auto &, auto &l, auto &o) {
             // The library is still called, its code gives result 1 and not -1, and the clearing
             // up leaves the file alone although it has the target folder's name.
             l.lzh().extractResult = 32791;
             QFile f(o + QStringLiteral("data"));
             f.open(QIODevice::WriteOnly);
         },
         1, {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data"}},
        // The result table.
        {"code_skipped_5", "data.lzh", 0, false, [](auto &, auto &l, auto &) { l.lzh().extractResult = 5; }, 0,
         {header("data.lzh"), kLzh, QStringLiteral("　スキップされたファイルが 5あります"), kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"code_skipped_1", "data.zip", 0, false, [](auto &, auto &l, auto &) { l.zip().extractResult = 1; }, 0,
         {header("data.zip"), kZip, QStringLiteral("　スキップされたファイルが 1あります"), kOk},
         {"extract ZIP -x \"%A\" \"%Odata/\""}, {"data/"}},
        {"code_skipped_32767", "data.lzh", 0, false, [](auto &, auto &l, auto &) { l.lzh().extractResult = 32767; },
         0, {header("data.lzh"), kLzh, QStringLiteral("　スキップされたファイルが 32767あります"), kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"code_32768_fails", "data.lzh", 0, false, [](auto &, auto &l, auto &) { l.lzh().extractResult = 32768; },
         1, {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {}},
        {"code_disk_full", "data.lzh", 0, false, [](auto &, auto &l, auto &) { l.lzh().extractResult = 32773; },
         -1, {header("data.lzh"), kLzh, QStringLiteral("　解凍する為のディスクの空きが足りません"), kFail},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {}},
        {"code_cannot_write", "data.cab", 0, false, [](auto &, auto &l, auto &) { l.cab().extractResult = 32774; },
         -1, {header("data.cab"), kCab, QStringLiteral("　解凍先が書き込みできません"), kFail},
         {"extract CAB -x -n \"%A\" \"%Odata/\""}, {}},
        {"code_32775_fails", "data.lzh", 0, false, [](auto &, auto &l, auto &) { l.lzh().extractResult = 32775; },
         1, {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {}},
        {"code_minus_2_fails", "data.tar", 0, false, [](auto &, auto &l, auto &) { l.tar().extractResult = -2; }, 1,
         {header("data.tar"), kTar, kFail}, {"extract TAR -xfo1 \"%A\" \"%Odata/\""}, {}},
        {"code_minus_1_fails", "data.lzh", 0, false, [](auto &, auto &l, auto &) { l.lzh().extractResult = -1; }, 1,
         {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {}},
        {"extraction_cannot_be_made", "data.arj", 0, false, [](auto &, auto &l, auto &) { l.arj().bindable = false; },
         1, {header("data.arj"), kArj, kFail}, {"extract ARJ x -+ \"%A\" \"%Odata/\""}, {}},
        {"busy_zip", "data.zip", 0, false, [](auto &, auto &l, auto &) { l.zip().running = 1; }, 1,
         {header("data.zip"), kZip, kFail}, {}, {}, {"現在UNZIP32.DLLは使用中です"}},
        {"busy_tar_negative", "data.tar", 0, false, [](auto &, auto &l, auto &) { l.tar().running = -1; }, 1,
         {header("data.tar"), kTar, kFail}, {}, {}, {"現在TAR32.DLLは使用中です"}},
        {"busy_ish", "data.ish", 3, false, [](auto &, auto &l, auto &) { l.ish().running = 1; }, 1,
         {header("data.ish"), kIsh, kFail}, {}, {}, {"現在ISH32.DLLは使用中です"}},
        {"busy_arj", "data.arj", 0, false, [](auto &, auto &l, auto &) { l.arj().running = 1; }, 1,
         {header("data.arj"), kArj, kFail}, {}, {}, {"現在UNARJ32J.DLLは使用中です"}},
        {"busy_cab", "data.cab", 0, false, [](auto &, auto &l, auto &) { l.cab().running = 1; }, 1,
         {header("data.cab"), kCab, kFail}, {}, {}, {"現在CAB32.DLLは使用中です"}},
        // Post actions.
        {"copy", "data.lzh", 0, false, [](auto &s, auto &, auto &) { s.postAction = PostCopy; }, 0,
         {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/", "data/data.lzh"}},
        {"copy_mode3_as_queued", "data.lzh", 3, true, [](auto &s, auto &, auto &) { s.postAction = PostCopy; }, 0,
         {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%ODATA.LZH/\""},
         {"DATA.LZH/", "DATA.LZH/data.lzh"}},
        {"copy_mode1_into_output", "data.lzh", 1, false, [](auto &s, auto &, auto &) { s.postAction = PostCopy; },
         0, {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%O\""}, {"data.lzh"}},
        {"move", "data.lzh", 0, false, [](auto &s, auto &, auto &) { s.postAction = PostMove; }, 0,
         {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/", "data/data.lzh"}, {},
         false},
        // Skipped entries are not on disk: the archive is copied, never deleted.
        {"move_after_skipped_files_keeps_the_archive", "data.zip", 2, false,
         [](auto &s, auto &l, auto &) {
             // A move is a copy and then a delete. With two files skipped the copy is made, the
             // delete is refused with a log line, and the result is still 0.
             s.postAction = PostMove;
             l.zip().extractResult = 2;
         },
         0, {header("data.zip"), kZip, QStringLiteral("　スキップされたファイルが 2あります"), kNoDelete, kOk},
         {"extract ZIP -x \"%A\" \"%Odata/\""}, {"data/", "data/data.zip"}},
        {"delete_after_skipped_files_keeps_the_archive", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // One skipped file is enough to keep the archive: its entry exists nowhere but in
             // there.
             s.postAction = PostDelete;
             l.lzh().extractResult = 1;
         },
         0, {header("data.lzh"), kLzh, QStringLiteral("　スキップされたファイルが 1あります"), kNoDelete, kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"copy_after_skipped_files", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // A plain copy never removes the archive, so skipped files do not hinder it and no
             // refusal is logged.
             s.postAction = PostCopy;
             l.lzh().extractResult = 3;
         },
         0, {header("data.lzh"), kLzh, QStringLiteral("　スキップされたファイルが 3あります"), kOk},
         {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/", "data/data.lzh"}},
        {"move_copy_refused_keeps_archive_and_file", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // The extraction itself leaves a data.lzh in the target folder, just where the copy
             // would go. The copy must not overwrite it, and without a copy the archive must not
             // be deleted, so both files remain. This is no failure: the log has no extra line and
             // the result is 0.
             s.postAction = PostMove;
             writeInto(l.lzh(), QStringLiteral("data.lzh"), 0);
         },
         0, {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/", "data/data.lzh"}},
        {"delete", "data.lzh", 0, false, [](auto &s, auto &, auto &) { s.postAction = PostDelete; }, 0,
         {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}, {}, false},
        {"delete_already_gone_logs_nothing", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // The archive disappears during its own extraction. The delete finds its goal already
             // reached, so it does not log a refusal.
             s.postAction = PostDelete;
             l.lzh().onExtract = [](const QByteArray &cmd) {
                 QFile::remove(QString::fromLocal8Bit(cmd.mid(6, cmd.indexOf("\" \"") - 6)));
             };
         },
         0, {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}, {}, false},
        // The post action touches only the file that was extracted.
        {"delete_of_an_archive_replaced_meanwhile_refused", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // By the time of the delete the path names a file that was never extracted. It has to
             // stay, so the row expects the refusal line and a file still present under the
             // archive's name.
             s.postAction = PostDelete;
             l.lzh().onExtract = [](const QByteArray &cmd) { replaceArchive(cmd); };
         },
         0, {header("data.lzh"), kLzh, kNoDelete, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"delete_of_a_lookalike_replacement_refused", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // Size and modification time agree here, so a check built on those two alone would
             // delete the new file. This row fails if the inode is left out of the comparison.
             s.postAction = PostDelete;
             l.lzh().onExtract = [](const QByteArray &cmd) { replaceArchiveKeepingLooks(cmd); };
         },
         0, {header("data.lzh"), kLzh, kNoDelete, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        {"move_of_an_archive_replaced_meanwhile_fails", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // Unlike the delete, this makes the archive fail: the copy would put a file that was
             // not extracted beside the results. The target folder, still empty, is removed again.
             s.postAction = PostMove;
             l.lzh().onExtract = [](const QByteArray &cmd) { replaceArchive(cmd); };
         },
         1, {header("data.lzh"), kLzh, kNoCopy, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {}},
        // A single file whose name the archive's own name makes "..".
        {"single_file_named_dot_dot_mode1", "...gz", 1, false, [](auto &s, auto &, auto &) { s.postAction = PostDelete; },
         1, {header("...gz"), kTar, kFail}, {}, {}},
        {"single_file_named_dot_dot_mode3", "...gz", 3, false, [](auto &s, auto &, auto &) { s.postAction = PostDelete; },
         1, {header("...gz"), kTar, kFail}, {}, {}},
        {"no_post_action_on_failure", "data.lzh", 0, false,
         [](auto &s, auto &l, auto &) {
             // The post action depends on success. Deleting after a failed extraction would
             // destroy the only source of the files.
             s.postAction = PostDelete;
             l.lzh().extractResult = 32786;
         },
         1, {header("data.lzh"), kLzh, kFail}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {}},
        {"unknown_post_action", "data.lzh", 0, false, [](auto &s, auto &, auto &) { s.postAction = 9; }, 0,
         {header("data.lzh"), kLzh, kOk}, {"extract LZH x -+ \"%A\" \"%Odata/\""}, {"data/"}},
        // Names that would change what a command line names.
        {"double_quote_in_name", "x\" \"evil.lzh", 0, false, none, 1,
         {header("x\" \"evil.lzh"), kLzh, kFail}, {}, {}},
        {"double_quote_in_name_mode1", "a\"b.zip", 1, false, none, 1, {header("a\"b.zip"), kZip, kFail}, {}, {}},
        {"double_quote_in_ish_form_names_the_same", "a\"b.ish", 0, false, none, 0, {header("a\"b.ish"), kIsh, kOk},
         {"extract ISH /m %A /F=%Oa\"b/"}, {"a\"b/"}},
        {"dot_dot_folder_name", "...lzh", 0, false, none, 1, {header("...lzh"), kLzh, kFail}, {}, {}},
        {"dot_dot_after_digit_cut", "..1.lzh", 2, false, none, 1, {header("..1.lzh"), kLzh, kFail}, {}, {}},
        {"single_dot_folder_name_is_the_output", "..lzh", 0, false, none, 0, {header("..lzh"), kLzh, kOk},
         {"extract LZH x -+ \"%A\" \"%O./\""}, {}},
    };
    return table;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExtractCase. Without it a failure message would show the row as raw bytes.
void PrintTo(const ExtractCase &c, std::ostream *os) {
    *os << c.name;
}

// The parameter is added here and not in EngineFixture, because the plain TEST_F cases below use
// that fixture without one.
class ArchiveExtractTable : public EngineFixture, public ::testing::WithParamInterface<ExtractCase> {};

// Takes the list by value so that the shared table keeps its placeholders. %A is replaced first
// and %O afterwards in the result, so an archive path must not contain %O. With the output folder
// /r/out/, "%Odata/" becomes "/r/out/data/".
QStringList expand(QStringList lines, const QString &archive, const QString &outDir) {
    for (QString &line : lines)
        line.replace(QStringLiteral("%A"), archive).replace(QStringLiteral("%O"), outDir);
    return lines;
}

// Carries out one row: the archive is made, the settings and scripts are put in place, the archive
// is extracted once, and everything that may have changed is compared. The checks are EXPECTs, so
// a failing row shows all its differences together.
TEST_P(ArchiveExtractTable, LogCallsFoldersAndArchive) {
    const ExtractCase &c = GetParam();
    const QString archive = makeArchive(c.file);
    // A reference to the program's own settings: Archive_Extract is not handed any, so what the
    // row needs has to be set there before the call.
    ExtractSettings &s = appSettings().extract;
    s.upperCaseFolders = c.upper;
    c.setup(s, libs, outDir);
    // Taken after the setup, so it includes what the setup put into out/. It serves only the
    // failure message below.
    const QStringList treeBefore = outTree();

    const int16_t result = Archive_Extract(archive, outDir, c.mode, host()).code;

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(log.lines, expand(c.lines, archive, outDir));
    // The whole journal is compared, so a call too many, or calls in another order, fail the row
    // as surely as a missing one.
    EXPECT_EQ(libs.journal, expand(c.calls, archive, outDir));
    EXPECT_EQ(outTree(), c.tree) << "before: " << treeBefore.join(u',').toStdString();
    EXPECT_EQ(box.messages, QStringList(c.messages));
    EXPECT_EQ(QFileInfo::exists(archive), c.archiveRemains);
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/data"))); // nothing beside out/
    // Goes over all libraries, not just the row's own. One that was not called has empty lists and
    // passes; each check must have used mode 1, and each extraction must have announced an output
    // area of 256.
    for (ArchiverFamily f : kAllFamilies) {
        for (int32_t mode : libs.library(f).checkModes)
            EXPECT_EQ(mode, 1);
        for (uint32_t size : libs.library(f).extractSizes)
            EXPECT_EQ(size, 256u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveExtractTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ExtractCase> &info) { return info.param.name; });

// The copy of a move into the output folder itself is the archive: nothing is copied, nothing deleted.
TEST_F(EngineFixture, MoveInModeOneOfAnArchiveInTheOutputFolderKeepsIt) {
    // The archive lies in the output folder, and mode 1 makes that folder the target. Source and
    // destination of the copy are therefore the same path, and a delete after it would lose the
    // only file.
    QFile file(outDir + QStringLiteral("data.lzh"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("archive");
    file.close();
    appSettings().extract.postAction = PostMove;
    EXPECT_EQ(Archive_Extract(outDir + QStringLiteral("data.lzh"), outDir, 1, host()).code, 0);
    // Opened again to read the content: mere existence would not show that the file had been
    // emptied by copying it onto itself.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("archive"));
    EXPECT_EQ(log.lines.last(), kOk);
}

// A copy that runs out of space: nothing of it is left, the archive stays
// where it was (also for a move) and counts as failed, so it stays queued.
TEST_F(EngineFixture, ACopyThatRunsOutOfSpaceLeavesNothingAndFailsTheArchive) {
    // Mounting a file system takes root rights, while the read-only folder test below needs a user
    // without them. One run can therefore never cover both tests.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    // Only the output folder lies on the small file system. The archives are made outside it, so
    // the limit meets the copy and not the source.
    testutil::SmallTmpfs small(std::filesystem::path(QFile::encodeName(outDir).toStdString()), "size=256k");
    ASSERT_TRUE(small.mounted());
    // 600 KiB cannot fit into 256 KiB, and the scripted extraction writes nothing itself, so it is
    // the copy that runs out of space.
    const QByteArray content(600 * 1024, 'z');
    // Copy and move must end alike: the delete of a move may follow only a complete copy.
    for (int16_t action : {PostCopy, PostMove}) {
        SCOPED_TRACE(action);
        log.lines.clear();
        // Written anew in each round, so the second does not depend on what the first left of it.
        const QString archive = makeArchive(QStringLiteral("data.lzh"), content);
        appSettings().extract.postAction = action;
        EXPECT_EQ(Archive_Extract(archive, outDir, 0, host()).code, 1);
        EXPECT_EQ(log.lines, QStringList({header("data.lzh"), kLzh, kNoCopy, kFail}));
        QFile kept(archive);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content);
        // The folder data/ was made for this archive, so it must go together with the partial
        // copy.
        EXPECT_EQ(outTree(), QStringList()) << "a partial copy or its folder was left";
    }
    // With room for it the copy is made whole.
    log.lines.clear();
    // 100 KiB fits only if the failed rounds gave their space back; a leftover partial copy would
    // make this one fail too.
    const QString archive = makeArchive(QStringLiteral("data.lzh"), QByteArray(100 * 1024, 'y'));
    appSettings().extract.postAction = PostMove;
    EXPECT_EQ(Archive_Extract(archive, outDir, 0, host()).code, 0);
    EXPECT_EQ(outTree(), QStringList({"data/", "data/data.lzh"}));
    EXPECT_FALSE(QFileInfo::exists(archive));
    // The name in the tree does not prove a whole copy, so the size is checked as well, now that
    // the archive itself is gone.
    EXPECT_EQ(QFileInfo(outDir + QStringLiteral("data/data.lzh")).size(), 100 * 1024);
}

TEST_F(EngineFixture, RefusedDeleteIsLoggedBeforeTheEnd) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may delete from a read-only folder";
    // Made once for both rounds, since the archive must survive each of them.
    const QString archive = makeArchive(QStringLiteral("data.lzh"));
    for (int16_t action : {PostMove, PostDelete}) {
        log.lines.clear();
        appSettings().extract.postAction = action;
        // The move round leaves its copy in out/data/. Starting each round with an empty output
        // folder keeps that file away from the next one. The call removes the folder itself too,
        // so it is made again.
        QDir(outDir).removeRecursively();
        QDir().mkpath(outDir);
        // Deleting a file needs write permission on its folder, not on the file. Read and execute
        // stay, so the archive can still be found and copied.
        ASSERT_TRUE(QFile::setPermissions(inDir, QFile::ReadOwner | QFile::ExeOwner));
        const int16_t result = Archive_Extract(archive, outDir, 0, host()).code;
        // Given back before the results are looked at, so the folder can be cleaned up whatever
        // they are.
        QFile::setPermissions(inDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The files were extracted, so an archive that could not be removed is logged but does not
        // turn success into failure.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(log.lines,
                  QStringList({header("data.lzh"), kLzh, QStringLiteral("　削除できませんでした"), kOk}));
        EXPECT_TRUE(QFileInfo::exists(archive));
    }
}

// Follows the shared output area through three calls: a short text, one longer than the area, and
// an archive for which no library is called.
TEST_F(EngineFixture, OutputAreaIs256CharactersOfWhatTheLibraryLeft) {
    const QString archive = makeArchive(QStringLiteral("data.lzh"));
    libs.lzh().outputText = QByteArray("展開しました: 3 files");
    const ExtractResult first = Archive_Extract(archive, outDir, 0, host());
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.report, QStringLiteral("展開しました: 3 files"));
    // The area always has its full size: 15 characters of text and 241 of white space here. The
    // next line shows the filling is not NULs, which trimmed() would not remove.
    EXPECT_EQ(strArcOutput().size(), 256);
    EXPECT_EQ(strArcOutput().trimmed(), QStringLiteral("展開しました: 3 files"));
    EXPECT_EQ(libs.lzh().lastOutputIn.size(), 256);

    // Longer than the 256 announced to the library, so the text has to be cut: 255 characters and
    // the closing NUL, which the area holds as a space.
    libs.lzh().outputText = QByteArray(400, 'x');
    ASSERT_EQ(Archive_Extract(archive, outDir, 1, host()).code, 0);
    EXPECT_EQ(strArcOutput(), QString(255, u'x') + u' '); // the library wrote 255 bytes and a NUL
    // The area handed in carries what the previous call left.
    EXPECT_TRUE(libs.lzh().lastOutputIn.startsWith(QByteArray("展開しました: 3 files")));

    // No library called: the engine's reason, nothing of what the area still holds.
    const ExtractResult none = Archive_Extract(makeArchive(QStringLiteral("data.xyz")), outDir, 0, host());
    EXPECT_EQ(none.code, 1);
    // The area still holds the x characters of the previous call; the report must not be taken
    // from it when no library ran. The extension is shown in upper case although the file has it
    // in lower case.
    EXPECT_EQ(none.report, QStringLiteral("no archive format is known for files ending in .XYZ"));
}

// The ISH form names its destination after the last " /F=": an output folder
// holding that text would name another one, an archive folder holding it does not.
TEST_F(EngineFixture, IshFormRefusesADestinationHoldingItsMarker) {
    // The slash makes this two levels, a folder "out " with "F=x" inside it, so the path contains
    // the text " /F=" that separates the destination in an ISH command line.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("out /F=x")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("in/a /F=b")));
    const QString odd = root.path() + QStringLiteral("/out /F=x/");
    const QString archive = makeArchive(QStringLiteral("a /F=b/c.ish"));
    // The command would end in "/out /F=x/c/", and what follows the last marker is "x/c/", a
    // different folder. The engine refuses before any call and leaves no folder "c" behind.
    EXPECT_EQ(Archive_Extract(archive, odd, 0, host()).code, 1);
    EXPECT_TRUE(libs.journal.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(odd + QStringLiteral("c")));

    // The same archive with an ordinary output folder: the marker in the archive's path comes
    // before the engine's own, so the last one still introduces the right destination.
    EXPECT_EQ(Archive_Extract(archive, outDir, 0, host()).code, 0);
    EXPECT_EQ(libs.journal, QStringList({"extract ISH /m " + archive + " /F=" + outDir + "c/"}));
}

// The raw library calls, and only they, go through the caller's runner.
TEST_F(EngineFixture, LibraryCallsGoThroughTheRunnerLogLinesDoNot) {
    // An .exe file is used because it needs two library calls, the check and the extraction, which
    // shows that each gets a run of its own.
    const QString archive = makeArchive(QStringLiteral("self.exe"));
    appSettings().extract.lzh.exe = true;
    QStringList order;
    // The last member is the runner. It has to return the result of the call it makes, since the
    // engine decides by that whether the check accepted and the extraction succeeded.
    ExtractHost h{log, box, libs, [&](const LibraryCall &call) {
                      order.append(QStringLiteral("run after %1 lines").arg(log.lines.size()));
                      return call();
                  }};
    EXPECT_EQ(Archive_Extract(archive, outDir, 0, h).code, 0);
    // Each line is logged before the call it announces: the header and the check line make 2, and
    // the extraction line makes 3 before the second run.
    EXPECT_EQ(order, QStringList({"run after 2 lines", "run after 3 lines"}));
    // The question whether the library is busy was asked once for the whole archive and added no
    // run of its own to the two above.
    EXPECT_EQ(libs.lzh().runningCalls, 1);
}

} // namespace
} // namespace pelimoor::testing
