// The settings store against a real INI file in a private XDG_CONFIG_HOME.
#include "engine/app_settings.h"
#include "engine/names/file_names.h"
#include "engine/setting_text_forms.h"
#include "engine/settings_keys.h"
#include "engine/settings_store.h"
#include "engine/tar_forms.h"
#include "engine/window_geometry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace pelimoor;

namespace {

// QSettings takes the configuration folder once, at its first use: point it at
// a private folder before anything else runs.
QTemporaryDir &configHome() {
    // A function-local static is built at the first call, so configHomeSet can use it during
    // static initialization. The folder is shared by the tests of this process and removed when
    // the process ends.
    static QTemporaryDir dir;
    return dir;
}
// The value is never read. The initializer exists for its side effect, which happens during static
// initialization and therefore before any test body runs.
const bool configHomeSet = [] {
    // setenv copies the string, so the temporary from encodeName may die at the end of this
    // statement.
    setenv("XDG_CONFIG_HOME", QFile::encodeName(configHome().path()).constData(), 1);
    return true;
}();

// KeysInTheirOrder compares this path with Setting_FilePath(), so a change of the file name in the
// engine shows up there first.
QString iniPath() {
    return configHome().path() + u"/TRIVO.ini"_qs;
}

// QSettings keeps a parsed file while its size and modification time stay the
// same; a hand edit gets a modification time of its own, as a real edit would.
void writeRaw(const QByteArray &bytes) {
    // The counter runs on across tests and is never reset, so no two edits in one process share a
    // time. The first edit is stamped 1,700,000,001, the next 1,700,000,002.
    static qint64 edits = 0;
    QFile file(iniPath());
    // A failed ASSERT leaves this helper alone, not the test that called it. The caller goes on
    // with whatever the file held before.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // The bytes must reach the file before its time is set. A buffered write arriving later would
    // replace the chosen time with the present one.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++edits),
                                 QFileDevice::FileModificationTime));
}

// A file that is missing or cannot be opened reads as empty, so parseRaw() then gives no sections
// and no stray lines.
QByteArray readRaw() {
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the section by hand, one "key=value" line each, as a user editing the file would.
void writeSection(const QList<QByteArray> &lines) {
    // QSettings escapes the space of a group name as %20 in an INI file. The header must be
    // spelled this way for the store to find the section.
    QByteArray text = "[Pelimoor%20Win32]\n";
    for (const QByteArray &line : lines)
        text += line + '\n';
    // The whole file is replaced, so anything a test saved before this call is gone.
    writeRaw(text);
}

// The file as its lines say: section name -> key -> value text, read without QSettings.
struct ParsedIni {
    // Names and values stay as the file spells them, with %20, quotes and backslash escapes left
    // undecoded. Tests therefore look up "Pelimoor%20Win32" and expect the quotes in a quoted
    // value.
    QMap<QString, QMap<QString, QString>> sections;
    // Counts the lines that are neither empty, nor a section header, nor a key with its value
    // inside a section. A line starting with "=" counts, as does a pair before the first header.
    int strayLines = 0;
};

ParsedIni parseRaw() {
    ParsedIni ini;
    QString section;
    for (const QByteArray &raw : readRaw().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // The line end that closes the file leaves one empty piece after the split, which must not
        // count as stray.
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            // The bare subscript creates the entry, so a section without any keys still appears in
            // the map.
            ini.sections[section];
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !section.isEmpty()) {
            // The split is at the first "=", so "a=b=c" gives the value "b=c". A key that occurs
            // twice keeps its last value, so duplicates cannot be seen through this map.
            ini.sections[section][line.left(eq)] = line.mid(eq + 1);
        } else {
            ++ini.strayLines;
        }
    }
    return ini;
}

// Every stored field of a record in its text form, keyed by its store key.
QMap<QString, QString> fieldsAsText(AppSettings &settings) {
    // forEachSettingKey calls one of these three members per key, according to the type of the
    // field. The unnamed parameters are ignored, because only the present value of the field is
    // wanted.
    struct Visitor {
        QMap<QString, QString> out;
        void boolean(const char *key, bool &field, QStringView) { out[key] = boolToText(field); }
        void integer(const char *key, int16_t &field, QStringView, int, int) {
            out[key] = int16ToText(field);
        }
        void text(const char *key, QString &field, QStringView) { out[key] = field; }
    } visitor;
    // The visitor collects into its own map, which is returned below. QMap sorts by key, so
    // comparing two results ignores the order of the visit but notices a missing or additional
    // key.
    forEachSettingKey(settings, visitor, QString());
    return visitor.out;
}

// A record in which every stored field differs from its first-run value.
void scramble(AppSettings &a) {
    // Tests call this before a load, so a field that the load fails to set keeps a value that
    // cannot pass for its default.
    ExtractSettings &e = a.extract;
    for (FormatSettings *f : {&e.lzh, &e.zip, &e.ish, &e.arj, &e.cab, &e.sevenZip, &e.rar}) {
        // Flags that are on at first run are turned off here, and those that are off are turned on
        // in the next line. Some formats have no key for some of these flags, so setting them has
        // no effect on the stored text.
        f->enabled = f->volumes = false;
        f->exe = f->x = f->log = f->lha = true;
        f->option = u"scrambled"_qs;
    }
    TarSettings &t = e.tar;
    t.enabled = t.tar = t.targz = t.tgz = t.tarz = t.taz = t.gz = t.z = false;
    for (QString *o :
         {&t.tarOption, &t.targzOption, &t.tgzOption, &t.tarzOption, &t.tazOption, &t.gzOption, &t.zOption})
        *o = u"scrambled"_qs;
    // The first seven forms are named above. The later ones are reached through the member
    // pointers in kTarForms, so a form added to that table is scrambled without a change here.
    for (const TarForm &form : kTarForms) {
        t.*form.flag = false;
        t.*form.option = u"scrambled"_qs;
    }
    e.postAction = PostMove;
    e.upperCaseFolders = false;
    a.dirIn = a.dirOut = a.lastDirIn = a.lastDirOut = u"/scrambled"_qs;
    a.dirInEnabled = a.dirOutEnabled = false;
    a.fontName = u"scrambled"_qs;
    a.fontSize = 99;
    a.fontBold = a.fontItalic = true;
}

