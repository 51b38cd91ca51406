// The settings store over QSettings: every value is written as a QString and
// read back as text, so that the text forms are ours and not QSettings' types.
#include "engine/settings_store.h"

#include "engine/app_settings.h"
#include "engine/names/file_names.h"
#include "engine/setting_text_forms.h"
#include "engine/settings_ini_text.h"
#include "engine/settings_keys.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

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

// The key as the section spells it: exactly, or else the first key that
// differs only in letter case (the platform's own store ignores case).
QString storedKey(const QSettings &store, const QString &key) {
    if (store.contains(key))
        return key;
    for (const QString &stored : store.childKeys())
        if (stored.compare(key, Qt::CaseInsensitive) == 0)
            return stored;
    return key;
}

// The stored text of a key, or nothing when it is absent or holds no text. A
// value with unquoted commas, written by hand, reads as a list: its items are
// joined again with ",".
std::optional<QString> storedText(const QSettings &store, const QString &key) {
    const QString spelled = storedKey(store, key);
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

// A text value as the user wrote it when the line does not use the INI
// syntax (quotes, escapes, typed values), so that "-x, -y", "x -+ ;note" and
// surrounding spaces stay as they are; otherwise as QSettings reads it.
std::optional<QString> storedPlainText(const QSettings &store, const IniSectionText &lines,
                                       const QString &key) {
    if (const std::optional<QString> line = lines.value(storedKey(store, key)); line && !usesIniSyntax(*line))
        return line;
    return storedText(store, key);
}

// Writes a key's text. A spelling of the key in other letter case, written
// by hand, would stand beside the written one: the written one replaces it.
// A text holding bytes that are not UTF-8 (a folder named in CP932 bytes) is
// written as those bytes, "@ByteArray(...)" with escapes, which reads back
// as the same path; every other text is written as text.
void putText(QSettings &store, const QString &key, const QString &value) {
    for (const QString &stored : store.childKeys())
        if (stored != key && stored.compare(key, Qt::CaseInsensitive) == 0)
            store.remove(stored);
    if (Path_HasRawBytes(value))
        store.setValue(key, Path_Encode(value));
    else
        store.setValue(key, value);
}

struct LoadVisitor {
    const QSettings *store; // null: nothing stored can be read, every key gives its default
    const IniSectionText *lines;

    QString read(const char *key, QStringView fallback) const {
        if (!store)
            return fallback.toString();
        return storedText(*store, QString::fromLatin1(key)).value_or(fallback.toString());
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
    void text(const char *key, QString &field, QStringView fallback) const {
        field = store
                    ? storedPlainText(*store, *lines, QString::fromLatin1(key)).value_or(fallback.toString())
                    : fallback.toString();
    }
};

struct SaveVisitor {
    QSettings &store;

    void boolean(const char *key, bool &field, QStringView) { put(key, boolToText(field)); }
    void integer(const char *key, int16_t &field, QStringView, int, int) { put(key, int16ToText(field)); }
    // QSettings quotes a text where the INI syntax needs it (a comma, ";",
    // "=", surrounding spaces) and escapes quotes and backslashes.
    void text(const char *key, QString &field, QStringView) { put(key, field); }
    void put(const char *key, const QString &value) { putText(store, QString::fromLatin1(key), value); }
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

// Sets values in the section and writes the file; true when it was written.
template <typename Fill> bool writeStore(Fill fill) {
    if (!storeUsable())
        return false;
    QSettings::Status status;
    {
        QSettings store = openStore();
        store.beginGroup(storeSection);
        fill(store);
        store.endGroup();
        store.sync();
        status = store.status();
    }
    if (status == QSettings::FormatError)
        status = rewriteSection();
    return status == QSettings::NoError;
}

} // namespace

void Setting_Load() {
    if (!storeUsable()) {
        const LoadVisitor visitor{nullptr, nullptr};
        forEachSettingKey(appSettings(), visitor, currentDirectoryText());
        return;
    }
    QSettings store = openStore();
    const IniSectionText lines = IniSectionText::read(store.fileName(), storeSection);
    store.beginGroup(storeSection);
    const LoadVisitor visitor{&store, &lines};
    forEachSettingKey(appSettings(), visitor, currentDirectoryText());
}

bool Setting_Save() {
    return writeStore([](QSettings &store) {
        SaveVisitor visitor{store};
        forEachSettingKey(appSettings(), visitor, QString());
    });
}

bool Setting_DeleteAll() {
    QString path;
    QSettings::Status status;
    if (!storeUsable())
        return false;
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
    if (!storeUsable())
        return fallback;
    QSettings store = openStore();
    store.beginGroup(storeSection);
    return storedText(store, key).value_or(fallback);
}

bool Setting_WriteText(const QString &key, const QString &value) {
    return writeStore([&](QSettings &store) { putText(store, key, value); });
}

} // namespace pelimoor
