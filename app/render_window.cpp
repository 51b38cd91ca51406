// Renders the main window offscreen to a PNG: the input pane on a folder of
// sample archives with a few of them queued, the window at its design size.
// Usage: render-main-window OUT.png [SAMPLE_DATA_DIR]
// Run with QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR=1.5 renders at 1.5 times.
#include "controls/font_fallback.h"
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

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    pelimoor::installJapaneseFontFallbacks();
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: render-main-window OUT.png [SAMPLE_DATA_DIR]\n");
        return 2;
    }
    const QString outFile = QFileInfo(args[1]).absoluteFilePath();
    const QString dataDir = args.size() > 2 ? args[2] : QStringLiteral(PELIMOOR_SAMPLE_DATA);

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
    const QPixmap picture = form.grab();
    if (!picture.save(outFile)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(outFile));
        return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(outFile), picture.width(), picture.height());
    form.hide();
    return 0;
}
