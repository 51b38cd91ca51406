// The help window: opens the program's help document by the name the program
// asks for (such as "TRIVO.HLP") at its contents. The document is looked up
// next to the executable and in the installed share folder, as the name given
// or with the extension .html or .htm in its place; a document that cannot be
// found is reported in the window itself.
#pragma once

#include <QStringList>
#include <QWidget>

class QTextBrowser;

namespace pelimoor {

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // Shows the one help window of the program with the contents of the named
    // document and returns it.
    static HelpWindow *openContents(QWidget *owner, const QString &fileName);

    // The folders searched, in order.
    static QStringList searchFolders();
    // The document found for a name, or empty.
    static QString locate(const QString &fileName);

    bool documentFound() const { return found_; }
    QString documentPath() const { return documentPath_; }
    QTextBrowser *browser() const { return browser_; }

  private:
    explicit HelpWindow(QWidget *parent = nullptr);
    void load(const QString &fileName);

    QTextBrowser *browser_;
    bool found_ = false;
    QString documentPath_;
};

} // namespace pelimoor
