// Command lines for the archiver libraries, built without escaping and
// verified by parsing them back.
#include "engine/extract_command_line.h"

#include "archivers/include/command_line.h"

namespace pelimoor {

// Puts option, archive and target into one text for a library, and separately checks such a text
// by parsing it and comparing the two paths. Nothing is escaped while building, so a path holding
// a quote shows up only in that check.
QString buildCommandLine(CommandForm form, const QString &option, const QString &archive, const QString &dest,
                         const QString &baseName) {
    const QChar q = u'"';
    switch (form) {
    case CommandForm::Ish:
        return option + u' ' + archive + QStringLiteral(" /F=") + dest;
    case CommandForm::SingleFile:
        // Folder and base name share one pair of quotes: /out/ and a give "/out/a".
        return option + u' ' + q + archive + q + u' ' + q + dest + baseName + q;
    case CommandForm::Standard:
        break;
    }
    return option + u' ' + q + archive + q + u' ' + q + dest + q;
}

bool commandLineNames(CommandForm form, const QByteArray &cmdLine, const QByteArray &archive,
                      const QByteArray &destination) {
    const std::string_view text(cmdLine.constData(), static_cast<size_t>(cmdLine.size()));
    const std::optional<archcore::CommandLine> parsed = form == CommandForm::Ish
                                                            ? archcore::parseIshCommandLine(text)
                                                            : archcore::parseStandardCommandLine(text);
    // The comparison is byte for byte, so both paths must be in the same 8-bit encoding as
    // cmdLine.
    return parsed && parsed->archive == archive.toStdString() &&
           parsed->destination == destination.toStdString();
}

} // namespace pelimoor
