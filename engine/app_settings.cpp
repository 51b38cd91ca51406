// The one process-wide settings record and its first-run values.
#include "engine/app_settings.h"

#include "engine/names/file_names.h"
#include "engine/setting_text_forms.h"
#include "engine/settings_keys.h"

#include <QDir>

namespace pelimoor {

namespace {

// Every key takes its default through the same text form as a stored value.
struct DefaultsVisitor {
    void boolean(const char *, bool &field, QStringView fallback) {
        field = textToBool(fallback.toString()).value_or(false);
    }
    void integer(const char *, int16_t &field, QStringView fallback, int, int) {
        field = textToInt16(fallback.toString()).value_or(0);
    }
    void text(const char *, QString &field, QStringView fallback) { field = fallback.toString(); }
};

AppSettings firstRunSettings() {
    AppSettings settings;
    DefaultsVisitor visitor;
    forEachSettingKey(settings, visitor, currentDirectoryText());
    return settings;
}

AppSettings instance = firstRunSettings();

} // namespace

QString currentDirectoryText() {
    return QDir::toNativeSeparators(Path_CurrentFolder());
}

AppSettings &appSettings() {
    return instance;
}

void resetAppSettings() {
    instance = firstRunSettings();
}

} // namespace pelimoor
