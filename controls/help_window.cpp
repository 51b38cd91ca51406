/*
 * Keeps one help window for the program and points it at a document on each request.
 * openContents() creates or reuses the window and calls load(), which asks locate() for a file and
 * shows either that document or a message listing the folders tried.
 */
#include "controls/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace pelimoor {

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    // Closing hides the window instead of deleting it, so the next openContents() can reuse it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->setOpenExternalLinks(true);
    browser_->setAccessibleName(QStringLiteral("ヘルプ"));
    resize(560, 480);
}

HelpWindow *HelpWindow::openContents(QWidget *owner, const QString &fileName) {
    // The first owner stays the parent. If the window is destroyed along with it, this pointer
    // turns null and the next call builds a new window under its own owner.
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow(owner);
    window->load(fileName);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QStringList HelpWindow::searchFolders() {
    const QString appDir = QCoreApplication::applicationDirPath();
    return {appDir, QDir::cleanPath(appDir + QStringLiteral("/../share/pelimoor"))};
}

QString HelpWindow::locate(const QString &fileName) {
    const QString base = QFileInfo(fileName).completeBaseName();
    for (const QString &folder : searchFolders()) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // The name as given first, then the same name as an HTML document.
        const QStringList candidates = {fileName, base + QStringLiteral(".html"),
                                        base + QStringLiteral(".htm")};
        // Comparing against the listing ignores letter case even on case-sensitive file systems:
        // TRIVO.HLP finds trivo.html. A match in the first folder ends the search.
        const QStringList present = dir.entryList(QDir::Files);
        for (const QString &candidate : candidates) {
            for (const QString &name : present) {
                if (name.compare(candidate, Qt::CaseInsensitive) == 0)
                    return dir.filePath(name);
            }
        }
    }
    return QString();
}

void HelpWindow::load(const QString &fileName) {
    documentPath_ = locate(fileName);
    found_ = !documentPath_.isEmpty();
    if (found_) {
        browser_->setSource(QUrl::fromLocalFile(documentPath_));
        browser_->scrollToAnchor(QStringLiteral("contents"));
        setWindowTitle(browser_->documentTitle().isEmpty() ? fileName : browser_->documentTitle());
        return;
    }
    setWindowTitle(fileName);
    QStringList folders;
    for (const QString &folder : searchFolders())
        folders.append(QDir::toNativeSeparators(folder).toHtmlEscaped());
    // Both values are escaped because this is HTML, and the two-argument arg() fills them in one
    // pass, so a "%2" inside the file name stays as it is.
    browser_->setHtml(QStringLiteral("<p>ヘルプファイル「%1」が見つかりません。</p>"
                                     "<p>探した場所:<br>%2</p>")
                          .arg(fileName.toHtmlEscaped(), folders.join(QStringLiteral("<br>"))));
}

} // namespace pelimoor
