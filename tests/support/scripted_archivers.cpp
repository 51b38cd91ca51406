// The scripted archiver library set.
#include "tests/support/scripted_archivers.h"

#include <cstring>

namespace pelimoor::testing {

// The enumerator's value is the index into the table, so the order of the tags must follow
// ArchiverFamily and a new family needs a new entry.
QString familyTag(ArchiverFamily family) {
    static const char *tags[] = {"LZH", "ZIP", "ISH", "ARJ", "TAR", "CAB", "7Z", "RAR"};
    return QString::fromLatin1(tags[static_cast<int>(family)]);
}

void ScriptedLibrary::note(const QString &what) {
    if (journal_)
        journal_->append(what);
}

bool ScriptedLibrary::fileFound() {
    return present;
}

// The call is counted before the bindable test, so failed attempts show in the record too.
std::optional<uint16_t> ScriptedLibrary::getVersion() {
    ++versionCalls;
    if (!bindable)
        return std::nullopt;
    return version;
}

std::optional<int32_t> ScriptedLibrary::setBackgroundMode(int32_t on) {
    backgroundCalls.append(on);
    if (!bindable)
        return std::nullopt;
    return 0;
}

std::optional<int32_t> ScriptedLibrary::getRunning() {
    ++runningCalls;
    if (!bindable)
        return std::nullopt;
    return running;
}

// TAR gives no answer here even when bindable, whatever checkResult says; the call is still
// recorded.
std::optional<int32_t> ScriptedLibrary::checkArchive(const QByteArray &path, int32_t mode) {
    checkCalls.append(path);
    checkModes.append(mode);
    note(QStringLiteral("check ") + familyTag(family_) + u' ' + QString::fromLocal8Bit(path));
    if (!bindable || family_ == ArchiverFamily::Tar)
        return std::nullopt;
    return checkResult;
}

std::optional<int32_t> ScriptedLibrary::extract(const QByteArray &cmdLine, char *output, uint32_t size) {
    extractCalls.append(cmdLine);
    extractSizes.append(size);
    // Copied before anything is written, so the record holds what the caller passed in.
    lastOutputIn = QByteArray(output, static_cast<qsizetype>(size));
    note(QStringLiteral("extract ") + familyTag(family_) + u' ' + QString::fromLocal8Bit(cmdLine));
    if (!bindable)
        return std::nullopt;
    // Runs before the output text is written and the result returned, so its files exist when the
    // caller looks at either.
    if (onExtract)
        onExtract(cmdLine);
    // A null outputText leaves the caller's area untouched. Longer text is cut to leave room for
    // the terminator: 5 bytes into a size of 4 copies 3 and puts the zero at index 3.
    if (!outputText.isNull() && size > 0) {
        const size_t n = std::min<size_t>(static_cast<size_t>(outputText.size()), size - 1);
        std::memcpy(output, outputText.constData(), n);
        output[n] = '\0';
    }
    return extractResult;
}

std::optional<int32_t> ScriptedLibrary::setProgress(ArchiverProgressCallback callback, void *context) {
    progressCallback = callback;
    progressContext = context;
    return 0;
}

// All the libraries write to one journal, which keeps the order of calls across families.
ScriptedArchivers::ScriptedArchivers() {
    for (ArchiverFamily family : kAllFamilies)
        libraries_[static_cast<size_t>(family)] = std::make_unique<ScriptedLibrary>(family, &journal);
}

} // namespace pelimoor::testing