// The first-run table: every key with the text its default is written as.
QList<std::pair<QString, QString>> firstRunTable(const QString &current) {
    return {
        {u"Lzh"_qs, u"True"_qs},
        {u"Zip"_qs, u"True"_qs},
        {u"Ish"_qs, u"True"_qs},
        {u"Arj"_qs, u"True"_qs},
        {u"Tar"_qs, u"True"_qs},
        {u"Cab"_qs, u"True"_qs},
        {u"Lzh_Exe"_qs, u"False"_qs},
        {u"Zip_Exe"_qs, u"False"_qs},
        {u"Arj_Exe"_qs, u"False"_qs},
        {u"Cab_Exe"_qs, u"False"_qs},
        {u"Lzh_X"_qs, u"False"_qs},
        {u"Lzh_Lha"_qs, u"False"_qs},
        {u"Ish_Log"_qs, u"False"_qs},
        {u"File"_qs, u"0"_qs},
        {u"Tar_Tar"_qs, u"True"_qs},
        {u"Tar_Targz"_qs, u"True"_qs},
        {u"Tar_Tgz"_qs, u"True"_qs},
        {u"Tar_Tarz"_qs, u"True"_qs},
        {u"Tar_Taz"_qs, u"True"_qs},
        {u"Tar_Gz"_qs, u"True"_qs},
        {u"Tar_Z"_qs, u"True"_qs},
        {u"Lzh_Opt"_qs, u"x -+"_qs},
        {u"Zip_Opt"_qs, u"-x"_qs},
        {u"Ish_Opt"_qs, u"/m"_qs},
        {u"Arj_Opt"_qs, u"x -+"_qs},
        {u"Cab_Opt"_qs, u"-x -n"_qs},
        {u"TarTar_Opt"_qs, u"-xfo"_qs},
        {u"TarTargz_Opt"_qs, u"-xfo"_qs},
        {u"TarTgz_Opt"_qs, u"-xfo"_qs},
        {u"TarTarz_Opt"_qs, u"-xfo"_qs},
        {u"TarTaz_Opt"_qs, u"-xfo"_qs},
        {u"TarGz_Opt"_qs, u"-Gxf"_qs},
        {u"TarZ_Opt"_qs, u"-Gxf"_qs},
        {u"Dir_In"_qs, current},
        {u"Dir_Out"_qs, current},
        {u"Dir_In_Yuko"_qs, u"True"_qs},
        {u"Dir_Out_Yuko"_qs, u"True"_qs},
        {u"OldDir_In"_qs, current},
        {u"OldDir_Out"_qs, current},
        {u"UCase"_qs, u"True"_qs},
        {u"Font_Name"_qs, u"ＭＳ 明朝"_qs},
        {u"Font_Size"_qs, u"10"_qs},
        {u"Font_Bold"_qs, u"False"_qs},
        {u"Font_Italic"_qs, u"False"_qs},
        // After the 44: 7z, RAR and the TAR forms after the seven.
        {u"7z"_qs, u"True"_qs},
        {u"Rar"_qs, u"True"_qs},
        {u"7z_001"_qs, u"True"_qs},
        {u"Tar_Tarbz2"_qs, u"True"_qs},
        {u"Tar_Tbz"_qs, u"True"_qs},
        {u"Tar_Tbz2"_qs, u"True"_qs},
        {u"Tar_Tarxz"_qs, u"True"_qs},
        {u"Tar_Txz"_qs, u"True"_qs},
        {u"Tar_Tarzst"_qs, u"True"_qs},
        {u"Tar_Tzst"_qs, u"True"_qs},
        {u"Tar_Bz2"_qs, u"True"_qs},
        {u"Tar_Xz"_qs, u"True"_qs},
        {u"Tar_Lzma"_qs, u"True"_qs},
        {u"Tar_Zst"_qs, u"True"_qs},
        {u"7z_Opt"_qs, u"x"_qs},
        {u"Rar_Opt"_qs, u"x"_qs},
        {u"TarTarbz2_Opt"_qs, u"-xfo"_qs},
        {u"TarTbz_Opt"_qs, u"-xfo"_qs},
        {u"TarTbz2_Opt"_qs, u"-xfo"_qs},
        {u"TarTarxz_Opt"_qs, u"-xfo"_qs},
        {u"TarTxz_Opt"_qs, u"-xfo"_qs},
        {u"TarTarzst_Opt"_qs, u"-xfo"_qs},
        {u"TarTzst_Opt"_qs, u"-xfo"_qs},
        {u"TarBz2_Opt"_qs, u"-Gxf"_qs},
        {u"TarXz_Opt"_qs, u"-Gxf"_qs},
        {u"TarLzma_Opt"_qs, u"-Gxf"_qs},
        {u"TarZst_Opt"_qs, u"-Gxf"_qs},
    };
}

// Every test starts with no stored file, a fresh current directory of its own and a scrambled
// record. The record and the configuration folder are shared by the whole process, so SetUp and
// TearDown have to clean up what one test could pass to the next.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(configHome().isValid());
        // ReadOnlyConfigFolderRefusesTheWrite takes the write permission away. It must be back
        // before the removals below can work.
        chmod(QFile::encodeName(configHome().path()).constData(), 0700);
        // RefusedWriteIsNotReportedAsSaved puts a folder in the file's place. This call removes
        // such a folder, and the next one removes a file or a link.
        QDir(iniPath()).removeRecursively();
        QFile::remove(iniPath());
        // Taken before setCurrent below, because TearDown returns to it.
        savedCurrent = QDir::currentPath();
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        // Tests that call Setting_Load() start from values that differ from the defaults, so a
        // default found afterwards was really set by the load.
        scramble(appSettings());
    }
    void TearDown() override {
        chmod(QFile::encodeName(configHome().path()).constData(), 0700);
        // The work folder is deleted with the fixture, after TearDown. Leaving it first keeps the
        // process from standing in a folder that no longer exists.
        QDir::setCurrent(savedCurrent);
        // The folder fields take the current directory, so the reset comes after the return to the
        // old one.
        resetAppSettings();
    }

    // GoogleTest builds a new fixture object for each test, so this folder is new every time,
    // unlike configHome().
    QTemporaryDir work;
    QString savedCurrent;
};

} // namespace

TEST_F(SettingsStore, KeysInTheirOrder) {
    QStringList expected;
    // The texts are not looked at here, so an empty folder will do.
    for (const auto &[key, text] : firstRunTable(QString()))
        expected.append(key);
    EXPECT_EQ(Setting_Keys(), expected);
    EXPECT_EQ(Setting_FilePath(), iniPath());
}

TEST_F(SettingsStore, FirstRunGivesEveryDefault) {
    // These two are set before the load to prove that it leaves them alone. No key in the table
    // stands for them.
    appSettings().extract.lzh.available = true;
    appSettings().extract.lzh.version = 213;
    Setting_Load();
    const QString current = QDir::toNativeSeparators(work.path());
    QMap<QString, QString> expected;
    for (const auto &[key, text] : firstRunTable(current))
        expected[key] = text;
    // Comparing whole maps also fails on a key that one side lacks, not just on a differing value.
    EXPECT_EQ(fieldsAsText(appSettings()), expected);
    EXPECT_TRUE(appSettings().extract.lzh.available); // never stored, so never loaded
    EXPECT_EQ(appSettings().extract.lzh.version, 213);

    // resetAppSettings() gives the same record.
    resetAppSettings();
    EXPECT_EQ(fieldsAsText(appSettings()), expected);

    // Saving writes exactly the record's keys in their text forms, in one section.
    ASSERT_TRUE(Setting_Save());
    // The file is read by the test's own parser, so an error shared by the writing and reading
    // side of the store cannot hide.
    const ParsedIni ini = parseRaw();
    EXPECT_EQ(ini.strayLines, 0);
    ASSERT_EQ(ini.sections.keys(), QStringList{u"Pelimoor%20Win32"_qs});
    EXPECT_EQ(ini.sections.first(), expected);
}

TEST_F(SettingsStore, FolderDefaultsFollowTheCurrentDirectory) {
    // A second folder, different from the one SetUp entered, shows that the default is looked up
    // at each load and not remembered from an earlier one.
    QTemporaryDir other;
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    Setting_Load();
    const QString current = QDir::toNativeSeparators(other.path());
    EXPECT_EQ(appSettings().dirIn, current);
    EXPECT_EQ(appSettings().lastDirOut, current);
    // The root is the one path that ends in its separator. It must come back as "/" and not be
    // shortened to nothing.
    ASSERT_TRUE(QDir::setCurrent(u"/"_qs));
    Setting_Load();
    EXPECT_EQ(appSettings().dirOut, u"/"_qs);
}

