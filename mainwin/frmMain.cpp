/*
 * Builds the main window, connects its controls and keeps the list of archives waiting to be
 * extracted. The constructor only prepares the window; Form_Load then reads the settings, shows it
 * and fills the panes, in an order its steps depend on. In each pane the drive list leads the
 * folder list, and on the input side the folder list leads the file list, from which paths are
 * checked and normalised into the queue. The queue lives in the items of ltbKaitouIn alone, and
 * code that changes it calls RunButton_Check afterwards. Layout is computed in twips and turned
 * into pixels last. closeEvent saves the settings.
 */
#include "mainwin/frmMain.h"

#include "controls/focus_cue.h"
#include "controls/help_window.h"
#include "controls/message_box.h"
#include "controls/resources.h"
#include "controls/svg_icon.h"
#include "controls/volumes.h"
#include "dialogs/font_choice.h"
#include "dialogs/form_font.h"
#include "engine/app_settings.h"
#include "engine/cmdline_queue.h"
#include "engine/dll_check.h"
#include "engine/names/file_names.h"
#include "engine/path_rules.h"
#include "engine/settings_store.h"
#include "engine/tar_forms.h"
#include "engine/window_geometry.h"
#include "mainwin/accessible_names.h"
#include "mainwin/menu_bar_style.h"
#include "mainwin/pane_drop.h"
#include "mainwin/run_progress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

