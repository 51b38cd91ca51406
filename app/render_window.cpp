// Renders a form offscreen to a PNG at its design size: the main window with
// its input pane on a folder of sample archives and a few of them queued, or
// one of its dialogs opened over it as the menu opens them.
// Usage: render-main-window [--form NAME] OUT.png [SAMPLE_DATA_DIR]
// NAME: main (the default), default, mkdir, option, about, font.
// Run with QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR=1.5 renders at 1.5 times.
#include "controls/font_dialog.h"
#include "controls/font_fallback.h"
#include "dialogs/default_layout.h"
#include "dialogs/font_choice.h"
#include "dialogs/frmMkdir.h"
#include "dialogs/mkdir_layout.h"
#include "engine/app_settings.h"
#include "mainwin/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Real archives under display names a user might have.
struct Sample {
    const char *source; // relative to the sample data folder
    const char *name;
};
const Sample kSamples[] = {
    {"lzh/h0_tree.lzh", "写真アルバム2024.lzh"},
    {"lzh/h2_tree.lzh", "資料_第1版.lzh"},
    {"lzh/lh6.lzh", "readme.lzh"},
    {"zip/tree.zip", "設計図.zip"},
    {"cab/tree_mszip.cab", "drivers.cab"},
    {"arj/m1.arj", "音楽データ.arj"},
    {"arj/tree_unix.arj", "backup1998.arj"},
    {"lzh/h1_tree.lzh", "ゲーム_セーブ.lzh"},
};

const std::pair<const char *, pelimoor::DialogKind> kDialogs[] = {
    {"default", pelimoor::DialogKind::Default},
    {"option", pelimoor::DialogKind::Option},
    {"about", pelimoor::DialogKind::About},
    {"mkdir", pelimoor::DialogKind::Mkdir},
};

bool save(QWidget &widget, const QString &outFile) {
    QApplication::processEvents();
    const QPixmap picture = widget.grab();
    if (!picture.save(outFile)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(outFile));
        return false;
    }
    std::printf("%s: %dx%d\n", qPrintable(outFile), picture.width(), picture.height());
    return true;
}

// A dialog as its menu command opens it, at its design client size.
int renderDialog(pelimoor::frmMain &form, pelimoor::DialogKind kind, const QString &outFile) {
    using namespace pelimoor;
    DialogForm *dialog = form.dialogs().load(kind);
    dialog->Form_Activate();
    const double tpp = twipsPerPixel(dialog);
    if (kind == DialogKind::Default)
        dialog->resize(twipsToPixels(defaultDesignClientWidth, tpp),
                       twipsToPixels(defaultDesignClientHeight, tpp));
    if (kind == DialogKind::Mkdir) {
        dialog->resize(twipsToPixels(mkdirDesignClientWidth, tpp), dialog->height());
        static_cast<frmMkdir *>(dialog)->tbxMkdir->setText(QStringLiteral("新しいフォルダ"));
    }
    dialog->show();
    const bool saved = save(*dialog, outFile);
    dialog->hide();
    return saved ? 0 : 1;
}

// The font dialog of the Font command, preset with the stored font.
int renderFontDialog(pelimoor::frmMain &form, const QString &outFile) {
    pelimoor::FontDialog dialog(&form);
    dialog.setValues(pelimoor::FontChoice_Preset(pelimoor::appSettings()));
    dialog.show();
    const bool saved = save(dialog, outFile);
    dialog.hide();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELIMOOR_VERSION_LABEL)); // as TRIVO32 shows it
    pelimoor::installJapaneseFontFallbacks();
    QStringList args = QApplication::arguments().mid(1);
    QString formName = QStringLiteral("main");
    if (args.size() >= 2 && args[0] == QLatin1String("--form")) {
        formName = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "usage: render-main-window [--form main|default|mkdir|option|about|font] OUT.png "
                     "[SAMPLE_DATA_DIR]\n");
        return 2;
    }
    const QString outFile = QFileInfo(args[0]).absoluteFilePath();
    const QString dataDir = args.size() > 1 ? args[1] : QStringLiteral(PELIMOOR_SAMPLE_DATA);

    // A store of its own, so that the user's settings are never read or written.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/pm-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.filePath(QStringLiteral("config")));

    const QString input = work.filePath(QStringLiteral("ダウンロード"));
    const QString output = work.filePath(QStringLiteral("解凍済み"));
    QDir().mkpath(input);
    QDir().mkpath(output + QStringLiteral("/資料"));
    QDir().mkpath(output + QStringLiteral("/写真"));
    for (const Sample &sample : kSamples) {
        const QString from = dataDir + QLatin1Char('/') + QLatin1String(sample.source);
        const QString to = input + QLatin1Char('/') + QString::fromUtf8(sample.name);
        if (!QFile::copy(from, to)) {
            QFile placeholder(to); // a fixture missing from this checkout: keep the name listed
            placeholder.open(QIODevice::WriteOnly);
        }
    }
    QDir::setCurrent(input);

    pelimoor::frmMain form;
    if (!form.Form_Load(QString()))
        return 1;
    // Show every family as available, whichever libraries this build holds.
    auto &x = pelimoor::appSettings().extract;
    for (auto *family : {&x.lzh, &x.zip, &x.ish, &x.arj, &x.cab})
        family->available = true;
    x.tar.available = true;
    form.Pattern_Make();

    // The output folder as the Default folders dialog would have stored it.
    pelimoor::appSettings().dirOut = QDir::toNativeSeparators(output) + QDir::separator();
    form.dlbDriveOut->setDrive(output);
    form.dlbDirOut->setPath(output);
    form.FreeSpace_Show();
    for (int i : {0, 2, 5})
        form.flbFileIn->setSelected(i, true);
    form.btnOneAdd_Click();
    form.flbFileIn->setSelected(1, true);
    // The log as an earlier run left it.
    for (const char *line : {"[ /tmp/.../ダウンロード/readme.lzh ]", "　ＬＺＨ解凍中です",
                             "　解凍正常終了しました", "全て終了しました"})
        form.lstExec->AddExec(QString::fromUtf8(line));
    form.lstExec->flush();

    const double tpp = pelimoor::twipsPerPixel(&form);
    form.resize(pelimoor::twipsToPixels(pelimoor::designClientWidth, tpp),
                pelimoor::twipsToPixels(pelimoor::designClientHeight, tpp) + form.menuBar()->height());
    QApplication::processEvents();

    int result = 2;
    if (formName == QLatin1String("main"))
        result = save(form, outFile) ? 0 : 1;
    else if (formName == QLatin1String("font"))
        result = renderFontDialog(form, outFile);
    for (const auto &[name, kind] : kDialogs) {
        if (formName == QLatin1String(name))
            result = renderDialog(form, kind, outFile);
    }
    if (result == 2)
        std::fprintf(stderr, "unknown form %s\n", qPrintable(formName));
    form.hide();
    return result;
}
