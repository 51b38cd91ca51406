// The settings store over QSettings: every value is written as a QString and
// read back as text, so that the text forms are ours and not QSettings' types.
#include "engine/settings_store.h"

#include "engine/app_settings.h"
#include "engine/names/file_names.h"
#include "engine/setting_text_forms.h"
#include "engine/settings_ini_text.h"
#include "engine/settings_keys.h"
#include "engine/window_geometry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <memory>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <sys/stat.h>
#endif

namespace pelimoor {

namespace {

const QString storeSection = QStringLiteral("Pelimoor Win32");

QSettings openStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TRIVO"));
}

// Where QSettings keeps the user-scope INI file of "TRIVO", known without
// opening it (QSettings reads the file as soon as it is made).
QString storePath() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/TRIVO.ini");
#else
    return openStore().fileName();
#endif
}

// The file is absent or a regular file (links followed). A FIFO or a device
// in its place would block the read or be replaced by the write: the store is
// then neither read (defaults) nor written (a refused write).
bool storeUsable() {
#if defined(Q_OS_UNIX)
    struct stat st;
    if (::stat(QFile::encodeName(storePath()).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); // a folder: QSettings refuses it itself
#else
    const QFileInfo info(storePath());
    return !info.exists() || info.isFile() || info.isDir();
#endif
}

// The keys of the section by their letter-case folding, each with the
// spellings the section holds (in the order of childKeys()): a key read or
// written is found among half a million others without a walk over them all.
class KeyIndex {
  public:
    explicit KeyIndex(const QSettings &store) {
        const QStringList keys = store.childKeys();
        spellings_.reserve(keys.size());
        for (const QString &key : keys)
            spellings_[key.toLower()].append(key);
    }
    // The key as the section spells it: exactly, or else the first key that
    // differs only in letter case (the platform's own store ignores case).
    QString spelled(const QSettings &store, const QString &key) const {
        if (store.contains(key))
            return key;
        const auto it = spellings_.constFind(key.toLower());
        return it == spellings_.constEnd() || it->isEmpty() ? key : it->first();
    }
    // The other spellings of key, which a write of key replaces.
    QStringList others(const QString &key) const {
        QStringList list = spellings_.value(key.toLower());
        list.removeAll(key);
        return list;
    }
    void written(const QString &key) { spellings_[key.toLower()] = QStringList{key}; }

  private:
    QHash<QString, QStringList> spellings_;
};

// The stored text of a key, or nothing when it is absent or holds no text. A
// value with unquoted commas, written by hand, reads as a list: its items are
// joined again with ",".
std::optional<QString> storedText(const QSettings &store, const KeyIndex &index, const QString &key) {
    const QString spelled = index.spelled(store, key);
    if (!store.contains(spelled))
        return std::nullopt;
    const QVariant value = store.value(spelled);
    if (value.typeId() == QMetaType::QByteArray)
        return Path_Decode(value.toByteArray()); // a folder whose name is not UTF-8 (putText)
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

// Writes a key's text. A spelling of the key in other letter case, written
// by hand, would stand beside the written one: the written one replaces it.
// A text holding bytes that are not UTF-8 (a folder named in CP932 bytes) is
// written as those bytes, "@ByteArray(...)" with escapes, which reads back
// as the same path; every other text is written as text.
void putText(QSettings &store, KeyIndex &index, const QString &key, const QString &value) {
    for (const QString &other : index.others(key))
        store.remove(other);
    if (Path_HasRawBytes(value))
        store.setValue(key, Path_Encode(value));
    else
        store.setValue(key, value);
    index.written(key);
}

// The program's keys: those of AppSettings and the window places.
const QSet<QByteArray> &programKeys() {
    static const QSet<QByteArray> keys = [] {
        QSet<QByteArray> set;
        for (const QString &key : Setting_Keys())
            set.insert(key.toLower().toLatin1());
        using namespace GeometryKey;
        for (const QString &key : {MainLeft, MainTop, MainWidth, MainHeight, AboutLeft, AboutTop, OptionLeft,
                                   OptionTop, DefaultLeft, DefaultTop, DefaultWidth, DefaultHeight, MkdirLeft,
                                   MkdirTop, MkdirWidth, MainWindowState})
            set.insert(key.toLower().toLatin1());
        return set;
    }();
    return keys;
}

// How a read takes a value that a hand edit may have written without the
// INI syntax.
enum class Form {
    Text,  // as written unless the line uses the INI syntax (Setting_Load's text keys)
    Value, // as QSettings reads it (booleans, numbers, the window places)
};

// The section, open. Reads take the program's keys from the file's lines,
// read in one pass over its bytes; QSettings parses the section (every key
// in it) only for a value in its own syntax or a key of no form of ours, and
// for writes. Both are kept for the reads and writes that follow while the
// file stays as this process left it (its size, times and inode unchanged).
// Writes wait until sync(); a batch of writes (Setting_WriteBatch) syncs once
// at its end.
class OpenSection {
  public:
    // The section of the store at its current place; nothing when the
    // store's file is not usable.
    static OpenSection *get() {
        if (!storeUsable()) {
            drop();
            return nullptr;
        }
        std::unique_ptr<OpenSection> &open = held();
        const QString path = storePath();
        if (!open || open->path_ != path || (!open->dirty_ && open->stamp_ != FileStamp::of(path)))
            open.reset(new OpenSection(path));
        return open.get();
    }
    static void drop() { held().reset(); }

    // The stored text of key, or nothing when it is absent or holds no text.
    std::optional<QString> text(const QString &key, Form form) {
        if (!written_ && programKeys().contains(key.toLower().toLatin1())) {
            if (!lines_)
                lines_ = IniSectionText::read(path_, storeSection, programKeys());
            const std::optional<QString> spelled = lines_->spelled(key);
            if (!spelled)
                return std::nullopt;
            const QString raw = *lines_->value(*spelled);
            if (form == Form::Text && !usesIniSyntax(raw))
                return raw;
            if (form == Form::Value && readsAsTrimmedText(raw))
                return raw.trimmed();
        }
        return storedText(settings(), index(), key);
    }
    void put(const QString &key, const QString &value) {
        putText(settings(), index(), key, value);
        dirty_ = written_ = true;
    }
    QString fileName() const { return path_; }
    // Writes what waits. NoError also when nothing waited.
    QSettings::Status sync() {
        if (!dirty_)
            return QSettings::NoError;
        dirty_ = false;
        settings().sync();
        stamp_ = FileStamp::of(path_);
        return settings_->status();
    }

  private:
    // What tells a file changed since it was read: its identity, size and times.
    struct FileStamp {
        bool exists = false;
        qint64 size = 0, mtime = 0, ctime = 0;
        quint64 inode = 0, device = 0;
        bool operator==(const FileStamp &) const = default;
        static FileStamp of(const QString &path) {
            FileStamp stamp;
#if defined(Q_OS_UNIX)
            struct stat st;
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                return stamp;
            stamp.exists = true;
            stamp.size = st.st_size;
            stamp.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            stamp.ctime = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
            stamp.inode = quint64(st.st_ino);
            stamp.device = quint64(st.st_dev);
#else
            const QFileInfo info(path);
            stamp.exists = info.exists();
            stamp.size = info.size();
            stamp.mtime = info.lastModified().toMSecsSinceEpoch();
            stamp.ctime = info.metadataChangeTime().toMSecsSinceEpoch();
#endif
            return stamp;
        }
    };

    explicit OpenSection(const QString &path) : path_(path), stamp_(FileStamp::of(path)) {}

    QSettings &settings() {
        if (!settings_) {
            settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                    QStringLiteral("TRIVO"));
            settings_->beginGroup(storeSection);
        }
        return *settings_;
    }
    KeyIndex &index() {
        if (!index_)
            index_.emplace(settings());
        return *index_;
    }

    static std::unique_ptr<OpenSection> &held() {
        static std::unique_ptr<OpenSection> open;
        return open;
    }

    QString path_;
    FileStamp stamp_;
    std::optional<IniSectionText> lines_;
    std::unique_ptr<QSettings> settings_;
    std::optional<KeyIndex> index_;
    bool dirty_ = false;   // writes wait for sync()
    bool written_ = false; // the lines read are older than what QSettings holds
};

struct LoadVisitor {
    OpenSection *section; // null: nothing stored can be read, every key gives its default

    QString read(const char *key, QStringView fallback, Form form = Form::Value) const {
        if (!section)
            return fallback.toString();
        return section->text(QString::fromLatin1(key), form).value_or(fallback.toString());
    }
    void boolean(const char *key, bool &field, QStringView fallback) const {
        const bool byDefault = textToBool(fallback.toString()).value_or(false);
        field = textToBool(read(key, fallback)).value_or(byDefault);
    }
    void integer(const char *key, int16_t &field, QStringView fallback, int min, int max) const {
        const int16_t byDefault = textToInt16(fallback.toString()).value_or(0);
        const std::optional<int16_t> value = textToInt16(read(key, fallback));
        field = value && *value >= min && *value <= max ? *value : byDefault;
    }
    // A text as the user wrote it when the line does not use the INI syntax
    // (quotes, escapes, typed values), so that "-x, -y", "x -+ ;note" and
    // surrounding spaces stay as they are; otherwise as QSettings reads it.
    void text(const char *key, QString &field, QStringView fallback) const {
        field = read(key, fallback, Form::Text);
    }
};

struct SaveVisitor {
    OpenSection &section;

    void boolean(const char *key, bool &field, QStringView) { put(key, boolToText(field)); }
    void integer(const char *key, int16_t &field, QStringView, int, int) { put(key, int16ToText(field)); }
    // QSettings quotes a text where the INI syntax needs it (a comma, ";",
    // "=", surrounding spaces) and escapes quotes and backslashes.
    void text(const char *key, QString &field, QStringView) { put(key, field); }
    void put(const char *key, const QString &value) { section.put(QString::fromLatin1(key), value); }
};

struct KeyListVisitor {
    QStringList keys;

    void boolean(const char *key, bool &, QStringView) { keys.append(QString::fromLatin1(key)); }
    void integer(const char *key, int16_t &, QStringView, int, int) { keys.append(QString::fromLatin1(key)); }
    void text(const char *key, QString &, QStringView) { keys.append(QString::fromLatin1(key)); }
};

// The file held lines QSettings could not read: write it anew with what was
// read of this section (the values just set included), dropping the rest.
QSettings::Status rewriteSection() {
    QSettings store = openStore();
    store.beginGroup(storeSection);
    QList<std::pair<QString, QVariant>> kept;
    for (const QString &key : store.childKeys())
        kept.append({key, store.value(key)});
    store.endGroup();
    store.clear();
    store.beginGroup(storeSection);
    for (const auto &[key, value] : kept)
        store.setValue(key, value);
    store.endGroup();
    store.sync();
    return store.status();
}

// Writes what waits in the open section; true when the file was written.
// A refused write drops the section (the next use reads the file again).
bool syncSection(OpenSection &section) {
    QSettings::Status status = section.sync();
    if (status == QSettings::FormatError) {
        OpenSection::drop();
        status = rewriteSection();
    }
    if (status != QSettings::NoError)
        OpenSection::drop();
    return status == QSettings::NoError;
}

// Writes of single keys that wait for the outermost Setting_WriteBatch.
int batchDepth = 0;

} // namespace