namespace pelimoor {

namespace {

const QString kCaptionLoaded = QStringLiteral("Pelimoor for Win32");
const QString kQueueFull = QStringLiteral("連続で実行できるファイル数は最大１０００までです。");
const QString kDeletePrompt = QStringLiteral("Pelimoorで使用したレジストリを削除します");
// Given to the file list in place of an empty pattern when no archive family qualifies, so that
// the list asks for a name hardly any file has.
const QString kNoPattern = QStringLiteral("abcdzyxw.___");
// Files_Queue tests this before each append. The text of kQueueFull spells out the same number, so
// the two change together.
constexpr int kQueueLimit = 1000;

QChar separator() {
    return PathSyntax::native().separator;
}

// Adds the separator only where it is missing, so a root such as "/" is not doubled. An empty path
// becomes a lone separator.
QString withTrailingSeparator(QString path) {
    if (!path.endsWith(separator()))
        path += separator();
    return path;
}

// Paths of the lists as the platform spells them.
QString nativePath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// The duplicate test of the queue. Where the file system ignores letter case
// the folded forms are compared; on a case-sensitive file system two names
// that differ in case are two files, so the normalised paths compare exactly.
bool sameQueueEntry(const QString &a, const QString &b) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Path_UpperCase(a) == Path_UpperCase(b);
#else
    return a == b;
#endif
}

// The font the design sizes go with, until Font_Set applies the chosen one. 9.75 points are 13
// pixels at 96 dpi (9.75 * 96 / 72).
QFont designFont() {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

// The order matters: connectHandlers needs the controls and the menu actions to exist, and so does
// AccessibleNames_Set for the controls it names. The window stays hidden here; Font_Set shows it
// during Form_Load.
frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent),
      place_({GeometryKey::MainLeft, GeometryKey::MainTop, GeometryKey::MainWidth, GeometryKey::MainHeight}),
      dialogs_(*this, this) {
    initControlResources();
    setWindowTitle(QStringLiteral("Pelimoor"));
    setWindowIcon(svgIcon(QStringLiteral("pelimoor")));
    setFont(designFont());
    buildControls();
    buildMenu();
    connectHandlers();
    new PaneDrop(*this);
    AccessibleNames_Set(*this);
    layout_ = MainLayout_Design();
    const double tpp = perPixel();
    // The design height covers the client area alone, so the height of the menu bar is added;
    // otherwise the panes would come out shorter by that much.
    resize(twipsToPixels(designClientWidth, tpp),
           twipsToPixels(designClientHeight, tpp) + menuBar()->sizeHint().height());
}

frmMain::~frmMain() = default;

// A twip is 1/1440 inch, so a display of 96 dpi has 15 twips to the pixel. It is asked for anew at
// each use rather than stored, since the window can move to a screen with another resolution.
double frmMain::perPixel() const {
    return twipsPerPixel(this);
}

void frmMain::buildControls() {
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // The layout follows the size of this widget, not of the window, because the window's height
    // also contains the menu bar. eventFilter picks up its resize events.
    client->installEventFilter(this);

    pnlDown = new Panel3D(client);
    pnlLeft = new Panel3D(client);
    pnlRight = new Panel3D(client);

    // The position in this array is also the index that connectHandlers passes to btnTrivo_Click,
    // so reordering the captions changes what each button starts.
    const char *runCaptions[] = {"Trivo解凍", "通常解凍", "数除解凍", "FileN解凍"};
    for (int i = 0; i < 4; ++i)
        btnTrivo[i] = new QPushButton(QString::fromUtf8(runCaptions[i]), pnlDown);
    btnCancel = new QPushButton(QStringLiteral("解凍中断"), pnlDown);
    // Takes the cancel button as an argument, so that button has to be created first.
    runProgress = new RunProgress(this, pnlDown, btnCancel);

    lblDriveIn = new ElidedLabel(kInputHeading, pnlLeft);
    btnDirOutCopy = new IconButton(QStringLiteral("dir-out-copy"),
                                   QStringLiteral("解凍先を圧縮ファイルのフォルダにします"), pnlLeft);
    dlbDriveIn = new DriveListBox(pnlLeft);
    dlbDirIn = new DirListBox(pnlLeft);
    flbFileIn = new FileListBox(pnlLeft);
    btnOneAdd = new IconButton(QStringLiteral("add-one"), QStringLiteral("選択したファイルを追加"), pnlLeft);
    btnAllAdd = new IconButton(QStringLiteral("add-all"), QStringLiteral("全てのファイルを追加"), pnlLeft);
    btnOneDel = new IconButton(QStringLiteral("remove-one"), QStringLiteral("選択した項目を削除"), pnlLeft);
    btnAllDel = new IconButton(QStringLiteral("remove-all"), QStringLiteral("全ての項目を削除"), pnlLeft);
    btnDirCopy = new IconButton(QStringLiteral("dir-copy"),
                                QStringLiteral("選択した項目のフォルダを開きます"), pnlLeft);
    ltbKaitouIn = new FocusCueListWidget(pnlLeft);
    ltbKaitouIn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets Qt measure one row and reuse its size for the others, which keeps a queue of many
    // entries quick to lay out. It holds only while all rows have the same height.
    ltbKaitouIn->setUniformItemSizes(true);

    btnDirInCopy = new IconButton(QStringLiteral("dir-in-copy"),
                                  QStringLiteral("圧縮ファイルのフォルダを解凍先にします"), pnlRight);
    lblDriveOut = new ElidedLabel(kOutputHeading, pnlRight);
    dlbDriveOut = new DriveListBox(pnlRight);
    dlbDirOut = new DirListBox(pnlRight);
    txbDirOutPath = new QLineEdit(pnlRight);
    // Display only: the output folder changes through dlbDirOut, whose change handler rewrites
    // this text in shortened form.
    txbDirOutPath->setReadOnly(true);
    lstExec = new ExecLog(pnlRight);

    for (QLabel *label : {lblDriveIn, lblDriveOut}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
    // A click on the file list only selects.
    flbFileIn->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void frmMain::buildMenu() {
    QMenuBar *bar = menuBar();
    // The menus keep the system font whatever font the form takes.
    const QFont systemFont = QApplication::font();
    // Qt fills the attributes a widget's font leaves unset from the parent's font. Family, size,
    // bold and italic are therefore set one by one; handing over the system font as it is could
    // let the form's font show through.
    QFont menuFont(systemFont.family());
    menuFont.setPointSizeF(systemFont.pointSizeF());
    menuFont.setBold(systemFont.bold());
    menuFont.setItalic(systemFont.italic());
    bar->setFont(menuFont);
    bar->setStyle(new MenuBarStyle(bar));

    mnuExit = bar->addAction(QStringLiteral("E(&x)it"));
    mnuFont = bar->addAction(QStringLiteral("Fon(&t)"));
    mnuLog = bar->addMenu(QStringLiteral("(&L)og"));
    mnuLog->setFont(menuFont);
    mnuLogCopy = mnuLog->addAction(QStringLiteral("Log(&C)opy"));
    mnuLogSave = mnuLog->addAction(QStringLiteral("Log(&S)ave"));
    mnuDefault = bar->addAction(QStringLiteral("(&D)efault"));
    mnuOption = bar->addAction(QStringLiteral("(&O)ption"));
    mnuMkdir = bar->addAction(QStringLiteral("M(&k)dir"));
    mnuHelp = bar->addAction(QStringLiteral("(&H)elp"));
    mnuAbout = bar->addAction(QStringLiteral("(&A)bout"));

    Menu_Idle();
}

// Needs the actions to exist, so buildMenu calls it as its last step.
void frmMain::Menu_Idle() {
    for (QAction *command : {mnuExit, mnuFont, mnuHelp, mnuLog->menuAction(), mnuLogCopy, mnuLogSave,
                             mnuDefault, mnuOption, mnuMkdir, mnuAbout})
        command->setEnabled(true);
    mnuLog->setEnabled(true);
}

void frmMain::connectHandlers() {
    connect(dlbDriveIn, &DriveListBox::changed, this, &frmMain::dlbDriveIn_Change);
    connect(dlbDriveIn, &DriveListBox::keyPress, this, &frmMain::dlbDriveIn_KeyPress);
    connect(dlbDirIn, &DirListBox::changed, this, &frmMain::dlbDirIn_Change);
    connect(dlbDirIn, &DirListBox::keyPress, this, &frmMain::dlbDirIn_KeyPress);
    connect(dlbDriveOut, &DriveListBox::changed, this, &frmMain::dlbDriveOut_Change);
    connect(dlbDriveOut, &DriveListBox::keyPress, this, &frmMain::dlbDriveOut_KeyPress);
    connect(dlbDirOut, &DirListBox::changed, this, &frmMain::dlbDirOut_Change);
    connect(dlbDirOut, &DirListBox::keyPress, this, &frmMain::dlbDirOut_KeyPress);

    connect(btnOneAdd, &QAbstractButton::clicked, this, &frmMain::btnOneAdd_Click);
    connect(btnAllAdd, &QAbstractButton::clicked, this, &frmMain::btnAllAdd_Click);
    connect(btnOneDel, &QAbstractButton::clicked, this, &frmMain::btnOneDel_Click);
    connect(btnAllDel, &QAbstractButton::clicked, this, &frmMain::btnAllDel_Click);
    connect(btnDirCopy, &QAbstractButton::clicked, this, &frmMain::btnDirCopy_Click);
    connect(btnDirOutCopy, &QAbstractButton::clicked, this, &frmMain::btnDirOutCopy_Click);
    connect(btnDirInCopy, &QAbstractButton::clicked, this, &frmMain::btnDirInCopy_Click);

    // The index is captured by value, because the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 4; ++i)
        connect(btnTrivo[i], &QAbstractButton::clicked, this, [this, i] { btnTrivo_Click(i); });
    connect(btnCancel, &QAbstractButton::clicked, this, &frmMain::btnCancel_Click);

    // A command of the bar itself lets go of the bar's highlight before its
    // dialog opens: the bar gets no leave event while a modal window is up.
    const auto fromBar = [this](auto command) {
        // The command is copied into the returned lambda, which lives as long as the connection,
        // long after fromBar has returned.
        return [this, command] {
            // sendEvent delivers at once, so the bar has handled the leave before the command
            // runs. A posted event would still be waiting when the dialog opens.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(menuBar(), &leave);
            command();
        };
    };
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(mnuHelp, &QAction::triggered, this, fromBar([this] { mnuHelp_Click(); }));
    // The two Log commands sit in a drop-down menu, not on the bar itself, so they are connected
    // without fromBar.
    connect(mnuLogCopy, &QAction::triggered, this, &frmMain::mnuLogCopy_Click);
    connect(mnuLogSave, &QAction::triggered, this, &frmMain::mnuLogSave_Click);
    connect(mnuDefault, &QAction::triggered, this, fromBar([this] { dialogs_.show(DialogKind::Default); }));
    connect(mnuOption, &QAction::triggered, this, fromBar([this] { dialogs_.show(DialogKind::Option); }));
    connect(mnuMkdir, &QAction::triggered, this, fromBar([this] { dialogs_.show(DialogKind::Mkdir); }));
    connect(mnuAbout, &QAction::triggered, this, fromBar([this] { dialogs_.show(DialogKind::About); }));
    connect(mnuFont, &QAction::triggered, this, fromBar([this] { mnuFont_Click(); }));
}

// ---- start-up ----------------------------------------------------------------

bool frmMain::Form_Load(const QString &commandLine) {
    // 1-2. "/U" in any letter case asks to delete every stored setting and ends.
    if (commandLine.toUpper() == QLatin1String("/U")) {
        // There is no parent because the main window has not been shown yet.
        if (MsgBox_YesNo(nullptr, kDeletePrompt))
            Setting_DeleteAll();
        // Returned for No as well as for Yes: "/U" does not lead on to a normal start.
        return false;
    }

    setWindowTitle(kCaptionLoaded); // 3
    // Has to come before the panes and the pattern, since both are taken from appSettings()
    // further down.
    Setting_Load();                 // 4
    Dll_Check();                    // 5
    Font_Set();                     // 6: fonts, layout, shown
    geometryRestore();              // 7

    // 8 (no run: nothing is asked to stop)
    btnCancel->setEnabled(false);
    RunButton_Check();

    // 9-10
    const AppSettings &s = appSettings();
    // Each pane opens at the folder fixed in the settings if that is enabled, otherwise at the one
    // closeEvent stored last time.
    paneOpen(dlbDriveIn, dlbDirIn, s.dirInEnabled ? s.dirIn : s.lastDirIn);
    paneOpen(dlbDriveOut, dlbDirOut, s.dirOutEnabled ? s.dirOut : s.lastDirOut);

    // 11
    txbDirOutPath->setText(Path_Abbreviate(withTrailingSeparator(nativePath(dlbDirOut->path()))));

    Pattern_Make();   // 12
    FreeSpace_Show(); // 13
    lstExec->clear(); // 14

    // 15
    if (!commandLine.isEmpty())
        commandLineQueue(commandLine, Path_CurrentFolder());
    // The first focus on the input folder list, where a stray key changes
    // nothing (not on a button that moves a folder).
    dlbDirIn->setFocus(Qt::OtherFocusReason);
    return true;
}

// CmdLine_Queue works on a plain list of strings, so the queue is copied out, extended, and the
// list widget rebuilt from the result. The rebuild drops any selection in the widget.
void frmMain::commandLineQueue(const QString &commandLine, const QString &folder) {
    QStringList queue = queueEntries();
    const qsizetype before = queue.size();
    CmdLine_Queue(commandLine, queue, folder);
    ltbKaitouIn->clear();
    for (const QString &path : queue)
        queueAppend(path);
    RunButton_Check();
    // Opened with archives: they are extracted next to the first one.
    if (queue.size() > before) {
        // The index relies on new paths being appended behind the old ones: with 3 entries before
        // and 5 after, queue.at(3) is the first new one. If nothing was added, the output pane
        // stays where it is.
        const QString archiveFolder = Parent_Get(queue.at(before));
        dlbDriveOut->setDrive(archiveFolder);
        dlbDirOut->setPath(archiveFolder);
        FreeSpace_Show();
    }
}

// Takes a command line handed over after start-up, together with the folder it belongs to. An
// empty one adds nothing but still brings the window to the front.
void frmMain::CommandLine_Receive(const QString &commandLine, const QString &folder) {
    if (batchRunning_) {
        // Queueing now would rebuild the list and move the output folder under the running batch.
        // The folder is kept with the text so that both can be used together later.
        handedDuringRun_.append({commandLine, folder});
        return;
    }
    if (!commandLine.isEmpty())
        commandLineQueue(commandLine, folder);
    // Clears only the minimised flag, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

// Drive and folder can fail separately, for example when the drive is there but the folder has
// been deleted. A failure of either sends both lists to the current folder, so that they show the
// same place.
void frmMain::paneOpen(DriveListBox *drive, DirListBox *dir, const QString &folder) {
    if (!drive->setDrive(folder))
        paneToCurrentDirectory(drive, dir);
    if (!dir->setPath(folder))
        paneToCurrentDirectory(drive, dir);
}

void frmMain::paneToCurrentDirectory(DriveListBox *drive, DirListBox *dir) {
    const QString current = Path_CurrentFolder();
    drive->setDrive(current);
    dir->setPath(current);
}

// The new font changes the preferred sizes that Form_Resize reads, but need not resize the client
// area, so no resize event can be counted on. The layout is therefore run by hand while the window
// is hidden.
void frmMain::Font_Set() {
    hide();
    Font_Apply({this, pnlDown, btnTrivo[0], btnTrivo[1], btnTrivo[2], btnTrivo[3], btnCancel, pnlLeft,
                lblDriveIn, dlbDriveIn, dlbDirIn, flbFileIn, ltbKaitouIn, pnlRight, lblDriveOut, dlbDriveOut,
                dlbDirOut, txbDirOutPath, lstExec});
    Form_Resize();
    show();
}

void frmMain::geometryRestore() {
    // The normal position is set before the state, so that a window opened maximised or minimised
    // has a place to return to.
    place_.restore(this);

    // The numbers are those of windowStateNumber: 1 minimised, 2 maximised. Any other value opens
    // a normal window.
    switch (WindowState_Read(windowStateNumber())) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        setWindowState(Qt::WindowNoState);
        break;
    }
}

// ---- shut-down ---------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent *event) {
    // While the batch puts the close off, the window stays open and nothing below has been saved
    // or unloaded.
    if (Batch_DeferClose()) {
        event->ignore();
        return;
    }
    // Unloading and saving happen once, even if a further close event arrives; later events are
    // simply accepted.
    if (!closing_) {
        closing_ = true;
        // The dialogs' places, the window's and every setting reach the file
        // together, in Setting_Save's one write.
        const Setting_WriteBatch batch;
        // Comes before the unloading and the save, so that settings changed by a directly
        // connected slot are still written.
        emit shuttingDown();
        dialogs_.unloadAll();
        geometryWrite();
        appSettings().lastDirIn = nativePath(dlbDirIn->path());
        appSettings().lastDirOut = nativePath(dlbDirOut->path());
        // Must follow geometryWrite and the two folder assignments, or their values would miss the
        // save. A failure is reported but does not keep the window open.
        if (!Setting_Save())
            MsgBox_Ok(this, QStringLiteral("設定を保存できませんでした。\n%1")
                                .arg(QDir::toNativeSeparators(Setting_FilePath())));
    }
    event->accept();
}

void frmMain::geometryWrite() {
    WindowState_Write(windowStateNumber());
    place_.store(this);
}

int16_t frmMain::windowStateNumber() const {
    // Qt can report a window as minimised and maximised at once. Minimised is tested first, so
    // such a window is stored as 1.
    return isMinimized() ? 1 : isMaximized() ? 2 : 0;
}

void frmMain::mnuExit_Click() {
    const Setting_WriteBatch batch; // one write for the dialogs' places and the shut-down
    dialogs_.unloadAll();
    // Goes through closeEvent and can be refused while a batch is running; the dialogs are
    // unloaded by then all the same.
    close();
}

void frmMain::mnuFont_Click() {
    // A new font reaches the dialogs at their next opening, the main window at
    // the next start.
    mnuFont_Choose(this, [this] { dialogs_.unloadAll(); });
}

void frmMain::mnuHelp_Click() {
    HelpWindow::openContents(this, QStringLiteral("TRIVO.HLP"));
}

// ---- layout ------------------------------------------------------------------

double frmMain::clientWidthTwips() const {
    return pixelsToTwips(centralWidget()->width(), perPixel());
}

double frmMain::clientHeightTwips() const {
    return pixelsToTwips(centralWidget()->height(), perPixel());
}

// Only listens: the event is passed on, so the client widget still handles its own resize.
bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}

// layout_ is input and output at once: the sizes from readAutoSizes reach MainLayout_Apply through
// it, so that call comes first. At 15 twips per pixel a client area 600 pixels wide is laid out as
// 9000 twips.
void frmMain::Form_Resize() {
    readAutoSizes();
    const QSize size = centralWidget()->size();
    const double tpp = perPixel();
    layout_ = MainLayout_Apply(layout_, pixelsToTwips(size.width(), tpp), pixelsToTwips(size.height(), tpp));
    placeControls();
}

void frmMain::readAutoSizes() {
    const double tpp = perPixel();
    // Labels size themselves to their text (the layout may shorten them).
    for (auto [label, rect] :
         {std::pair{lblDriveIn, &layout_.lblDriveIn}, std::pair{lblDriveOut, &layout_.lblDriveOut}}) {
        // The full preferred size is written back on each pass. A label the last layout shortened
        // in a narrow pane can thus grow again when the pane widens.
        const QSize hint = label->sizeHint();
        rect->width = pixelsToTwips(hint.width(), tpp);
        rect->height = pixelsToTwips(hint.height(), tpp);
    }
    // Drive lists and the path text take the height of their font.
    layout_.dlbDriveIn.height = pixelsToTwips(dlbDriveIn->sizeHint().height(), tpp);
    layout_.dlbDriveOut.height = pixelsToTwips(dlbDriveOut->sizeHint().height(), tpp);
    layout_.txbDirOutPath.height = pixelsToTwips(txbDirOutPath->sizeHint().height(), tpp);
}

// setGeometry counts from the parent widget, so the rectangles of buttons, lists and labels are
// relative to their panel, and only the three panels are relative to the client area.
void frmMain::placeControls() {
    const double tpp = perPixel();
    const auto place = [tpp](QWidget *widget, const TwipsRect &rect) {
        widget->setGeometry(twipsToPixels(rect, tpp));
    };
    place(pnlDown, layout_.pnlDown);
    place(pnlLeft, layout_.pnlLeft);
    place(pnlRight, layout_.pnlRight);
    for (int i = 0; i < 4; ++i)
        place(btnTrivo[i], layout_.btnTrivo[i]);
    place(btnCancel, layout_.btnCancel);
    runProgress->place(layout_.prgRun, tpp);
    place(lblDriveIn, layout_.lblDriveIn);
    place(btnDirOutCopy, layout_.btnDirOutCopy);
    place(dlbDriveIn, layout_.dlbDriveIn);
    place(dlbDirIn, layout_.dlbDirIn);
    place(flbFileIn, layout_.flbFileIn);
    place(btnOneAdd, layout_.btnOneAdd);
    place(btnAllAdd, layout_.btnAllAdd);
    place(btnOneDel, layout_.btnOneDel);
    place(btnAllDel, layout_.btnAllDel);
    place(btnDirCopy, layout_.btnDirCopy);
    place(ltbKaitouIn, layout_.ltbKaitouIn);
    place(btnDirInCopy, layout_.btnDirInCopy);
    place(lblDriveOut, layout_.lblDriveOut);
    place(dlbDriveOut, layout_.dlbDriveOut);
    place(dlbDirOut, layout_.dlbDirOut);
    place(txbDirOutPath, layout_.txbDirOutPath);
    place(lstExec, layout_.lstExec);
}

// ---- panes -------------------------------------------------------------------

void frmMain::dlbDriveIn_Change() {
    // The drive's root is tried only if its folder cannot be opened. If both fail, as with a drive
    // that has no disk in it, the folder list has not moved and can tell which drive to go back
    // to.
    const QString drive = dlbDriveIn->drive();
    if (!dlbDirIn->setPath(driveFolder(drive)) && !dlbDirIn->setPath(driveRoot(drive)))
        dlbDriveIn->setDrive(dlbDirIn->path()); // back to the drive the folder list shows
}

void frmMain::dlbDriveIn_KeyPress(int keyAscii) {
    // 13 is the character code of Enter, which moves on from the drive to its folders.
    if (keyAscii == 13)
        dlbDirIn->setFocus();
}

void frmMain::dlbDirIn_Change() {
    flbFileIn->setPath(dlbDirIn->path());
    RunButton_Check();
}

void frmMain::dlbDirIn_KeyPress(int keyAscii) {
    folderKeyPress(dlbDirIn, keyAscii);
}

void frmMain::dlbDriveOut_Change() {
    const QString drive = dlbDriveOut->drive();
    if (!dlbDirOut->setPath(driveFolder(drive)) && !dlbDirOut->setPath(driveRoot(drive)))
        dlbDriveOut->setDrive(dlbDirOut->path());
    // Comes after the possible step back, so the free space belongs to the drive finally shown.
    FreeSpace_Show();
}

void frmMain::dlbDriveOut_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        dlbDirOut->setFocus();
}

