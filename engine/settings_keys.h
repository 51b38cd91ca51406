// The stored keys of AppSettings, in the order in which they are read and
// written, each with its form and its default as text.
#pragma once

#include "engine/app_settings.h"
#include "engine/tar_forms.h"

#include <QString>

namespace pelimoor {

// Calls visitor.boolean(key, field, default), visitor.integer(key, field,
// default, min, max) or visitor.text(key, field, default) for every key, in
// order. `current` is the current directory, the default of the folder keys.
template <typename Visitor> void forEachSettingKey(AppSettings &a, Visitor &visitor, const QString &current) {
    ExtractSettings &e = a.extract;
    TarSettings &t = e.tar;
    visitor.boolean("Lzh", e.lzh.enabled, u"True");
    visitor.boolean("Zip", e.zip.enabled, u"True");
    visitor.boolean("Ish", e.ish.enabled, u"True");
    visitor.boolean("Arj", e.arj.enabled, u"True");
    visitor.boolean("Tar", t.enabled, u"True");
    visitor.boolean("Cab", e.cab.enabled, u"True");
    visitor.boolean("Lzh_Exe", e.lzh.exe, u"False");
    visitor.boolean("Zip_Exe", e.zip.exe, u"False");
    visitor.boolean("Arj_Exe", e.arj.exe, u"False");
    visitor.boolean("Cab_Exe", e.cab.exe, u"False");
    visitor.boolean("Lzh_X", e.lzh.x, u"False");
    visitor.boolean("Lzh_Lha", e.lzh.lha, u"False");
    visitor.boolean("Ish_Log", e.ish.log, u"False");
    // A post action outside nothing, copy, move and delete is not a stored value.
    visitor.integer("File", e.postAction, u"0", PostNothing, PostDelete);
    visitor.boolean("Tar_Tar", t.tar, u"True");
    visitor.boolean("Tar_Targz", t.targz, u"True");
    visitor.boolean("Tar_Tgz", t.tgz, u"True");
    visitor.boolean("Tar_Tarz", t.tarz, u"True");
    visitor.boolean("Tar_Taz", t.taz, u"True");
    visitor.boolean("Tar_Gz", t.gz, u"True");
    visitor.boolean("Tar_Z", t.z, u"True");
    visitor.text("Lzh_Opt", e.lzh.option, u"x -+");
    visitor.text("Zip_Opt", e.zip.option, u"-x");
    visitor.text("Ish_Opt", e.ish.option, u"/m");
    visitor.text("Arj_Opt", e.arj.option, u"x -+");
    visitor.text("Cab_Opt", e.cab.option, u"-x -n");
    visitor.text("TarTar_Opt", t.tarOption, u"-xfo");
    visitor.text("TarTargz_Opt", t.targzOption, u"-xfo");
    visitor.text("TarTgz_Opt", t.tgzOption, u"-xfo");
    visitor.text("TarTarz_Opt", t.tarzOption, u"-xfo");
    visitor.text("TarTaz_Opt", t.tazOption, u"-xfo");
    visitor.text("TarGz_Opt", t.gzOption, u"-Gxf");
    visitor.text("TarZ_Opt", t.zOption, u"-Gxf");
    visitor.text("Dir_In", a.dirIn, current);
    visitor.text("Dir_Out", a.dirOut, current);
    visitor.boolean("Dir_In_Yuko", a.dirInEnabled, u"True");
    visitor.boolean("Dir_Out_Yuko", a.dirOutEnabled, u"True");
    visitor.text("OldDir_In", a.lastDirIn, current);
    visitor.text("OldDir_Out", a.lastDirOut, current);
    visitor.boolean("UCase", e.upperCaseFolders, u"True");
    visitor.text("Font_Name", a.fontName, u"ＭＳ 明朝");
    visitor.integer("Font_Size", a.fontSize, u"10", INT16_MIN, INT16_MAX);
    visitor.boolean("Font_Bold", a.fontBold, u"False");
    visitor.boolean("Font_Italic", a.fontItalic, u"False");
    // After the 44: the 7z and RAR families and the TAR forms of tar_forms.h.
    visitor.boolean("7z", e.sevenZip.enabled, u"True");
    visitor.boolean("Rar", e.rar.enabled, u"True");
    visitor.boolean("7z_001", e.sevenZip.volumes, u"True");
    for (const TarForm &form : kTarForms)
        visitor.boolean(form.flagKey, t.*form.flag, u"True");
    visitor.text("7z_Opt", e.sevenZip.option, u"x");
    visitor.text("Rar_Opt", e.rar.option, u"x");
    for (const TarForm &form : kTarForms)
        visitor.text(form.optionKey, t.*form.option, defaultOption(form));
}

// The current directory as the platform reports it: a full path in native
// syntax, with no trailing separator except at the root.
QString currentDirectoryText();

} // namespace pelimoor
