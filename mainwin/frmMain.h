// frmMain: the main window. Start-up and shut-down, the command line, the
// archive queue and the two folder panes, the menu, and the layout of the
// controls (kept in twips and converted to pixels in one place). The batch
// run and the log commands are defined in frmMain_batch.cpp.
#pragma once

#include "controls/drive_list.h"
#include "controls/elided_label.h"
#include "controls/exec_log.h"
#include "controls/file_list.h"
#include "controls/folder_list.h"
#include "controls/icon_button.h"
#include "controls/panel_3d.h"
#include "dialogs/dialog_owner.h"
#include "dialogs/form_place.h"
#include "dialogs/main_window_host.h"
#include "mainwin/main_layout.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <array>

class QAction;
class QMenu;

namespace pelimoor {

class BatchRun;
class RunProgress;

class frmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
  public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The load handler. commandLine is the argument text after the program's
    // name. Returns false when the program must end at once ("/U"); the window
    // was then never shown and its shut-down does not run.
    bool Form_Load(const QString &commandLine);

    // Archives a second start of the program handed over: the command-line
    // text and the folder it was started in. Outside a run they are queued at
    // once, the output pane moves to the first one's folder and the window
    // comes to the front; during a run they wait and are queued when it ends.
    void CommandLine_Receive(const QString &commandLine, const QString &folder);

    // Controls, named as the form has them.
    Panel3D *pnlDown;
    Panel3D *pnlLeft;
    Panel3D *pnlRight;
    std::array<QPushButton *, 4> btnTrivo;
    QPushButton *btnCancel;
    ElidedLabel *lblDriveIn;
    IconButton *btnDirOutCopy;
    DriveListBox *dlbDriveIn;
    DirListBox *dlbDirIn;
    FileListBox *flbFileIn;
    IconButton *btnOneAdd;
    IconButton *btnAllAdd;
    IconButton *btnOneDel;
    IconButton *btnAllDel;
    IconButton *btnDirCopy;
    QListWidget *ltbKaitouIn;
    IconButton *btnDirInCopy;
    ElidedLabel *lblDriveOut;
    DriveListBox *dlbDriveOut;
    DirListBox *dlbDirOut;
    QLineEdit *txbDirOutPath;
    ExecLog *lstExec;
    // The progress bar and caption of a batch run (run_progress.h).
    RunProgress *runProgress;

    // Menu bar.
    QAction *mnuExit;
    QAction *mnuFont;
    QMenu *mnuLog;
    QAction *mnuLogCopy;
    QAction *mnuLogSave;
    QAction *mnuDefault;
    QAction *mnuOption;
    QAction *mnuMkdir;
    QAction *mnuHelp;
    QAction *mnuAbout;

    // True once the running batch was asked to stop (btnCancel, Escape, the
    // close box, a stop signal) or stopped itself; false outside a run.
    bool cancelRequested() const;

    // Procedures other forms and the batch run call.
    void Pattern_Make() override;
    void Clear_Cbx() override;
    void Path_Check() override;
    QString dirOutPath() const override;
    bool setDirOutPath(const QString &path) override;
    void RunButton_Check();
    void FreeSpace_Show();
    void Queue_Add(const QString &path);
    // The add rules for files named by full path (the add buttons, a drop):
    // existing visible files only, normalised, the 1000-entry limit with its
    // message, no duplicates; then RunButton_Check.
    void Files_Queue(const QStringList &paths);

    // Event handlers of the panes and the queue.
    void dlbDriveIn_Change();
    void dlbDriveIn_KeyPress(int keyAscii);
    void dlbDirIn_Change();
    void dlbDirIn_KeyPress(int keyAscii);
    void dlbDriveOut_Change();
    void dlbDriveOut_KeyPress(int keyAscii);
    void dlbDirOut_Change();
    void dlbDirOut_KeyPress(int keyAscii);
    void btnOneAdd_Click();
    void btnAllAdd_Click();
    void btnOneDel_Click();
    void btnAllDel_Click();
    void btnDirCopy_Click();
    void btnDirOutCopy_Click();
    void btnDirInCopy_Click();

    // Menu commands.
    void mnuExit_Click();
    void mnuFont_Click();
    void mnuHelp_Click();

    // The four dialogs of the menu.
    DialogOwner &dialogs() { return dialogs_; }

    // Batch run and log commands (frmMain_batch.cpp).
    void btnTrivo_Click(int index);
    void btnCancel_Click();
    void mnuLogCopy_Click();
    void mnuLogSave_Click();
    bool Log_Write(const QString &path);
    // True when a close must wait for a running batch to end.
    bool Batch_DeferClose();
    // True while a batch run is in progress.
    bool Batch_Running() const { return batchRunning_; }

    // The layout handler: lays the controls out for the present client size.
    void Form_Resize();
    // The control geometry in twips as last laid out.
    const MainLayout &layoutTwips() const { return layout_; }
    // The client area (below the menu bar) in twips.
    double clientWidthTwips() const;
    double clientHeightTwips() const;

    // The queue entries in order, each the archive's path as the file system
    // holds it (engine/names/file_names.h); the queue shows it decoded.
    QStringList queueEntries() const;
    QString queuePath(int index) const;
    static constexpr int QueuePathRole = Qt::UserRole;

  signals:
    // The shut-down has begun: from here on the window takes no hand-over.
    void shuttingDown();

  protected:
    void closeEvent(QCloseEvent *event) override;
    // Size changes of the client area run the layout handler.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void queueAppend(const QString &path);
    void buildControls();
    void buildMenu();
    void connectHandlers();
    void Font_Set();
    // Each menu entry as it is outside a batch run: a dialog command is
    // enabled when its dialog is part of the program.
    void Menu_Idle();
    void geometryRestore();
    void geometryWrite();
    void paneOpen(DriveListBox *drive, DirListBox *dir, const QString &folder);
    void paneToCurrentDirectory(DriveListBox *drive, DirListBox *dir);
    // Queues the archives a command line names, relative names taken in
    // `folder`; when any were queued the output pane opens at the first
    // one's folder.
    void commandLineQueue(const QString &commandLine, const QString &folder);
    void folderKeyPress(DirListBox *dir, int keyAscii);
    void addFiles(bool selectedOnly);
    void readAutoSizes();
    void placeControls();
    double perPixel() const;
    int16_t windowStateNumber() const; // 0 normal, 1 minimised, 2 maximised

    MainLayout layout_;
    FormPlace place_;
    DialogOwner dialogs_;
    bool closing_ = false;

    // Batch run state (frmMain_batch.cpp).
    void Batch_Lock(bool locked);
    bool batchRunning_ = false;
    BatchRun *batchRun_ = nullptr; // the run in progress
    bool closeAfterBatch_ = false; // the close box was used during the run
    // Command lines handed over during the run, with their folders.
    QList<std::pair<QString, QString>> handedDuringRun_;
};

} // namespace pelimoor