void frmMain::dlbDirOut_Change() {
    const QString shown = nativePath(dlbDirOut->path());
    QString normalized = Path_Normalize(shown);
    // If the path cannot be normalised, it is shown as the folder list gives it rather than
    // leaving the box blank.
    if (normalized.isEmpty())
        normalized = shown;
    txbDirOutPath->setText(Path_Abbreviate(withTrailingSeparator(normalized)));
}

void frmMain::dlbDirOut_KeyPress(int keyAscii) {
    folderKeyPress(dlbDirOut, keyAscii);
}

// Enter (13) opens the highlighted entry, Backspace (8) the entry one row above it. Ancestors have
// negative indexes down to -ancestorCount(): with 3 ancestors, Backspace on -2 opens -3, while on
// -3 it would need -4 and does nothing.
void frmMain::folderKeyPress(DirListBox *dir, int keyAscii) {
    const int highlighted = dir->listIndex();
    if (keyAscii == 13) {
        dir->setPath(dir->entryPath(highlighted));
    } else if (keyAscii == 8) {
        const int above = highlighted - 1;
        if (above >= -dir->ancestorCount())
            dir->setPath(dir->entryPath(above));
    }
}

// ---- file pattern ------------------------------------------------------------

void frmMain::Pattern_Make() {
    // Joins the patterns with semicolons. With LZH and ZIP qualifying, LZH's exe option on and the
    // other options off, the result is "*.LZH;*.ZIP;*.EXE".
    const ExtractSettings &x = appSettings().extract;
    // A family counts only if it is both switched on in the settings and available; its options
    // are ignored otherwise.
    const auto qualifies = [](const auto &family) { return family.enabled && family.available; };
    QString pattern;
    const auto add = [&pattern](QStringView part) {
        if (!pattern.isEmpty())
            pattern += QLatin1Char(';');
        pattern += part;
    };
    if (qualifies(x.lzh))
        add(u"*.LZH");
    if (qualifies(x.zip))
        add(u"*.ZIP");
    if (qualifies(x.ish))
        add(u"*.ISH");
    if (qualifies(x.arj))
        add(u"*.ARJ");
    if (qualifies(x.cab))
        add(u"*.CAB");
    // TAR has no pattern of its own: with every form switched off it adds nothing, even when the
    // family qualifies.
    if (qualifies(x.tar)) {
        if (x.tar.tar)
            add(u"*.TAR");
        if (x.tar.targz)
            add(u"*.TAR.GZ");
        if (x.tar.tgz)
            add(u"*.TGZ");
        if (x.tar.tarz)
            add(u"*.TAR.Z");
        if (x.tar.taz)
            add(u"*.TAZ");
        if (x.tar.gz)
            add(u"*.GZ");
        if (x.tar.z)
            add(u"*.Z");
    }
    // One test for four families, so the pattern appears once however many of them want it.
    if ((qualifies(x.lzh) && x.lzh.exe) || (qualifies(x.zip) && x.zip.exe) ||
        (qualifies(x.arj) && x.arj.exe) || (qualifies(x.cab) && x.cab.exe))
        add(u"*.EXE");
    if (qualifies(x.lzh) && x.lzh.x)
        add(u"*.X");
    if (qualifies(x.lzh) && x.lzh.lha)
        add(u"*.LHA");
    if (qualifies(x.ish) && x.ish.log)
        add(u"*.LOG");
    // Then 7z, RAR and the TAR forms after the seven, in their table's order.
    if (qualifies(x.sevenZip)) {
        add(u"*.7Z");
        if (x.sevenZip.volumes)
            add(u"*.7Z.001");
    }
    if (qualifies(x.rar))
        add(u"*.RAR");
    // form.flag is a pointer to member, so each row of the table names the option in x.tar that
    // switches its extension on.
    if (qualifies(x.tar))
        for (const TarForm &form : kTarForms)
            if (x.tar.*form.flag)
                add(QStringLiteral("*") + QString::fromUtf16(form.extension));
    flbFileIn->setPattern(pattern.isEmpty() ? kNoPattern : pattern);
}

