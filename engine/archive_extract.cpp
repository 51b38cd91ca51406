// Archive_Extract: one archive from its queue entry to the target folder.
#include "engine/archive_extract.h"

#include "archivers/include/archiver_api.h"
#include "engine/app_settings.h"
#include "engine/batch_run.h"
#include "engine/extract_command_line.h"
#include "engine/extract_file_ops.h"
#include "engine/extract_reasons.h"
#include "engine/extract_routes.h"
#include "engine/names/file_names.h"
#include "engine/passphrase_source.h"
#include "engine/path_rules.h"
#include "engine/result_check.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>

namespace pelimoor {

namespace {

constexpr int kOutputSize = 256;

QString &outputArea() {
    static QString area(kOutputSize, u' ');
    return area;
}

QMutex &outputMutex() {
    static QMutex mutex;
    return mutex;
}

// The text a library left in the output area, left-aligned in 256 characters.
void keepOutput(const QByteArray &bytes) {
    const qsizetype end = bytes.indexOf('\0');
    QString text = QString::fromLocal8Bit(bytes.left(end < 0 ? bytes.size() : end));
    text = text.left(kOutputSize).leftJustified(kOutputSize, u' ');
    QMutexLocker lock(&outputMutex());
    outputArea() = text;
}

QByteArray outputBytes() {
    QMutexLocker lock(&outputMutex());
    QByteArray bytes = outputArea().toLocal8Bit().left(kOutputSize);
    return bytes.leftJustified(kOutputSize, ' ');
}

// The library names the archive and the destination by their bytes: shown
// as the log shows them, so that a name in CP932 bytes reads decoded and a
// newline in it does not break the report's lines.
QString libraryReport(const QByteArray &bytes, const QString &archive, const QString &dest) {
    const qsizetype end = bytes.indexOf('\0');
    QByteArray report = bytes.left(end < 0 ? bytes.size() : end);
    for (const QString &path : {archive, dest}) {
        const QByteArray raw = Path_Encode(path);
        const QByteArray shown = Path_Shown(path).toUtf8();
        if (raw != shown)
            report.replace(raw, shown);
    }
    return QString::fromLocal8Bit(report).trimmed();
}

// The library's passphrase callback: the archive as queued, and the run's source.
struct PassphraseAsk {
    PassphraseSource &source;
    const QString &archive;
};

int32_t ARCHIVER_CALL askPassphrase(void *context, const char * /*archiveName*/, int32_t retry, char *buffer,
                                    uint32_t size) {
    const PassphraseAsk &ask = *static_cast<const PassphraseAsk *>(context);
    SecretText answer;
    if (size == 0 || !ask.source.ask(ask.archive, retry != 0, answer) || answer.empty())
        return 0;
    const size_t length = std::min<size_t>(answer.size(), size - 1);
    std::memcpy(buffer, answer.c_str(), length);
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}

struct Target {
    QString dest;         // D, ending in the separator
    QString folder;       // D without its trailing separator
    bool made = false;    // made by this archive: removed again on failure while empty
    bool escapes = false; // the folder name would lead out of the output folder
};

Target prepareTarget(const QString &n, const QString &outDir, int16_t mode, const PathSyntax &syntax) {
    Target t;
    if (mode == ModeNormal) {
        t.dest = outDir;
        return t;
    }
    QString name;
    if (mode == ModeDigitCut)
        name = Digit_Cut(BaseName_Get(n, syntax));
    else if (mode == ModeFileName)
        name = FileName_Get(n, syntax);
    else
        name = BaseName_Get(n, syntax);
    t.folder = outDir + name;
    t.dest = t.folder + syntax.separator;
    if (name == u"..") { // "...lzh" names the parent of the output folder
        t.escapes = true;
        return t;
    }
    t.made = makeTargetFolder(t.folder);
    return t;
}

// Why the built command line cannot be handed over as it stands, or nothing.
std::optional<ExtractReason> refusedCommand(const ExtractRoute &route, const QString &archive,
                                            const Target &target, const QString &baseName,
                                            const QString &cmdLine, const QByteArray &cmdLine8) {
    if (target.escapes)
        return ExtractReason::OutsideOutput;
    // A single file cannot be named "", "." or ".." (from "...gz"); any other
    // base name is the output's name byte for byte.
    if (route.form == CommandForm::SingleFile &&
        (baseName.isEmpty() || baseName == u"." || baseName == u".."))
        return ExtractReason::NoOutputName;
    // The line must name exactly this archive and this folder: no quote in a
    // name may split it, and no character may be lost to the encoding.
    const QString namedDest = route.form == CommandForm::SingleFile ? target.dest + baseName : target.dest;
    if (Path_Decode(cmdLine8) == cmdLine &&
        commandLineNames(route.form, cmdLine8, Path_Encode(archive), Path_Encode(namedDest)))
        return std::nullopt;
    if (route.form == CommandForm::Ish)
        return namedDest.contains(QStringLiteral(" /F=")) ? ExtractReason::SwitchInIshOutput
                                                          : ExtractReason::UnsplittableCommand;
    if (archive.contains(u'"'))
        return ExtractReason::QuoteInArchive;
    if (namedDest.contains(u'"'))
        return ExtractReason::QuoteInOutput;
    return ExtractReason::UnsplittableCommand;
}

// Steps of one family: check, extraction line, command line, busy query, call.
// Returns false when the chain goes on with the next family (check refused).
// A failure before the library extracts anything leaves its reason.
bool runRoute(const ExtractRoute &route, const QString &archive, const Target &target,
              const QString &baseName, const ExtractHost &host, int32_t &code, QString &report) {
    const FamilyNames &names = familyNames(route.family);
    ArchiverLibrary &library = host.libraries.library(route.family);
    const QByteArray archive8 = Path_Encode(archive);
    if (route.check) {
        host.log.AddExec(QString::fromUtf16(names.checkLine));
        const std::optional<int32_t> accepted =
            host.run([&library, &archive8] { return library.checkArchive(archive8, 1); });
        if (!accepted) { // the calls of this family cannot be made: the chain ends
            report = ExtractReason_Text(ExtractReason::LibraryUnusable, libraryFileName(route.family));
            return true;
        }
        if (*accepted != 1)
            return false;
    }
    host.log.AddExec(QString::fromUtf16(names.extractLine));

    const QString cmdLine = buildCommandLine(route.form, route.option, archive, target.dest, baseName);
    const QByteArray cmdLine8 = Path_Encode(cmdLine);
    if (const std::optional<ExtractReason> refused =
            refusedCommand(route, archive, target, baseName, cmdLine, cmdLine8)) {
        report = ExtractReason_Text(*refused);
        return true;
    }

    const std::optional<int32_t> running = library.getRunning();
    if (running && *running != 0) {
        host.messageBox.showOkMessage(busyMessage(route.family));
        code = kCodeBusy;
        report = ExtractReason_Text(ExtractReason::LibraryBusy, libraryFileName(route.family));
        return true;
    }

    QByteArray output = outputBytes();
    ExtractProgress *progress = host.batch ? &host.batch->progress() : nullptr;
    if (progress) {
        progress->beginCall();
        library.setProgress(&ExtractProgress::callback, progress);
    }
    std::optional<PassphraseAsk> ask;
    if (host.passphrases) {
        ask.emplace(PassphraseAsk{*host.passphrases, archive});
        library.setPassphrase(&askPassphrase, &*ask);
    }
    const std::optional<int32_t> result = host.run([&library, &cmdLine8, &output] {
        return library.extract(cmdLine8, output.data(), static_cast<uint32_t>(kOutputSize));
    });
    if (progress)
        library.setProgress(nullptr, nullptr);
    if (ask)
        library.setPassphrase(nullptr, nullptr);
    keepOutput(output);
    if (result) {
        report = libraryReport(output, archive, target.dest);
        code = *result;
    } else {
        report = ExtractReason_Text(ExtractReason::LibraryUnusable, libraryFileName(route.family));
    }
    return true;
}

// The post action on the archive that was extracted (opened: its identity
// when the library was called). False when a copy failed: the archive then
// counts as failed and stays queued. Unless every entry is on disk as itself
// (wholeOnDisk), the archive holds what nothing else does: it is copied, but
// never deleted, and the delete that did not happen is logged.
bool postAction(int16_t action, const QString &archive, const std::optional<FileIdentity> &opened,
                const Target &target, bool wholeOnDisk, const PathSyntax &syntax, LogSink &log) {
    bool remove = action == PostDelete;
    if (action == PostCopy || action == PostMove) {
        const CopyOutcome copied =
            copyFileKeepingExisting(archive, target.dest + FileName_Get(archive, syntax), opened);
        if (copied == CopyOutcome::Failed) {
            log.AddExec(QStringLiteral("　コピーできませんでした"));
            return false;
        }
        // A taken name (in mode 1 the archive itself) is not copied over: the
        // archive stays where it is.
        remove = action == PostMove && copied == CopyOutcome::Copied;
    }
    if (remove && !wholeOnDisk) {
        log.AddExec(QStringLiteral("　削除できませんでした"));
        return true;
    }
    if (remove) {
        const DeleteOutcome deleted = deleteFile(archive, opened);
        if (deleted == DeleteOutcome::AccessDenied || deleted == DeleteOutcome::Replaced)
            log.AddExec(QStringLiteral("　削除できませんでした"));
    }
    return true;
}

} // namespace

const QString &strArcOutput() {
    // Read on the caller's thread after the call has returned.
    return outputArea();
}

ExtractResult Archive_Extract(const QString &archive, const QString &outDir, int16_t mode,
                              const ExtractHost &host) {
    const PathSyntax &syntax = PathSyntax::native();
    const ExtractSettings &settings = appSettings().extract;
    // A name in CP932 or EUC-JP bytes is classified and names its folder
    // decoded; the command lines and the post action use it as it is on disk.
    const QString decoded = Path_Decoded(archive);
    const QString upper = Path_UpperCase(decoded);
    const QString &nameSource = settings.upperCaseFolders ? upper : decoded;

    const Target target = prepareTarget(nameSource, outDir, mode, syntax);
    host.log.AddExec(QStringLiteral("[ ") + Path_Abbreviate(Path_Shown(archive), syntax) +
                     QStringLiteral(" ]"));

    int32_t code = kCodeNone;
    ExtractResult result;
    const QString baseName = BaseName_Get(archive, syntax);
    const std::optional<FileIdentity> opened = fileIdentity(archive);
    const QString extension = Ext_Get(upper, syntax);
    const QList<ExtractRoute> routes = extractRoutes(extension, settings);
    bool ended = false;
    for (const ExtractRoute &route : routes) {
        if ((ended = runRoute(route, archive, target, baseName, host, code, result.report)))
            break;
    }
    if (routes.isEmpty()) {
        if (const std::optional<ClosedGate> gate = closedGate(extension, settings))
            result.report = ExtractReason_Text(gate->reason, gate->subject);
    } else if (!ended) {
        result.report = ExtractReason_Text(ExtractReason::NotAccepted, extension);
    }

    result.code = Result_Check(code, host.log);
    // A skipped entry is not on disk: the call succeeded, yet only the
    // archive still holds it.
    const bool wholeOnDisk = code == ARC_OK;
    if (result.code == 0 &&
        !postAction(settings.postAction, archive, opened, target, wholeOnDisk, syntax, host.log))
        result.code = 1;
    if (result.code == 0 && !wholeOnDisk &&
        (settings.postAction == PostMove || settings.postAction == PostDelete)) {
        result.kept = true;
        result.report = (code == 1 ? ExtractReason_Text(ExtractReason::KeptOneEntry)
                                   : ExtractReason_Text(ExtractReason::KeptEntries, QString::number(code))) +
                        u'\n' + result.report;
    }
    if (result.code != 0) {
        if (target.made)
            removeFolderIfEmpty(target.folder);
        host.log.AddExec(QStringLiteral("　解凍できませんでした"));
        return result;
    }
    host.log.AddExec(QStringLiteral("　解凍正常終了しました"));
    return result;
}

} // namespace pelimoor