TEST_F(SettingsStore, RoundTripOfEveryField) {
    // A reference to the one global record, so changes through it are what Setting_Save() writes,
    // and it shows what Setting_Load() reads.
    AppSettings &a = appSettings();
    a.extract.lzh.option = u""_qs; // an empty option text stays empty
    a.extract.zip.option = u"-x, -o"_qs;
    // Quotes, a semicolon and a hash sign all have to survive as plain text. Written unescaped,
    // the semicolon would start a comment for an INI reader.
    a.extract.ish.option = u"\"/m\" ;not a comment #nor this"_qs;
    a.extract.arj.option = u"  x -+  "_qs;
    // QSettings marks encoded values with a leading "@", as in "@Variant(...)". A user's text of
    // that look must come back as text and not be decoded.
    a.extract.cab.option = u"@Variant(not one)"_qs;
    a.extract.tar.tarOption = u"a\\b=c"_qs;
    // Japanese text, a tab and a closing no-break space, which trimming of white space would
    // remove.
    a.extract.tar.zOption = u"行\t列\u00A0"_qs;
    a.dirIn = u"/home/ユーザー/書庫/"_qs;
    a.dirOut = u"C:\\出力\\"_qs;
    a.lastDirIn = u"/media/u/STICK [STICK]"_qs;
    a.lastDirOut = u"/"_qs;
    a.fontName = u"ＭＳ 明朝"_qs;
    // The lowest value that int16_t can hold.
    a.fontSize = -32768;
    a.extract.postAction = PostDelete;
    const QMap<QString, QString> saved = fieldsAsText(a);
    ASSERT_TRUE(Setting_Save());

    // The record is spoiled between save and load, so equality below can only come from the file.
    scramble(a);
    a.extract.lzh.option = u"not empty"_qs;
    Setting_Load();
    EXPECT_EQ(fieldsAsText(a), saved);

    // A second save of the same record writes the same file.
    const QByteArray first = readRaw();
    // Saving must not depend on how often it was done: no key is added and no value is escaped a
    // second time.
    ASSERT_TRUE(Setting_Save());
    EXPECT_EQ(readRaw(), first);
}

// Folders named in CP932 bytes: the file holds their bytes, a fresh read
// gives the same paths, and the plain text an earlier save wrote still reads.
TEST_F(SettingsStore, FoldersThatAreNotUtf8KeepTheirBytes) {
    AppSettings &a = appSettings();
    // These bytes are not valid UTF-8. Decoding them as such would replace them, and the folder
    // could no longer be opened by its stored name.
    a.lastDirIn = Path_Decode("/media/u/\x83\x65\x83\x58\x83\x67");
    // The second byte of the first character is 0x5c, the ASCII backslash, which is also the INI
    // escape sign. Quotes and a comma follow, so several kinds of escaping meet in one value.
    a.lastDirOut = Path_Decode("/home/u/\x95\x5c \"x\",y");
    a.dirIn = u"/home/ユーザー/書庫"_qs;
    const QMap<QString, QString> saved = fieldsAsText(a);
    ASSERT_TRUE(Setting_Save());
    const QByteArray written = readRaw();
    // Byte 0x65 is the letter e, a hex digit, so it is escaped as well: "\x83e" would read as a
    // longer hex number. X and g are not hex digits and may stand plainly after an escape.
    EXPECT_TRUE(written.contains("OldDir_In=@ByteArray(/media/u/\\x83\\x65\\x83X\\x83g)"))
        << written.toStdString();
    // A folder that is valid UTF-8 stays readable text in the file. The byte form is kept for
    // paths that need it.
    EXPECT_TRUE(written.contains("Dir_In=/home/ユーザー/書庫")) << written.toStdString();

    writeRaw(written); // read anew from the file, not from QSettings' cache
    scramble(a);
    Setting_Load();
    EXPECT_EQ(fieldsAsText(a), saved);
    // Compares the encoded bytes too, since these are what the file system is given.
    EXPECT_EQ(Path_Encode(a.lastDirOut), QByteArray("/home/u/\x95\x5c \"x\",y"));

    // Values without the @ByteArray mark are read as plain UTF-8. The comma in the second must not
    // turn it into a list.
    writeSection({"OldDir_In=/home/u/テスト", "OldDir_Out=/tmp/a,b"});
    Setting_Load();
    EXPECT_EQ(a.lastDirIn, u"/home/u/テスト"_qs);
    EXPECT_EQ(a.lastDirOut, u"/tmp/a,b"_qs);
}

TEST_F(SettingsStore, HandEditedValues) {
    const QString current = QDir::toNativeSeparators(work.path());
    // Each row holds the line written by hand, the key it belongs to in the table's spelling, and
    // the text its field must then have. Numbers count as booleans: 0 and 0.0 are False, while -1,
    // 2 and 1.5 are True. A value that cannot be read gives the default of that key, so "yes"
    // leaves Lzh True and "garbage" leaves Lzh_Exe False.
    const struct {
        QByteArray line;
        QString key;
        QString expected;
    } table[] = {
        {"Lzh=-1", u"Lzh"_qs, u"True"_qs},
        {"Lzh=0", u"Lzh"_qs, u"False"_qs},
        {"Lzh=TRUE", u"Lzh"_qs, u"True"_qs},
        {"Lzh=fAlSe", u"Lzh"_qs, u"False"_qs},
        {"Lzh=2", u"Lzh"_qs, u"True"_qs},
        {"Lzh=\" 0 \"", u"Lzh"_qs, u"False"_qs},
        {"Lzh=0.0", u"Lzh"_qs, u"False"_qs},
        {"Lzh=yes", u"Lzh"_qs, u"True"_qs}, // no boolean: the default
        {"Lzh_Exe=garbage", u"Lzh_Exe"_qs, u"False"_qs},
        {"Lzh_Exe=", u"Lzh_Exe"_qs, u"False"_qs},
        {"Lzh_Exe=1.5", u"Lzh_Exe"_qs, u"True"_qs},
        {"Lzh_Exe=@Invalid()", u"Lzh_Exe"_qs, u"False"_qs},
        {"Lzh_Exe=True, False", u"Lzh_Exe"_qs, u"False"_qs},
        {"Lzh_Opt=", u"Lzh_Opt"_qs, u""_qs}, // empty stays empty
        {"Lzh_Opt=\"x -+, y\"", u"Lzh_Opt"_qs, u"x -+, y"_qs},
        {"Lzh_Opt=x -+,y", u"Lzh_Opt"_qs, u"x -+,y"_qs},
        {"Lzh_Opt=@Invalid()", u"Lzh_Opt"_qs, u"x -+"_qs},
        // Option texts as the user wrote them: commas, ";" and surrounding
        // spaces are text, not INI syntax; a quoted value is INI syntax.
        {"Zip_Opt=-x, -y", u"Zip_Opt"_qs, u"-x, -y"_qs},
        {"Arj_Opt=x -+ ;note", u"Arj_Opt"_qs, u"x -+ ;note"_qs},
        {"Lzh_Opt= x -+ ", u"Lzh_Opt"_qs, u" x -+ "_qs},
        {"TarGz_Opt=-Gxf\r", u"TarGz_Opt"_qs, u"-Gxf"_qs}, // a CR LF line end
        {"Cab_Opt=\"-x -n \"", u"Cab_Opt"_qs, u"-x -n "_qs},
        {"Ish_Opt=/m # not a comment", u"Ish_Opt"_qs, u"/m # not a comment"_qs},
        {"Dir_Out=/mnt/a;b, c", u"Dir_Out"_qs, u"/mnt/a;b, c"_qs},
        // Keys in any letter case, as the platform's own store reads them.
        {"zip_opt=-x -o", u"Zip_Opt"_qs, u"-x -o"_qs},
        {"LZH=False", u"Lzh"_qs, u"False"_qs},
        {"ucase=0", u"UCase"_qs, u"False"_qs},
        {"FONT_SIZE=12", u"Font_Size"_qs, u"12"_qs},
        {"File=3", u"File"_qs, u"3"_qs},
        {"File=4", u"File"_qs, u"0"_qs},
        {"File=-1", u"File"_qs, u"0"_qs},
        {"File=2.5", u"File"_qs, u"2"_qs}, // rounded half to even
        {"File=abc", u"File"_qs, u"0"_qs},
        {"Font_Size=12", u"Font_Size"_qs, u"12"_qs},
        {"Font_Size=-1", u"Font_Size"_qs, u"-1"_qs},
        {"Font_Size=40000", u"Font_Size"_qs, u"10"_qs}, // outside 16 bits
        {"Font_Size=32767", u"Font_Size"_qs, u"32767"_qs},
        {"Font_Size=32768", u"Font_Size"_qs, u"10"_qs},
        {"Font_Size=-32769", u"Font_Size"_qs, u"10"_qs},
        {"Font_Size=0x10", u"Font_Size"_qs, u"10"_qs},
        {"Font_Size=1,000", u"Font_Size"_qs, u"10"_qs},
        {"Font_Name=", u"Font_Name"_qs, u""_qs},
        {"Font_Name=ＭＳ ゴシック", u"Font_Name"_qs, u"ＭＳ ゴシック"_qs},
        {"Dir_In=@Invalid()", u"Dir_In"_qs, current},
        {"Dir_Out=/mnt/out/", u"Dir_Out"_qs, u"/mnt/out/"_qs},
    };
    // Each row is a separate load from a file holding that one line.
    for (const auto &row : table) {
        SCOPED_TRACE(row.line.toStdString());
        writeSection({row.line});
        // Needed in each round, because the previous load left defaults in the record that would
        // otherwise pass for results of this one.
        scramble(appSettings());
        Setting_Load();
        const QMap<QString, QString> fields = fieldsAsText(appSettings());
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(fields.value(row.key).toStdString(), row.expected.toStdString());
        // Every other key is absent and takes its default.
        for (const auto &[key, text] : firstRunTable(current))
            if (key != row.key)
                EXPECT_EQ(fields.value(key), text) << key.toStdString();
    }
}