// ---- queue -------------------------------------------------------------------

QString frmMain::queuePath(int index) const {
    // item() gives null for an index outside the list, such as the -1 of currentRow() when no row
    // is current; the result is then an empty string.
    const QListWidgetItem *entry = ltbKaitouIn->item(index);
    if (!entry)
        return {};
    const QVariant path = entry->data(QueuePathRole);
    return path.isValid() ? path.toString() : entry->text(); // an entry added as bare text
}

QStringList frmMain::queueEntries() const {
    QStringList entries;
    entries.reserve(ltbKaitouIn->count());
    for (int i = 0; i < ltbKaitouIn->count(); ++i)
        entries.append(queuePath(i));
    return entries;
}

void frmMain::queueAppend(const QString &path) {
    // Passing the list to the constructor appends the item and makes the list its owner, so no
    // addItem follows.
    auto *entry = new QListWidgetItem(Path_Shown(path), ltbKaitouIn);
    // The visible text comes from Path_Shown and may differ from the path, so the real path is
    // stored beside it for queuePath to read.
    entry->setData(QueuePathRole, path);
}

// A path already queued is dropped silently and the earlier entry keeps its place. Each call scans
// the whole list, so filling it with 1000 different paths takes 499,500 comparisons. The path is
// expected in normalised form, as Files_Queue passes it.
void frmMain::Queue_Add(const QString &path) {
    for (int i = 0; i < ltbKaitouIn->count(); ++i) {
        if (sameQueueEntry(queuePath(i), path))
            return;
    }
    queueAppend(path);
}

