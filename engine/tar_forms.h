// The TAR family's forms after its seven: tar in bzip2, xz and zstd, and the
// single compressed files .bz2, .xz, .lzma and .zst. Each has its own flag
// and option text in TarSettings; its settings keys, its row of the
// classification and its file-list pattern come from this table (its box in
// the Option dialog stands in that dialog's own table of boxes).
#pragma once

#include "engine/app_settings.h"

#include <QString>
#include <array>

namespace pelimoor {

struct TarForm {
    const char16_t *extension; // upper case, as Ext_Get gives it: ".TAR.BZ2"
    const char *flagKey;       // "Tar_Tarbz2"
    const char *optionKey;     // "TarTarbz2_Opt"
    bool singleFile;           // one compressed file (the single-file form), not a tar
    bool TarSettings::*flag;
    QString TarSettings::*option;
};

inline const std::array<TarForm, 11> kTarForms = {{
    {u".TAR.BZ2", "Tar_Tarbz2", "TarTarbz2_Opt", false, &TarSettings::tarbz2, &TarSettings::tarbz2Option},
    {u".TBZ", "Tar_Tbz", "TarTbz_Opt", false, &TarSettings::tbz, &TarSettings::tbzOption},
    {u".TBZ2", "Tar_Tbz2", "TarTbz2_Opt", false, &TarSettings::tbz2, &TarSettings::tbz2Option},
    {u".TAR.XZ", "Tar_Tarxz", "TarTarxz_Opt", false, &TarSettings::tarxz, &TarSettings::tarxzOption},
    {u".TXZ", "Tar_Txz", "TarTxz_Opt", false, &TarSettings::txz, &TarSettings::txzOption},
    {u".TAR.ZST", "Tar_Tarzst", "TarTarzst_Opt", false, &TarSettings::tarzst, &TarSettings::tarzstOption},
    {u".TZST", "Tar_Tzst", "TarTzst_Opt", false, &TarSettings::tzst, &TarSettings::tzstOption},
    {u".BZ2", "Tar_Bz2", "TarBz2_Opt", true, &TarSettings::bz2, &TarSettings::bz2Option},
    {u".XZ", "Tar_Xz", "TarXz_Opt", true, &TarSettings::xz, &TarSettings::xzOption},
    {u".LZMA", "Tar_Lzma", "TarLzma_Opt", true, &TarSettings::lzma, &TarSettings::lzmaOption},
    {u".ZST", "Tar_Zst", "TarZst_Opt", true, &TarSettings::zst, &TarSettings::zstOption},
}};

// The option text a form's key gives when it is absent.
inline const char16_t *defaultOption(const TarForm &form) {
    return form.singleFile ? u"-Gxf" : u"-xfo";
}

} // namespace pelimoor
