// The rows of the classification with their gates: the sixteen, then those
// of 7z, RAR and the TAR forms of tar_forms.h.
#include "engine/extract_routes.h"

#include "engine/tar_forms.h"

namespace pelimoor {

namespace {

// Picks the routes for an extension by comparing it with one row after another and returning at
// the first match. A row passes its gate through open() and builds its result through one(), which
// gives an empty list when the gate is closed. Only the .EXE row joins several such lists. The
// settings are just read, so closedGate can call extractRoutes repeatedly with altered copies.
bool open(const FormatSettings &f, bool extra = true) {
    return f.enabled && f.available && extra;
}
// No default for extra here: a TAR row has to pass the flag of its own extension.
bool open(const TarSettings &t, bool extra) {
    return t.enabled && t.available && extra;
}

QList<ExtractRoute> one(bool gate, ArchiverFamily family, bool check, const QString &option,
                        CommandForm form = CommandForm::Standard) {
    if (!gate)
        return {};
    return {ExtractRoute{family, check, option, form}};
}

} // namespace

// The comparison is exact and case-sensitive, so ".lzh" matches no row, and ".TAR.GZ" must arrive
// whole or the .GZ row takes it as a single file.
QList<ExtractRoute> extractRoutes(const QString &e, const ExtractSettings &s) {
    using F = ArchiverFamily;
    if (e == u".LZH")
        return one(open(s.lzh), F::Lzh, false, s.lzh.option);
    if (e == u".LHA")
        return one(open(s.lzh, s.lzh.lha), F::Lzh, false, s.lzh.option);
    if (e == u".ZIP")
        return one(open(s.zip), F::Zip, false, s.zip.option);
    if (e == u".ISH")
        return one(open(s.ish), F::Ish, false, s.ish.option, CommandForm::Ish);
    if (e == u".ARJ")
        return one(open(s.arj), F::Arj, false, s.arj.option);
    if (e == u".CAB")
        return one(open(s.cab), F::Cab, false, s.cab.option);
    if (e == u".EXE") {
        // The order of the lines is the order of trying. A closed gate adds nothing: with ZIP off
        // and the others open, the chain is LZH, ARJ, CAB.
        QList<ExtractRoute> chain;
        chain += one(open(s.lzh, s.lzh.exe), F::Lzh, true, s.lzh.option);
        chain += one(open(s.zip, s.zip.exe), F::Zip, true, s.zip.option);
        chain += one(open(s.arj, s.arj.exe), F::Arj, true, s.arj.option);
        chain += one(open(s.cab, s.cab.exe), F::Cab, true, s.cab.option);
        return chain;
    }
    if (e == u".X")
        return one(open(s.lzh, s.lzh.x), F::Lzh, true, s.lzh.option);
    if (e == u".LOG")
        return one(open(s.ish, s.ish.log), F::Ish, true, s.ish.option, CommandForm::Ish);
    const TarSettings &t = s.tar;
    if (e == u".TAR")
        return one(open(t, t.tar), F::Tar, false, t.tarOption);
    if (e == u".TAR.GZ")
        return one(open(t, t.targz), F::Tar, false, t.targzOption);
    if (e == u".TGZ")
        return one(open(t, t.tgz), F::Tar, false, t.tgzOption);
    if (e == u".TAR.Z")
        return one(open(t, t.tarz), F::Tar, false, t.tarzOption);
    if (e == u".TAZ")
        return one(open(t, t.taz), F::Tar, false, t.tazOption);
    if (e == u".GZ")
        return one(open(t, t.gz), F::Tar, false, t.gzOption, CommandForm::SingleFile);
    if (e == u".Z")
        return one(open(t, t.z), F::Tar, false, t.zOption, CommandForm::SingleFile);
    if (e == u".7Z")
        return one(open(s.sevenZip), F::SevenZip, false, s.sevenZip.option);
    // volumes gates this row only; plain .7Z ignores it.
    if (e == u".7Z.001")
        return one(open(s.sevenZip, s.sevenZip.volumes), F::SevenZip, false, s.sevenZip.option);
    if (e == u".RAR")
        return one(open(s.rar), F::Rar, false, s.rar.option);
    // Comes last, so the rows above win over a table row with the same extension. A matching row
    // returns even when its gate is closed.
    for (const TarForm &form : kTarForms)
        if (e == form.extension)
            return one(open(t, t.*form.flag), F::Tar, false, t.*form.option,
                       form.singleFile ? CommandForm::SingleFile : CommandForm::Standard);
    // An unknown extension looks the same as a closed gate to the caller; closedGate tells them
    // apart.
    return {};
}

} // namespace pelimoor