void frmMain::btnOneAdd_Click() {
    addFiles(true);
}

void frmMain::btnAllAdd_Click() {
    addFiles(false);
}

void frmMain::addFiles(bool selectedOnly) {
    // The file list yields bare names, so the folder needs its trailing separator before they are
    // joined on.
    const QString folder = withTrailingSeparator(nativePath(dlbDirIn->path()));
    QStringList paths;
    for (int i = 0; i < flbFileIn->count(); ++i) {
        if (!selectedOnly || flbFileIn->isSelected(i))
            paths.append(folder + flbFileIn->fileName(i));
    }
    Files_Queue(paths);
    flbFileIn->deselectAll();
}

void frmMain::Files_Queue(const QStringList &paths) {
    // Override cursors stack, so this one needs its restoreOverrideCursor at the end. The loop is
    // left by break, not by return, for that reason.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &path : paths) {
        if (!Path_IsFile(path) || FileName_Get(path, PathSyntax::native()).startsWith(u'.'))
            continue; // gone since it was listed, or hidden
        const QString normalized = Path_Normalize(nativePath(path));
        if (normalized.isEmpty())
            continue;
        // Tested before Queue_Add looks for duplicates: at 1000 entries the next usable path ends
        // the loop, even one already queued. Leaving the loop also means a single message, however
        // many paths remain.
        if (ltbKaitouIn->count() >= kQueueLimit) {
            MsgBox_Ok(this, kQueueFull);
            break;
        }
        Queue_Add(normalized);
    }
    RunButton_Check();
    QApplication::restoreOverrideCursor();
}

