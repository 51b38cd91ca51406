// A fresh input and output folder under /tmp, default settings with every
// family available, and the scripted library set installed as the host's.
#pragma once

#include "engine/app_settings.h"
#include "engine/extract_host.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_host.h"
#include "tests/support/scripted_archivers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelimoor::testing {

// Gives each test its own folders, settings and recorders. SetUp creates in/ and out/ below a
// temporary root and loads known option texts into the process-wide settings, which TearDown
// resets. A test then writes an input with makeArchive, passes host() to the engine and checks
// what reached log, box, libs and, through outTree, the output folder.
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("in")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("out")));
        inDir = root.path() + QStringLiteral("/in/");
        outDir = root.path() + QStringLiteral("/out/");
        // The settings outlive a single test in this process, so they go back to the defaults
        // before the values below are laid over them.
        resetAppSettings();
        ExtractSettings &s = appSettings().extract;
        for (FormatSettings *f : {&s.lzh, &s.zip, &s.ish, &s.arj, &s.cab, &s.sevenZip, &s.rar})
            f->available = true;
        s.tar.available = true;
        s.lzh.option = QStringLiteral("x -+");
        s.zip.option = QStringLiteral("-x");
        s.ish.option = QStringLiteral("/m");
        s.arj.option = QStringLiteral("x -+");
        s.cab.option = QStringLiteral("-x -n");
        // Each tar ending gets its own number, so a recorded command shows which option was
        // picked: -xfo3 can only come from tgzOption.
        s.tar.tarOption = QStringLiteral("-xfo1");
        s.tar.targzOption = QStringLiteral("-xfo2");
        s.tar.tgzOption = QStringLiteral("-xfo3");
        s.tar.tarzOption = QStringLiteral("-xfo4");
        s.tar.tazOption = QStringLiteral("-xfo5");
        s.tar.gzOption = QStringLiteral("-Gxf6");
        s.tar.zOption = QStringLiteral("-Gxf7");
        s.sevenZip.option = QStringLiteral("x 7");
        s.rar.option = QStringLiteral("x r");
        s.tar.tarxzOption = QStringLiteral("-xfo8");
        s.tar.tzstOption = QStringLiteral("-xfo9");
        s.tar.xzOption = QStringLiteral("-Gxf10");
        s.tar.lzmaOption = QStringLiteral("-Gxf11");
        s.postAction = PostNothing;
        s.upperCaseFolders = false;
    }
    void TearDown() override { resetAppSettings(); }

    QString makeArchive(const QString &name, const QByteArray &content = "archive bytes") {
        QFile file(inDir + name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(content);
        return inDir + name;
    }

    // Every entry under out/, relative, folders ending in "/", sorted.
    QStringList outTree() const {
        QStringList entries;
        collect(outDir, QString(), entries);
        entries.sort();
        return entries;
    }

    ExtractHost host() { return ExtractHost{log, box, libs}; }

    QTemporaryDir root{QStringLiteral("/tmp/pelimoor-engine-XXXXXX")};
    QString inDir, outDir;
    ScriptedArchivers libs;
    RecordingLog log;
    RecordingMessageBox box;

  private:
    static void collect(const QString &base, const QString &rel, QStringList &out) {
        const QDir dir(base + rel);
        // Hidden and System bring in dot files and broken links too, so that stray output shows up
        // in the comparison.
        for (const QFileInfo &info :
             dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (info.isDir()) {
                // The trailing slash marks a folder and also makes the next rel ready to join:
                // out/data/a.txt yields data/ and then data/a.txt.
                out.append(rel + info.fileName() + u'/');
                collect(base, rel + info.fileName() + u'/', out);
            } else {
                out.append(rel + info.fileName());
            }
        }
    }
};

} // namespace pelimoor::testing