void Setting_Load() {
    const LoadVisitor visitor{OpenSection::get()};
    forEachSettingKey(appSettings(), visitor, currentDirectoryText());
}

bool Setting_Save() {
    OpenSection *section = OpenSection::get();
    if (!section)
        return false;
    SaveVisitor visitor{*section};
    forEachSettingKey(appSettings(), visitor, QString());
    return syncSection(*section);
}

bool Setting_DeleteAll() {
    QString path;
    QSettings::Status status;
    if (!storeUsable())
        return false;
    OpenSection::drop();
    {
        QSettings store = openStore();
        path = store.fileName();
        if (!QFileInfo::exists(path))
            return true;
        store.clear();
        store.sync();
        status = store.status();
    }
    // FormatError only says that unreadable lines were dropped with the rest.
    if (status == QSettings::AccessError)
        return false;
    return QFile::remove(path) || !QFileInfo::exists(path);
}

QString Setting_FilePath() {
    return storePath();
}

QStringList Setting_Keys() {
    AppSettings scratch;
    KeyListVisitor visitor;
    forEachSettingKey(scratch, visitor, QString());
    return visitor.keys;
}

QString Setting_ReadText(const QString &key, const QString &fallback) {
    OpenSection *section = OpenSection::get();
    if (!section)
        return fallback;
    return section->text(key, Form::Value).value_or(fallback);
}

bool Setting_WriteText(const QString &key, const QString &value) {
    OpenSection *section = OpenSection::get();
    if (!section)
        return false;
    section->put(key, value);
    return batchDepth > 0 || syncSection(*section);
}

Setting_WriteBatch::Setting_WriteBatch() {
    ++batchDepth;
}

Setting_WriteBatch::~Setting_WriteBatch() {
    if (--batchDepth == 0)
        if (OpenSection *section = OpenSection::get())
            syncSection(*section);
}

} // namespace pelimoor