void frmMain::btnOneDel_Click() {
    // The index moves on only past rows that stay. With rows 1 and 2 selected, removing row 1
    // moves the old row 2 up to 1, where the next pass finds it; stepping on would skip it.
    // takeItem hands the item over, so it is deleted here.
    for (int i = 0; i < ltbKaitouIn->count();) {
        if (ltbKaitouIn->item(i)->isSelected())
            delete ltbKaitouIn->takeItem(i);
        else
            ++i;
    }
    RunButton_Check();
}

void frmMain::btnAllDel_Click() {
    ltbKaitouIn->clear();
    RunButton_Check();
}

// The run buttons depend on nothing but the queue having an entry.
void frmMain::RunButton_Check() {
    const bool any = ltbKaitouIn->count() > 0;
    for (QPushButton *button : btnTrivo)
        button->setEnabled(any);
}

void frmMain::Clear_Cbx() {
    flbFileIn->deselectAll();
    ltbKaitouIn->clear();
    lstExec->clear();
    RunButton_Check();
}

// Read from the folder list, because the text box holds only a shortened form of the path.
QString frmMain::dirOutPath() const {
    return nativePath(dlbDirOut->path());
}

bool frmMain::setDirOutPath(const QString &path) {
    return dlbDirOut->setPath(path);
}

