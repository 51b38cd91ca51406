// The reasons of the failures the engine finds itself, and which gate closed.
#include "engine/extract_reasons.h"

#include "engine/archiver_family.h"
#include "engine/extract_routes.h"
#include "engine/tar_forms.h"

#include <QStringList>

namespace pelimoor {

namespace {

// Turns a refused archive into a sentence and finds the setting behind the refusal. closedGate
// first runs extractRoutes with every gate open to learn whether the extension is known at all. It
// then starts again from the user's settings and opens one more kind of gate per run; the first
// run that yields a route shows which kind was closed. ExtractReason_Text joins the resulting
// reason and subject through the table. Nothing is kept between calls.
struct ReasonText {
    ExtractReason reason;
    const char *text; // "%1": the subject
};

// One line each, in English; every reason the engine gives is here.
constexpr ReasonText kReasons[] = {
    {ExtractReason::NoExtension, "the file name has no extension that names an archive format"},
    {ExtractReason::UnknownExtension, "no archive format is known for files ending in %1"},
    {ExtractReason::FamilyOff, "the %1 format is turned off in the options"},
    {ExtractReason::FormatOff, "files ending in %1 are turned off in the options"},
    {ExtractReason::LhaOff, "files ending in .LHA are not taken as LZH: that option (Lzh_Lha) is off"},
    {ExtractReason::LibraryMissing, "the archiver library %1 was not found at start-up"},
    {ExtractReason::LibraryUnusable, "the archiver library %1 could not be called"},
    {ExtractReason::LibraryBusy, "the archiver library %1 is already running"},
    {ExtractReason::NotAccepted, "no format set up for files ending in %1 takes this file as its archive"},
    {ExtractReason::QuoteInArchive,
     "the archive's path holds a double quote (\"), which the library's command line cannot carry"},
    {ExtractReason::QuoteInOutput,
     "the output path holds a double quote (\"), which the library's command line cannot carry"},
    {ExtractReason::SwitchInIshOutput,
     "the output path holds \" /F=\", which the ISH command line would read as its own switch"},
    {ExtractReason::UnsplittableCommand,
     "the library's command line would not name exactly this archive and this output folder"},
    {ExtractReason::OutsideOutput, "the folder named after the archive, \"..\", would lie outside the output "
                                   "folder"},
    {ExtractReason::NoOutputName, "the archive's name leaves no name for the file it holds"},
    {ExtractReason::KeptOneEntry, "kept: 1 entry is not on disk, so the archive was not removed"},
    {ExtractReason::KeptEntries, "kept: %1 entries are not on disk, so the archive was not removed"},
};

// Takes the settings by value: the pointers in the loop reach into this copy, so the caller's own
// settings stay as they are. The TAR settings are a type of their own and need the separate call.
template <typename Change> ExtractSettings opened(ExtractSettings s, Change change) {
    for (FormatSettings *f : {&s.lzh, &s.zip, &s.ish, &s.arj, &s.cab, &s.sevenZip, &s.rar})
        change(*f);
    change(s.tar);
    return s;
}

// Every sub-format flag of a record, so that only the family's own gate stays.
void openFlags(FormatSettings &f) {
    // A flag left out here would stay closed even in closedGate's run with everything open, and an
    // extension switched off by it would be reported as UnknownExtension.
    f.exe = f.x = f.log = f.lha = f.volumes = true;
}
void openFlags(TarSettings &t) {
    t.tar = t.targz = t.tgz = t.tarz = t.taz = t.gz = t.z = true;
    // The rows carry member pointers to their flags, so a row added to kTarForms is opened here
    // without another edit.
    for (const TarForm &form : kTarForms)
        t.*form.flag = true;
}

QString familyLabels(const QList<ExtractRoute> &routes) {
    QStringList names;
    for (const ExtractRoute &route : routes) {
        const QLatin1String label(familyNames(route.family).label);
        if (!names.contains(label))
            names.append(label);
    }
    return names.join(QStringLiteral(", "));
}

// The library files of the routes' families.
QString librariesOf(const QList<ExtractRoute> &routes) {
    QStringList files;
    for (const ExtractRoute &route : routes)
        if (!files.contains(libraryFileName(route.family)))
            files.append(libraryFileName(route.family));
    return files.join(QStringLiteral(", "));
}

} // namespace

QString ExtractReason_Text(ExtractReason reason, const QString &subject) {
    for (const ReasonText &entry : kReasons) {
        if (entry.reason == reason) {
            const QString text = QString::fromUtf8(entry.text);
            // QString::arg warns when a text has no marker, hence the test. FormatOff with ".TGZ"
            // gives "files ending in .TGZ are turned off in the options".
            return text.contains(QLatin1String("%1")) ? text.arg(subject) : text;
        }
    }
    // A reason without a row in the table gives an empty text.
    return {};
}

std::optional<ClosedGate> closedGate(const QString &e, const ExtractSettings &s) {
    if (!extractRoutes(e, s).isEmpty())
        return std::nullopt;
    const auto everything = [](auto &f) {
        f.enabled = f.available = true;
        openFlags(f);
    };
    // Kept for the end as well: these are the families FamilyOff names.
    const QList<ExtractRoute> served = extractRoutes(e, opened(s, everything));
    if (served.isEmpty()) {
        if (e.isEmpty() || e == u".")
            return ClosedGate{ExtractReason::NoExtension, {}};
        return ClosedGate{ExtractReason::UnknownExtension, e};
    }
    // The families as the user set them, every sub-format on.
    const ExtractSettings flagsOn = opened(s, [](auto &f) { openFlags(f); });
    if (!extractRoutes(e, flagsOn).isEmpty()) {
        // The family is on and its library present at this point, so only the lha flag can have
        // closed .LHA.
        if (e == u".LHA")
            return ClosedGate{ExtractReason::LhaOff, {}};
        return ClosedGate{ExtractReason::FormatOff, e};
    }
    // Builds on flagsOn, so with a sub-format off and the library missing too, the missing library
    // is what gets reported.
    const ExtractSettings librariesOn = opened(flagsOn, [](auto &f) { f.available = true; });
    // Every family these routes name is on with its sub-format, so none of
    // their libraries was found.
    const QList<ExtractRoute> present = extractRoutes(e, librariesOn);
    if (!present.isEmpty())
        return ClosedGate{ExtractReason::LibraryMissing, librariesOf(present)};
    // Still no route with flags and libraries open means that every family in served is turned
    // off; for .EXE that is all four of its chain.
    return ClosedGate{ExtractReason::FamilyOff, familyLabels(served)};
}

} // namespace pelimoor
