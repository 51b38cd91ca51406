// AppSettings: the one process-wide settings record, owned by the engine.
#pragma once

#include <QString>
#include <cstdint>

namespace pelimoor {

// One archive family (LZH, ZIP, ISH, ARJ, CAB, 7Z, RAR). Fields in declaration order.
struct FormatSettings {
    bool enabled = true;
    bool available = false; // set by Dll_Check; never stored
    bool exe = false;       // ".EXE" offered (LZH, ZIP, ARJ, CAB)
    bool x = false;         // ".X" offered (LZH)
    bool log = false;       // ".LOG" offered (ISH)
    bool lha = false;       // ".LHA" taken (LZH)
    QString option;         // option text at the front of every command line
    int16_t version = 0;    // library version x 100; never stored
    bool volumes = true;    // ".7Z.001", the first part of a split set, taken (7Z)
};

// The TAR family with its seven sub-formats. Fields in declaration order.
struct TarSettings {
    bool enabled = true;
    bool available = false;
    bool tar = true;
    bool targz = true;
    bool tgz = true;
    bool tarz = true;
    bool taz = true;
    bool gz = true;
    bool z = true;
    QString tarOption;
    QString targzOption;
    QString tgzOption;
    QString tarzOption;
    QString tazOption;
    QString gzOption;
    QString zOption;
    int16_t version = 0;
    // The forms after the seven (tar_forms.h): tar in bzip2, xz and zstd, and
    // single .bz2, .xz, .lzma and .zst files; each taken, and its option text.
    bool tarbz2 = true, tbz = true, tbz2 = true, tarxz = true, txz = true, tarzst = true, tzst = true;
    bool bz2 = true, xz = true, lzma = true, zst = true;
    QString tarbz2Option, tbzOption, tbz2Option, tarxzOption, txzOption, tarzstOption, tzstOption;
    QString bz2Option, xzOption, lzmaOption, zstOption;
};

// What happens to an archive after a successful extraction.
enum PostAction : int16_t { PostNothing = 0, PostCopy = 1, PostMove = 2, PostDelete = 3 };

struct ExtractSettings {
    int16_t postAction = PostNothing;
    bool upperCaseFolders = true;
    FormatSettings lzh;
    FormatSettings zip;
    FormatSettings ish;
    FormatSettings arj;
    TarSettings tar;
    FormatSettings cab;
    FormatSettings sevenZip;
    FormatSettings rar;
};

struct AppSettings {
    ExtractSettings extract;
    QString dirIn;
    QString dirOut;
    bool dirInEnabled = true;
    bool dirOutEnabled = true;
    QString lastDirIn;
    QString lastDirOut;
    QString fontName;
    int16_t fontSize = 10;
    bool fontBold = false;
    bool fontItalic = false;
};

// The single instance. Tests put it back to the first-run values with
// resetAppSettings(), which is what Setting_Load gives on an empty store.
AppSettings &appSettings();
void resetAppSettings();

} // namespace pelimoor