// A hand-edited option text survives a save and a load unchanged; the saved
// file spells each key once, as the table does.
TEST_F(SettingsStore, HandEditedTextsSurviveASave) {
    // Three of these keys are spelled in lower case on purpose, and Main_Left is not part of the
    // record that Setting_Save() writes.
    writeSection({"zip_opt=-x, -y", "Arj_Opt=x -+ ;note", "lzh_opt= x -+ ", "Zip_Exe=True", "main_left=300"});
    Setting_Load();
    ASSERT_TRUE(Setting_Save());
    // Read under the table's spelling although the file was written with "main_left". The fallback
    // of 100 would show that the key was not found.
    EXPECT_EQ(Setting_ReadText(u"Main_Left"_qs, u"100"_qs), u"300"_qs);
    // The write replaces the lower-case entry. If it added a second one, the check for "main_left"
    // below would fail.
    ASSERT_TRUE(Setting_WriteText(u"Main_Left"_qs, u"400"_qs));
    const QMap<QString, QString> stored = parseRaw().sections.value(u"Pelimoor%20Win32"_qs);
    EXPECT_FALSE(stored.contains(u"zip_opt"_qs));
    EXPECT_FALSE(stored.contains(u"lzh_opt"_qs));
    EXPECT_FALSE(stored.contains(u"main_left"_qs));
    EXPECT_EQ(stored.value(u"Main_Left"_qs), u"400"_qs);
    // The hand-written value had no quotes. The save adds them, because a bare comma or semicolon
    // is INI syntax, and parseRaw() shows them since it does not decode.
    EXPECT_EQ(stored.value(u"Zip_Opt"_qs), u"\"-x, -y\""_qs);
    EXPECT_EQ(stored.value(u"Arj_Opt"_qs), u"\"x -+ ;note\""_qs);
    scramble(appSettings());
    Setting_Load();
    EXPECT_EQ(appSettings().extract.zip.option, u"-x, -y"_qs);
    EXPECT_EQ(appSettings().extract.arj.option, u"x -+ ;note"_qs);
    // The leading and the trailing space are part of the option and must survive both the save and
    // the load.
    EXPECT_EQ(appSettings().extract.lzh.option, u" x -+ "_qs);
    EXPECT_TRUE(appSettings().extract.zip.exe);
}

// A section full of keys that are none of the program's: its own keys are
// found in any letter case among them, the others are kept (each once) by a
// save, and writes in a batch reach the file together at its end.
TEST_F(SettingsStore, ForeignKeysAreKeptAndWritesOfABatchComeTogether) {
    QList<QByteArray> lines;
    for (int i = 0; i < 3000; ++i) {
        // The number is in the key and in the value, so the check after the save can tell whether
        // each value stayed with its key.
        lines.append("Junk_" + QByteArray::number(i) + "=value " + QByteArray::number(i));
        if (i == 1000)
            lines.append("LZH=False");
        // The program's own keys stand deep among the foreign ones, in other letter cases and, for
        // Font_Size, with spaces around the "=" and at the line's end.
        if (i == 2000)
            lines += {"zip_opt=-x, -y", "main_left=300", "Font_Size = 14 "};
    }
    writeSection(lines);
    scramble(appSettings());
    Setting_Load();
    EXPECT_FALSE(appSettings().extract.lzh.enabled);
    EXPECT_EQ(appSettings().extract.zip.option, u"-x, -y"_qs);
    EXPECT_EQ(appSettings().fontSize, 14);
    EXPECT_EQ(Geometry_Read(GeometryKey::MainLeft), 300);
    EXPECT_EQ(Setting_ReadText(u"Junk_17"_qs, u"-"_qs), u"value 17"_qs); // a key of no form of ours

    // The raw bytes, kept to show exactly when the file changes.
    const QByteArray before = readRaw();
    {
        // Writes are held back while this object lives and go to the file when the block ends. It
        // needs a name: an unnamed temporary would be destroyed in the same statement.
        const Setting_WriteBatch batch;
        EXPECT_TRUE(Geometry_Write(GeometryKey::AboutLeft, 111));
        EXPECT_TRUE(Geometry_Write(GeometryKey::AboutTop, 222));
        EXPECT_EQ(Geometry_Read(GeometryKey::AboutLeft), 111); // read back before it is written
        // Two writes have succeeded by now, yet the file is still unchanged, byte for byte.
        EXPECT_EQ(readRaw(), before);
    }
    // Read after the closing brace, when the batch has ended and both values must be in the file.
    QMap<QString, QString> stored = parseRaw().sections.value(u"Pelimoor%20Win32"_qs);
    EXPECT_EQ(stored.value(GeometryKey::AboutLeft), u"111"_qs);
    EXPECT_EQ(stored.value(GeometryKey::AboutTop), u"222"_qs);

    {
        // Setting_Save writes at once, batch or not.
        const Setting_WriteBatch batch;
        ASSERT_TRUE(Setting_Save());
        // Checked while the batch is still open, so the change can only come from the save itself.
        EXPECT_NE(readRaw(), before);
    }
    const ParsedIni ini = parseRaw();
    stored = ini.sections.value(u"Pelimoor%20Win32"_qs);
    int junk = 0;
    // For "Junk_17" the part from the sixth character on is "17", so the value has to be "value
    // 17". Each match adds one.
    for (const auto &[key, value] : stored.asKeyValueRange())
        if (key.startsWith(u"Junk_"))
            junk += value == u"value "_qs + key.mid(5);
    EXPECT_EQ(junk, 3000);
    // The table has 71 keys, which makes 3000 + 71 + 3 = 3074 entries. A foreign key that was lost
    // or a second spelling that was kept would change the sum.
    EXPECT_EQ(stored.size(),
              3000 + Setting_Keys().size() + 3); // the junk, the record, Main_Left and About's two
    EXPECT_FALSE(stored.contains(u"LZH"_qs));
    EXPECT_EQ(stored.value(u"Lzh"_qs), u"False"_qs);
    // Counted in the raw bytes, because the parsed map would show a key written twice as one.
    EXPECT_EQ(readRaw().count("Junk_1234="), 1);
}