// Rereads the lists in place, the folders before the files shown for the input folder.
void frmMain::Path_Check() {
    dlbDirIn->refresh();
    dlbDirOut->refresh();
    flbFileIn->refresh();
}

void frmMain::FreeSpace_Show() {
    // Built from the constant heading and not from the present text, so repeated calls do not pile
    // up figures.
    lblDriveOut->setText(kOutputHeading + FreeSpace_Make(dlbDriveOut->drive()));
    Form_Resize(); // the label as wide as its new text, as far as its pane has room
    // Paints at once instead of waiting for the event loop, so the figure is current even while
    // other work holds the loop up.
    lblDriveOut->repaint();
}

// ---- folder copy buttons -----------------------------------------------------

void frmMain::btnDirOutCopy_Click() {
    // The drive is set first because dlbDriveOut_Change picks a folder of its own when it runs;
    // the wanted folder has to be the last word. btnDirInCopy_Click keeps the same order the other
    // way round.
    dlbDriveOut->setDrive(dlbDriveIn->drive());
    dlbDirOut->setPath(dlbDirIn->path());
}

void frmMain::btnDirInCopy_Click() {
    dlbDriveIn->setDrive(dlbDriveOut->drive());
    dlbDirIn->setPath(dlbDirOut->path());
}

void frmMain::btnDirCopy_Click() {
    if (ltbKaitouIn->count() == 0)
        return;
    // The current row decides, not the selection: with several rows selected, the input pane goes
    // to the folder of the one that has the focus.
    const QString folder = Parent_Get(queuePath(ltbKaitouIn->currentRow()));
    dlbDriveIn->setDrive(folder);
    dlbDirIn->setPath(folder);
}

} // namespace pelimoor