TEST_F(SettingsStore, SaveOverwritesValuesEditedMeanwhile) {
    // No file exists yet, so the record holds the defaults, among them a Font_Size of 10.
    Setting_Load();
    appSettings().extract.zip.enabled = false;
    // Stands for a user who edits the file while the program runs. The record in memory does not
    // learn of it, so Zip stays False and Font_Size 10.
    writeSection({"Zip=True", "Font_Size=14", "Main_Left=300"});
    ASSERT_TRUE(Setting_Save());
    const QMap<QString, QString> stored = parseRaw().sections.value(u"Pelimoor%20Win32"_qs);
    EXPECT_EQ(stored.value(u"Zip"_qs), u"False"_qs);
    EXPECT_EQ(stored.value(u"Font_Size"_qs), u"10"_qs);
    EXPECT_EQ(stored.value(u"Main_Left"_qs), u"300"_qs); // other keys of the section stay
    // The 71 keys of the record and Main_Left make 72.
    EXPECT_EQ(stored.size(), firstRunTable(QString()).size() + 1);
}

TEST_F(SettingsStore, DamagedFilesGiveDefaultsAndAreWrittenWhole) {
    QByteArray random(4096, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(20261220);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    // The rows differ in what Zip still reads as: False where an intact "Zip=" line follows the
    // section header, True where none is found. The control bytes need an explicit length because
    // they begin with a zero byte, which would end a C string. The count of 42 stops just before
    // the last line end.
    const struct {
        const char *name;
        QByteArray bytes;
        QString zip; // what Zip reads as
    } table[] = {
        {"truncated", "[Pelimoor%20Win32]\nZip=False\nLzh_Opt=x -+\nCab=TR", u"False"_qs},
        {"cut in the section name", "[Pelimoor%20Wi", u"True"_qs},
        {"random bytes", random, u"True"_qs},
        {"random bytes, then the section", random + "\n[Pelimoor%20Win32]\nZip=False\n", u"False"_qs},
        {"control bytes", QByteArray("\0\1\2[[[=\n=\n]]]\n[Pelimoor%20Win32]\nZip=False\n", 42), u"False"_qs},
        {"invalid UTF-8", "[Pelimoor%20Win32]\nFont_Name=\xff\xfe\x80\nZip=0\n", u"False"_qs},
        {"empty", "", u"True"_qs},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        // Each row starts without the file that the row before it saved.
        QFile::remove(iniPath());
        writeRaw(row.bytes);
        scramble(appSettings());
        Setting_Load();
        QMap<QString, QString> fields = fieldsAsText(appSettings());
        EXPECT_EQ(fields.value(u"Zip"_qs), row.zip);
        EXPECT_EQ(fields.value(u"Lzh"_qs), u"True"_qs);
        // In the truncated row the file ends in "Cab=TR", which is no boolean, so Cab falls back
        // to True like a missing key.
        EXPECT_EQ(fields.value(u"Cab"_qs), u"True"_qs);

        ASSERT_TRUE(Setting_Save());
        const ParsedIni ini = parseRaw();
        // The damaged lines are gone after the save: the file now consists of headers and key
        // lines.
        EXPECT_EQ(ini.strayLines, 0);
        ASSERT_TRUE(ini.sections.contains(u"Pelimoor%20Win32"_qs));
        const QMap<QString, QString> stored = ini.sections.value(u"Pelimoor%20Win32"_qs);
        // Compares just the record's keys, since whatever else the store read from the damaged
        // bytes may still be in the file.
        for (const auto &[key, text] : fields.asKeyValueRange())
            EXPECT_EQ(stored.value(key), text) << key.toStdString();

        // The file now reads back as saved.
        scramble(appSettings());
        Setting_Load();
        EXPECT_EQ(fieldsAsText(appSettings()), fields);
    }
}

TEST_F(SettingsStore, DeleteAllThenFirstRun) {
    // SetUp removed the file, so this call finds nothing to delete.
    EXPECT_TRUE(Setting_DeleteAll()); // nothing stored yet is no error
    appSettings().fontBold = true;
    ASSERT_TRUE(Setting_Save());
    // Geometry and window state lie outside the record but in the same file, so deleting has to
    // remove them as well.
    ASSERT_TRUE(Geometry_Write(GeometryKey::MainLeft, 555));
    ASSERT_TRUE(WindowState_Write(2));
    ASSERT_TRUE(QFile::exists(iniPath()));

    EXPECT_TRUE(Setting_DeleteAll());
    EXPECT_FALSE(QFile::exists(iniPath()));
    Setting_Load();
    QMap<QString, QString> expected;
    for (const auto &[key, text] : firstRunTable(QDir::toNativeSeparators(work.path())))
        expected[key] = text;
    EXPECT_EQ(fieldsAsText(appSettings()), expected);
    // 555 was stored above. Reading 100 shows that no value is left over in memory after the file
    // is gone.
    EXPECT_EQ(Geometry_Read(GeometryKey::MainLeft), 100);
    // With nothing stored the argument comes back, so 0 and not the 2 written above.
    EXPECT_EQ(WindowState_Read(0), 0);
}

TEST_F(SettingsStore, GeometryKeys) {
    using namespace GeometryKey;
    // Read before anything is written, so these are the values the engine uses at first run.
    const struct {
        QString key;
        float byDefault;
    } defaults[] = {
        {MainLeft, 100},    {MainTop, 100},    {MainWidth, 6400},    {MainHeight, 6400},
        {AboutLeft, 100},   {AboutTop, 100},   {OptionLeft, 100},    {OptionTop, 100},
        {DefaultLeft, 100}, {DefaultTop, 100}, {DefaultWidth, 5000}, {DefaultHeight, 5000},
        {MkdirLeft, 100},   {MkdirTop, 100},   {MkdirWidth, 4000},
    };
    for (const auto &row : defaults)
        EXPECT_EQ(Geometry_Read(row.key), row.byDefault) << row.key.toStdString();
    EXPECT_EQ(WindowState_Read(1), 1); // the window's own state when nothing is stored

    // The fractions are exact in binary, which allows the equality check on float below. Whole
    // numbers are stored without a decimal point.
    const struct {
        float written;
        QString text;
    } writes[] = {
        {100, u"100"_qs}, {1234.5f, u"1234.5"_qs}, {-300, u"-300"_qs}, {0, u"0"_qs}, {0.25f, u"0.25"_qs}};
    for (const auto &row : writes) {
        ASSERT_TRUE(Geometry_Write(MainWidth, row.written));
        EXPECT_EQ(parseRaw().sections.value(u"Pelimoor%20Win32"_qs).value(MainWidth), row.text);
        EXPECT_EQ(Geometry_Read(MainWidth), row.written);
    }

    // Exponents are read, so 1e3 gives 1000, but 1e39 is beyond the range of float and gives the
    // default of 100, as do "abc" and an empty value.
    const struct {
        QByteArray line;
        float expected;
    } edits[] = {{"Main_Top=12.25", 12.25f}, {"Main_Top=abc", 100},  {"Main_Top=", 100},
                 {"Main_Top=1e3", 1000},     {"Main_Top=1e39", 100}, {"Main_Top=-7", -7}};
    for (const auto &row : edits) {
        writeSection({row.line});
        EXPECT_EQ(Geometry_Read(MainTop), row.expected) << row.line.toStdString();
    }

    // The argument below is 1. The values 0 and 2 are taken from the file, while 3, -1 and "max"
    // are refused and give the argument back.
    const struct {
        QByteArray line;
        int16_t expected;
    } states[] = {{"Main_WindowState=2", 2},
                  {"Main_WindowState=0", 0},
                  {"Main_WindowState=3", 1},
                  {"Main_WindowState=-1", 1},
                  {"Main_WindowState=max", 1}};
    for (const auto &row : states) {
        writeSection({row.line});
        EXPECT_EQ(WindowState_Read(1), row.expected) << row.line.toStdString();
    }
    ASSERT_TRUE(WindowState_Write(2));
    EXPECT_EQ(parseRaw().sections.value(u"Pelimoor%20Win32"_qs).value(MainWindowState), u"2"_qs);

    // Geometry writes leave the record's keys alone, and a save keeps the geometry.
    Setting_Load();
    ASSERT_TRUE(Setting_Save());
    // Written between two saves, to show that the second save keeps a key it does not own.
    ASSERT_TRUE(Geometry_Write(MkdirWidth, 4321));
    ASSERT_TRUE(Setting_Save());
    const QMap<QString, QString> stored = parseRaw().sections.value(u"Pelimoor%20Win32"_qs);
    EXPECT_EQ(stored.value(MkdirWidth), u"4321"_qs);
    EXPECT_EQ(stored.value(MainWindowState), u"2"_qs);
    // The last writeSection() above replaced the file, so Main_Top and Main_Width are gone. What
    // remains is the 71 keys, Main_WindowState and the width just written, 73 in all.
    EXPECT_EQ(stored.size(), firstRunTable(QString()).size() + 2);
}

TEST_F(SettingsStore, RefusedWriteIsNotReportedAsSaved) {
    // The file's place is taken by a folder: refused for root as well.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    EXPECT_FALSE(Setting_Save());
    EXPECT_FALSE(Geometry_Write(GeometryKey::MainLeft, 200));
    // Unlike in DeleteAllThenFirstRun, something does stand at the path here, and it cannot be
    // deleted as a file.
    EXPECT_FALSE(Setting_DeleteAll());
    Setting_Load(); // unreadable: every default
    // The fixture set 99, so 10 shows that the load ran to its end and set the default.
    EXPECT_EQ(appSettings().fontSize, 10);
    QDir(iniPath()).removeRecursively();
}

// Something other than a regular file in the store's place (a FIFO, a
// device, either behind a link): start-up reads every default without
// waiting, and shut-down refuses the write and leaves the thing as it was.
TEST_F(SettingsStore, AFifoOrADeviceAsTheFileIsNeitherReadNorReplaced) {
    const QByteArray ini = QFile::encodeName(iniPath());
    // The target of the links lies in the work folder, away from the configuration folder, so the
    // link alone stands in the file's place.
    const QByteArray node = QFile::encodeName(work.path() + u"/node"_qs);
    struct Case {
        const char *what;
        std::function<bool()> make; // false: cannot be made here
        bool link;
    };
    // Without a link the FIFO is made at the INI path itself, otherwise at the node path. The
    // lambdas hold references to both byte arrays, which outlive them. Making a device needs root,
    // so that row reports false for other users.
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(ini.constData(), 0600) == 0; }, false},
        {"a link to a FIFO", [&] { return mkfifo(node.constData(), 0600) == 0; }, true},
        {"a link to a device",
         [&] { return geteuid() == 0 && mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(iniPath());
        QFile::remove(work.path() + u"/node"_qs);
        // A case that cannot be made on this system is passed over and does not fail the test.
        if (!c.make())
            continue;
        if (c.link)
            ASSERT_EQ(symlink(node.constData(), ini.constData()), 0);
        scramble(appSettings());
        // Opening a FIFO for reading waits until someone opens it for writing, and nobody does
        // here. A store that opened it in the plain way would hang the test at this point.
        Setting_Load();
        EXPECT_EQ(appSettings().fontSize, 10);
        EXPECT_EQ(appSettings().extract.lzh.option, u"x -+"_qs);
        EXPECT_EQ(Geometry_Read(GeometryKey::MainLeft), 100);
        EXPECT_FALSE(Setting_Save());
        EXPECT_FALSE(Geometry_Write(GeometryKey::MainLeft, 200));
        EXPECT_FALSE(Setting_DeleteAll());
        struct stat st;
        // stat follows the link, so it reports the kind of the target. Had the save renamed a new
        // file over the link, a regular file would show here. Had the path been removed, the call
        // would fail.
        ASSERT_EQ(stat(ini.constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "replaced by a regular file";
        // The store must go on naming its own path and not the target of the link.
        EXPECT_EQ(Setting_FilePath(), iniPath());
        QFile::remove(iniPath());
        QFile::remove(work.path() + u"/node"_qs);
    }
}

TEST_F(SettingsStore, ReadOnlyConfigFolderRefusesTheWrite) {
    // Permission bits do not stop root, so the refusal could not be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: a read-only folder does not refuse the write";
    // The file has to exist first, so that there is something to stay unchanged.
    ASSERT_TRUE(Setting_Save());
    const QByteArray before = readRaw();
    // A value other than the saved one, so that a write which got through would change the bytes.
    appSettings().fontSize = 12;
    // The folder loses its write permission while the file keeps its own. The save must be refused
    // even so.
    ASSERT_EQ(chmod(QFile::encodeName(configHome().path()).constData(), 0500), 0);
    EXPECT_FALSE(Setting_Save());
    EXPECT_FALSE(Geometry_Write(GeometryKey::MainLeft, 200));
    EXPECT_EQ(readRaw(), before);
    // Second case: now the file is read-only as well.
    ASSERT_EQ(chmod(QFile::encodeName(iniPath()).constData(), 0400), 0);
    EXPECT_FALSE(Setting_Save());
    EXPECT_EQ(readRaw(), before);
    // Gives the file its permission back. The folder gets its own back in TearDown.
    chmod(QFile::encodeName(iniPath()).constData(), 0600);
}

namespace {

// Each key bound to its own field, checked against a table written apart from
// the code's key list: key, field (reached directly) and default text. A key
// written by hand must change its field alone; a field set alone must change
// its key alone. Two keys bound to each other's fields fail here.
struct BoundKey {
    // Exactly one of the three functions below is set for each key, and which one it is tells the
    // type of the key. Each returns a reference, so the same function serves to read and to set
    // the field.
    const char *key;
    std::function<bool &(AppSettings &)> flag;      // boolean keys
    std::function<int16_t &(AppSettings &)> number; // integer keys
    std::function<QString &(AppSettings &)> text;   // text keys
    QString byDefault;                              // "" for the folder keys: the current directory
};

QList<BoundKey> boundKeys() {
    using A = AppSettings;
    // The helpers take plain function pointers, to which lambdas without captures convert. The "->
    // bool &" in each row is needed: without it the lambda would return a copy and not convert.
    const auto b = [](const char *key, bool &(*field)(A &), const char *d) {
        return BoundKey{key, field, {}, {}, QString::fromLatin1(d)};
    };
    const auto i = [](const char *key, int16_t &(*field)(A &), const char *d) {
        return BoundKey{key, {}, field, {}, QString::fromLatin1(d)};
    };
    // Takes a QString for the default because that of Font_Name is not Latin-1, which the other
    // two helpers assume.
    const auto t = [](const char *key, QString &(*field)(A &), const QString &d) {
        return BoundKey{key, {}, {}, field, d};
    };
    // A new key needs a row here and one in firstRunTable(). EachKeyIsBoundToItsOwnField compares
    // the sizes of the two tables first.
    return {
        b(
            "Lzh", [](A &a) -> bool & { return a.extract.lzh.enabled; }, "True"),
        b(
            "Zip", [](A &a) -> bool & { return a.extract.zip.enabled; }, "True"),
        b(
            "Ish", [](A &a) -> bool & { return a.extract.ish.enabled; }, "True"),
        b(
            "Arj", [](A &a) -> bool & { return a.extract.arj.enabled; }, "True"),
        b(
            "Tar", [](A &a) -> bool & { return a.extract.tar.enabled; }, "True"),
        b(
            "Cab", [](A &a) -> bool & { return a.extract.cab.enabled; }, "True"),
        b(
            "Lzh_Exe", [](A &a) -> bool & { return a.extract.lzh.exe; }, "False"),
        b(
            "Zip_Exe", [](A &a) -> bool & { return a.extract.zip.exe; }, "False"),
        b(
            "Arj_Exe", [](A &a) -> bool & { return a.extract.arj.exe; }, "False"),
        b(
            "Cab_Exe", [](A &a) -> bool & { return a.extract.cab.exe; }, "False"),
        b(
            "Lzh_X", [](A &a) -> bool & { return a.extract.lzh.x; }, "False"),
        b(
            "Lzh_Lha", [](A &a) -> bool & { return a.extract.lzh.lha; }, "False"),
        b(
            "Ish_Log", [](A &a) -> bool & { return a.extract.ish.log; }, "False"),
        i(
            "File", [](A &a) -> int16_t & { return a.extract.postAction; }, "0"),
        b(
            "Tar_Tar", [](A &a) -> bool & { return a.extract.tar.tar; }, "True"),
        b(
            "Tar_Targz", [](A &a) -> bool & { return a.extract.tar.targz; }, "True"),
        b(
            "Tar_Tgz", [](A &a) -> bool & { return a.extract.tar.tgz; }, "True"),
        b(
            "Tar_Tarz", [](A &a) -> bool & { return a.extract.tar.tarz; }, "True"),
        b(
            "Tar_Taz", [](A &a) -> bool & { return a.extract.tar.taz; }, "True"),
        b(
            "Tar_Gz", [](A &a) -> bool & { return a.extract.tar.gz; }, "True"),
        b(
            "Tar_Z", [](A &a) -> bool & { return a.extract.tar.z; }, "True"),
        t(
            "Lzh_Opt", [](A &a) -> QString & { return a.extract.lzh.option; }, u"x -+"_qs),
        t(
            "Zip_Opt", [](A &a) -> QString & { return a.extract.zip.option; }, u"-x"_qs),
        t(
            "Ish_Opt", [](A &a) -> QString & { return a.extract.ish.option; }, u"/m"_qs),
        t(
            "Arj_Opt", [](A &a) -> QString & { return a.extract.arj.option; }, u"x -+"_qs),
        t(
            "Cab_Opt", [](A &a) -> QString & { return a.extract.cab.option; }, u"-x -n"_qs),
        t(
            "TarTar_Opt", [](A &a) -> QString & { return a.extract.tar.tarOption; }, u"-xfo"_qs),
        t(
            "TarTargz_Opt", [](A &a) -> QString & { return a.extract.tar.targzOption; }, u"-xfo"_qs),
        t(
            "TarTgz_Opt", [](A &a) -> QString & { return a.extract.tar.tgzOption; }, u"-xfo"_qs),
        t(
            "TarTarz_Opt", [](A &a) -> QString & { return a.extract.tar.tarzOption; }, u"-xfo"_qs),
        t(
            "TarTaz_Opt", [](A &a) -> QString & { return a.extract.tar.tazOption; }, u"-xfo"_qs),
        t(
            "TarGz_Opt", [](A &a) -> QString & { return a.extract.tar.gzOption; }, u"-Gxf"_qs),
        t(
            "TarZ_Opt", [](A &a) -> QString & { return a.extract.tar.zOption; }, u"-Gxf"_qs),
        t(
            "Dir_In", [](A &a) -> QString & { return a.dirIn; }, QString()),
        t(
            "Dir_Out", [](A &a) -> QString & { return a.dirOut; }, QString()),
        b(
            "Dir_In_Yuko", [](A &a) -> bool & { return a.dirInEnabled; }, "True"),
        b(
            "Dir_Out_Yuko", [](A &a) -> bool & { return a.dirOutEnabled; }, "True"),
        t(
            "OldDir_In", [](A &a) -> QString & { return a.lastDirIn; }, QString()),
        t(
            "OldDir_Out", [](A &a) -> QString & { return a.lastDirOut; }, QString()),
        b(
            "UCase", [](A &a) -> bool & { return a.extract.upperCaseFolders; }, "True"),
        t(
            "Font_Name", [](A &a) -> QString & { return a.fontName; }, u"ＭＳ 明朝"_qs),
        i(
            "Font_Size", [](A &a) -> int16_t & { return a.fontSize; }, "10"),
        b(
            "Font_Bold", [](A &a) -> bool & { return a.fontBold; }, "False"),
        b(
            "Font_Italic", [](A &a) -> bool & { return a.fontItalic; }, "False"),
        b(
            "7z", [](A &a) -> bool & { return a.extract.sevenZip.enabled; }, "True"),
        b(
            "Rar", [](A &a) -> bool & { return a.extract.rar.enabled; }, "True"),
        b(
            "7z_001", [](A &a) -> bool & { return a.extract.sevenZip.volumes; }, "True"),
        b(
            "Tar_Tarbz2", [](A &a) -> bool & { return a.extract.tar.tarbz2; }, "True"),
        b(
            "Tar_Tbz", [](A &a) -> bool & { return a.extract.tar.tbz; }, "True"),
        b(
            "Tar_Tbz2", [](A &a) -> bool & { return a.extract.tar.tbz2; }, "True"),
        b(
            "Tar_Tarxz", [](A &a) -> bool & { return a.extract.tar.tarxz; }, "True"),
        b(
            "Tar_Txz", [](A &a) -> bool & { return a.extract.tar.txz; }, "True"),
        b(
            "Tar_Tarzst", [](A &a) -> bool & { return a.extract.tar.tarzst; }, "True"),
        b(
            "Tar_Tzst", [](A &a) -> bool & { return a.extract.tar.tzst; }, "True"),
        b(
            "Tar_Bz2", [](A &a) -> bool & { return a.extract.tar.bz2; }, "True"),
        b(
            "Tar_Xz", [](A &a) -> bool & { return a.extract.tar.xz; }, "True"),
        b(
            "Tar_Lzma", [](A &a) -> bool & { return a.extract.tar.lzma; }, "True"),
        b(
            "Tar_Zst", [](A &a) -> bool & { return a.extract.tar.zst; }, "True"),
        t(
            "7z_Opt", [](A &a) -> QString & { return a.extract.sevenZip.option; }, u"x"_qs),
        t(
            "Rar_Opt", [](A &a) -> QString & { return a.extract.rar.option; }, u"x"_qs),
        t(
            "TarTarbz2_Opt", [](A &a) -> QString & { return a.extract.tar.tarbz2Option; }, u"-xfo"_qs),
        t(
            "TarTbz_Opt", [](A &a) -> QString & { return a.extract.tar.tbzOption; }, u"-xfo"_qs),
        t(
            "TarTbz2_Opt", [](A &a) -> QString & { return a.extract.tar.tbz2Option; }, u"-xfo"_qs),
        t(
            "TarTarxz_Opt", [](A &a) -> QString & { return a.extract.tar.tarxzOption; }, u"-xfo"_qs),
        t(
            "TarTxz_Opt", [](A &a) -> QString & { return a.extract.tar.txzOption; }, u"-xfo"_qs),
        t(
            "TarTarzst_Opt", [](A &a) -> QString & { return a.extract.tar.tarzstOption; }, u"-xfo"_qs),
        t(
            "TarTzst_Opt", [](A &a) -> QString & { return a.extract.tar.tzstOption; }, u"-xfo"_qs),
        t(
            "TarBz2_Opt", [](A &a) -> QString & { return a.extract.tar.bz2Option; }, u"-Gxf"_qs),
        t(
            "TarXz_Opt", [](A &a) -> QString & { return a.extract.tar.xzOption; }, u"-Gxf"_qs),
        t(
            "TarLzma_Opt", [](A &a) -> QString & { return a.extract.tar.lzmaOption; }, u"-Gxf"_qs),
        t(
            "TarZst_Opt", [](A &a) -> QString & { return a.extract.tar.zstOption; }, u"-Gxf"_qs),
    };
}

// The field of a key in its text form, read through the table alone.
QString boundText(const BoundKey &k, AppSettings &a) {
    // An empty std::function tests as false, so the first one that is set decides. The texts are
    // spelled out here and not taken from boolToText(), which keeps this check independent of the
    // engine.
    if (k.flag)
        return k.flag(a) ? u"True"_qs : u"False"_qs;
    if (k.number)
        return QString::number(k.number(a));
    return k.text(a);
}

// A value other than the key's default, as text.
QString otherThanDefault(const BoundKey &k) {
    if (k.flag)
        return k.byDefault == u"True" ? u"False"_qs : u"True"_qs;
    // The two integer keys are told apart by their defaults: File goes from 0 to 2, a value it
    // accepts, and Font_Size from 10 to 12.
    if (k.number)
        return k.byDefault == u"0" ? u"2"_qs : u"12"_qs;
    // The key is part of the text, as in "Dir_In edited", so no two text keys share a value and a
    // swapped pair cannot look right.
    return QString::fromLatin1(k.key) + u" edited"_qs;
}

} // namespace

TEST_F(SettingsStore, EachKeyIsBoundToItsOwnField) {
    const QString current = QDir::toNativeSeparators(work.path());
    const QList<BoundKey> table = boundKeys();
    // Stops at once when a key was added to one table and not to the other.
    ASSERT_EQ(table.size(), firstRunTable(QString()).size());
    // An empty default stands for the current directory, which is not known when the table is
    // built. The check on text keeps this rule to text keys.
    const auto defaultOf = [&](const BoundKey &k) {
        return k.byDefault.isEmpty() && k.text ? current : k.byDefault;
    };
    for (const BoundKey &row : table) {
        SCOPED_TRACE(row.key);
        const QString value = otherThanDefault(row);

        // Loading: the key written by hand reaches its field and no other.
        writeSection({QByteArray(row.key) + '=' + value.toUtf8()});
        scramble(appSettings());
        Setting_Load();
        // Rows are compared by address, which identifies the row under test within this one list.
        for (const BoundKey &k : table)
            EXPECT_EQ(boundText(k, appSettings()), &k == &row ? value : defaultOf(k)) << "field of " << k.key;

        // Saving: the field set alone reaches its key and no other.
        QFile::remove(iniPath());
        resetAppSettings();
        // Sets the folder fields directly, so the expected texts below do not rest on what the
        // reset puts there.
        for (const BoundKey &k : table)
            if (k.text && k.byDefault.isEmpty())
                k.text(appSettings()) = current;
        // The same function that read the field in the first half now sets it through its
        // reference.
        if (row.flag)
            row.flag(appSettings()) = value == u"True";
        else if (row.number)
            row.number(appSettings()) = static_cast<int16_t>(value.toInt());
        else
            row.text(appSettings()) = value;
        ASSERT_TRUE(Setting_Save());
        // Read by the test's own parser, not through the store. The texts used here need no
        // quotes, so the raw value can be compared directly.
        const QMap<QString, QString> stored = parseRaw().sections.value(u"Pelimoor%20Win32"_qs);
        for (const BoundKey &k : table)
            EXPECT_EQ(stored.value(QString::fromLatin1(k.key)), &k == &row ? value : defaultOf(k))
                << "key " << k.key;
    }
}

// A plain TEST without the fixture, because these functions convert text and touch neither the
// file nor the record.
TEST(SettingTextForms, Conversions) {
    const struct {
        QString text;
        std::optional<bool> expected;
    } booleans[] = {{u"True"_qs, true},        {u"false"_qs, false},       {u"TRUE"_qs, true},
                    {u"-1"_qs, true},          {u"0"_qs, false},           {u" 1 "_qs, true},
                    {u"0.0"_qs, false},        {u"yes"_qs, std::nullopt},  {u""_qs, std::nullopt},
                    {u"nan"_qs, std::nullopt}, {u"Truee"_qs, std::nullopt}};
    // An empty optional means that the text is no boolean. The caller then chooses the default,
    // which is why "yes" gives True for one key and would give False for another.
    for (const auto &row : booleans)
        EXPECT_EQ(textToBool(row.text), row.expected) << row.text.toStdString();

    const struct {
        QString text;
        std::optional<int16_t> expected;
    } integers[] = {{u"0"_qs, 0},
                    {u"-32768"_qs, -32768},
                    {u"32767"_qs, 32767},
                    {u"32768"_qs, std::nullopt},
                    {u"40000"_qs, std::nullopt},
                    {u"1.5"_qs, 2},
                    {u"2.5"_qs, 2},
                    {u" 7 "_qs, 7},
                    {u"seven"_qs, std::nullopt},
                    {u""_qs, std::nullopt},
                    {u"inf"_qs, std::nullopt}};
    // Halves are rounded to the even neighbour, so 1.5 and 2.5 both give 2. The range check lets
    // 32767 through and refuses 32768 with an empty optional, so nothing wraps around.
    for (const auto &row : integers)
        EXPECT_EQ(textToInt16(row.text), row.expected) << row.text.toStdString();

    const struct {
        float value;
        QString text;
    } singles[] = {{100, u"100"_qs},           {6400, u"6400"_qs},     {-15, u"-15"_qs},
                   {0.5f, u"0.5"_qs},          {-0.0f, u"0"_qs},       {1.0f / 3, u"0.33333334"_qs},
                   {16777216, u"16777216"_qs}, {1234.5f, u"1234.5"_qs}};
    // Each row is checked in both directions. One third needs the eight digits 0.33333334 to come
    // back as the same float. Negative zero is written as "0", and the way back still passes
    // because -0.0f equals 0.
    for (const auto &row : singles) {
        EXPECT_EQ(singleToText(row.value), row.text);
        EXPECT_EQ(textToSingle(row.text), row.value);
    }
    // Written with a capital letter, although textToBool() reads any letter case.
    EXPECT_EQ(boolToText(true), u"True"_qs);
    EXPECT_EQ(boolToText(false), u"False"_qs);
    EXPECT_EQ(int16ToText(-5), u"-5"_qs);
}
