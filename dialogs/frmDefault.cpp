/*
 * Edits the stored input and output folders through two parallel panes, whose handlers share
 * helpers that take the pane's controls as arguments. Form_Load prepares fonts, geometry and
 * captions; Form_Activate then fills both panes from appSettings and resets the change state. A
 * drive pick moves the folder list, and a folder pick updates strDirIn or strDirOut and the path
 * box. Handlers mark the form as changed, and btnOk_Click copies the picks back only when that
 * mark is set. Layout works in twips in layout_ and is converted to pixels only when the controls
 * are placed.
 */
#include "dialogs/frmDefault.h"

#include "controls/elided_label.h"
#include "controls/greyed_text.h"
#include "controls/volumes.h"
#include "dialogs/form_font.h"
#include "engine/app_settings.h"
#include "engine/path_rules.h"
#include "engine/window_geometry.h"

#include <QDir>

namespace pelimoor {

namespace {

// The bare heading is kept apart because driveOutCaption appends the free space to the label,
// while the accessible names of the box and the drive list use the heading alone.
const QString kDriveOutHeading = QStringLiteral("解凍先ﾄﾞﾗｲﾌﾞ名");

QFont designFont() {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(9.75);
    return font;
}

QString currentDirectory() {
    return QDir::toNativeSeparators(QDir::currentPath());
}

// A folder list's path in the one spelling the program stores, ending in a
// separator; a lone separator when the path cannot be resolved.
QString folderText(const DirListBox *dir) {
    QString text = Path_Normalize(QDir::toNativeSeparators(dir->path()));
    const QChar separator = PathSyntax::native().separator;
    if (!text.endsWith(separator))
        text += separator;
    return text;
}

QLabel *headingLabel(const QString &text, QWidget *parent) {
    auto *label = new ElidedLabel(text, parent); // an "&" shows as it is
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLineEdit *pathText(QWidget *parent) {
    auto *text = new QLineEdit(parent);
    text->setReadOnly(true);
    // Black on white; greyed like the rest of its pane when that is off.
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // This has to follow the two calls above: setColor without a colour group sets the role for
    // all groups and would overwrite the disabled colour.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    greyDisabledText(palette);
    text->setPalette(palette);
    return text;
}

QCheckBox *enableBox(QWidget *parent) {
    auto *box = new QCheckBox(parent);
    // Checked before connectHandlers runs, so no handler sees it. paneCheck sets the stored value
    // later.
    box->setChecked(true);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    box->setPalette(palette);
    return box;
}

QPushButton *commandButton(const QString &caption, QWidget *parent) {
    auto *button = new QPushButton(caption, parent);
    button->setAutoDefault(false); // the form has no default button
    button->setAccessibleName(caption);
    return button;
}

} // namespace

// The dialog can be resized, so all four geometry values have keys. The controls and the design
// layout must exist before the first resize event, because Form_Resize reads both; the handlers
// are connected only after the controls have been created.
frmDefault::frmDefault(MainWindowHost &host, QWidget *parent)
    : DialogForm(host, parent), place_({GeometryKey::DefaultLeft, GeometryKey::DefaultTop,
                                        GeometryKey::DefaultWidth, GeometryKey::DefaultHeight}) {
    setWindowTitle(QStringLiteral("Default"));
    setAccessibleName(windowTitle());
    setSizeGripEnabled(false);
    setFont(designFont());
    buildControls();
    // DefaultLayout_Apply takes the previous layout as its input, so layout_ needs the design
    // values before the first Form_Resize.
    layout_ = DefaultLayout_Design();
    const double tpp = twipsPerPixel(this);
    resize(twipsToPixels(defaultDesignClientWidth, tpp), twipsToPixels(defaultDesignClientHeight, tpp));
    connectHandlers();
    setCancelButton(btnCancel);
}

void frmDefault::buildControls() {
    // Created in the order the focus moves: the input pane, the output pane,
    // then the buttons.
    pnlLeft = new Panel3D(this);
    cbxDriveIn = enableBox(pnlLeft);
    lblDriveIn = headingLabel(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾄﾞﾗｲﾌﾞ名"), pnlLeft);
    dlbDriveIn = new DriveListBox(pnlLeft);
    lblDirIn = headingLabel(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ名"), pnlLeft);
    dlbDirIn = new DirListBox(pnlLeft);
    txbDirInPath = pathText(pnlLeft);

    pnlRight = new Panel3D(this);
    cbxDriveOut = enableBox(pnlRight);
    lblDriveOut = headingLabel(kDriveOutHeading, pnlRight);
    dlbDriveOut = new DriveListBox(pnlRight);
    lblDirOut = headingLabel(QStringLiteral("解凍先ﾃﾞｨﾚｸﾄﾘ名"), pnlRight);
    dlbDirOut = new DirListBox(pnlRight);
    txbDirOutPath = pathText(pnlRight);

    pnlDown = new Panel3D(this);
    btnCancel = commandButton(QStringLiteral("ｷｬﾝｾﾙ"), pnlDown);
    btnOk = commandButton(QStringLiteral("設定"), pnlDown);
}

void frmDefault::connectHandlers() {
    connect(dlbDriveIn, &DriveListBox::changed, this, &frmDefault::dlbDriveIn_Change);
    connect(dlbDriveOut, &DriveListBox::changed, this, &frmDefault::dlbDriveOut_Change);
    connect(dlbDirIn, &DirListBox::changed, this, &frmDefault::dlbDirIn_Change);
    connect(dlbDirOut, &DirListBox::changed, this, &frmDefault::dlbDirOut_Change);
    // toggled: a value set from code raises the handler as a click would.
    connect(cbxDriveIn, &QCheckBox::toggled, this, &frmDefault::cbxDriveIn_Click);
    connect(cbxDriveOut, &QCheckBox::toggled, this, &frmDefault::cbxDriveOut_Click);
    // A key in a drive list is handled with the folder list of the same pane, which is where Enter
    // sends the focus.
    connect(dlbDriveIn, &DriveListBox::keyPress, this, [this](int key) { dlbDrive_KeyPress(dlbDirIn, key); });
    connect(dlbDriveOut, &DriveListBox::keyPress, this,
            [this](int key) { dlbDrive_KeyPress(dlbDirOut, key); });
    connect(dlbDirIn, &DirListBox::keyPress, this, [this](int key) { dlbDir_KeyPress(dlbDirIn, key); });
    connect(dlbDirOut, &DirListBox::keyPress, this, [this](int key) { dlbDir_KeyPress(dlbDirOut, key); });
    connect(btnOk, &QPushButton::clicked, this, &frmDefault::btnOk_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmDefault::btnCancel_Click);
}

// The two check boxes are left out; they have no caption to draw in the font.
void frmDefault::Font_Set() {
    Font_Apply({this, pnlLeft, lblDriveIn, dlbDriveIn, lblDirIn, dlbDirIn, txbDirInPath, pnlRight,
                lblDriveOut, lblDirOut, dlbDriveOut, dlbDirOut, txbDirOutPath, pnlDown, btnOk, btnCancel});
}

// ---- load, activation, unload --------------------------------------------------

void frmDefault::Form_Load() {
    Font_Set();
    // From here on driveOutCaption may lay the form out again. The flag guards only that call, not
    // resizeEvent.
    loaded_ = true;
    place_.restore(this); // the resize lays the form out
    // Called directly as well, since a restore that leaves the size as it was brings no resize
    // event.
    Form_Resize();
    // These are starting values only: Form_Activate replaces both with the folders that the lists
    // really show.
    strDirIn = currentDirectory();
    strDirOut = currentDirectory();
    lblDirIn->setText(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ名"));
    lblDirOut->setText(QStringLiteral("解凍先ﾌｫﾙﾀﾞ名"));
    // This also gives lblDriveOut its accessible name, free space included, which is why that
    // label is missing from the loop at the end.
    driveOutCaption();

    // What a screen reader says: the heading of each control. The caption-less
    // boxes say which pane they switch.
    cbxDriveIn->setAccessibleName(lblDriveIn->text());
    cbxDriveIn->setAccessibleDescription(QStringLiteral("起動時にこのフォルダを開く"));
    cbxDriveOut->setAccessibleName(kDriveOutHeading);
    cbxDriveOut->setAccessibleDescription(cbxDriveIn->accessibleDescription());
    dlbDriveIn->setAccessibleName(lblDriveIn->text());
    dlbDirIn->setAccessibleName(lblDirIn->text());
    txbDirInPath->setAccessibleName(lblDirIn->text() + QStringLiteral("（パス）"));
    dlbDriveOut->setAccessibleName(kDriveOutHeading);
    dlbDirOut->setAccessibleName(lblDirOut->text());
    txbDirOutPath->setAccessibleName(lblDirOut->text() + QStringLiteral("（パス）"));
    for (QLabel *label : {lblDriveIn, lblDirIn, lblDirOut})
        label->setAccessibleName(label->text());
}

// Each activation reloads both panes from the settings, so picks left behind by a cancelled
// session are dropped. The steps must keep their order: the texts are read from the lists once
// these are set, and the change state is reset last.
void frmDefault::Form_Activate() {
    const AppSettings &s = appSettings();
    bool fellBack = false;
    // 1-2. Both panes on the stored folders, or on the current directory.
    paneOpen(dlbDriveIn, dlbDirIn, s.dirIn, fellBack);
    paneOpen(dlbDriveOut, dlbDirOut, s.dirOut, fellBack);
    // 4-5. The folder texts.
    strDirIn = folderText(dlbDirIn);
    txbDirInPath->setText(Path_Abbreviate(strDirIn));
    strDirOut = folderText(dlbDirOut);
    txbDirOutPath->setText(Path_Abbreviate(strDirOut));
    // 6-7. The enable boxes and their panes.
    paneCheck(cbxDriveIn, s.dirInEnabled, {lblDriveIn, dlbDriveIn, lblDirIn, dlbDirIn, txbDirInPath});
    paneCheck(cbxDriveOut, s.dirOutEnabled, {lblDriveOut, dlbDriveOut, lblDirOut, dlbDirOut, txbDirOutPath});
    // 8. "設定" is offered at once when a stored folder could not be shown.
    blnChanged = fellBack;
    btnOk->setEnabled(fellBack);
}

// Points one pane at a folder. fellBack is set to true on failure and never cleared here, so a
// single flag can collect the result of both panes.
void frmDefault::paneOpen(DriveListBox *drive, DirListBox *dir, const QString &folder, bool &fellBack) {
    const auto fallBack = [&] {
        fellBack = true;
        const QString current = currentDirectory();
        drive->setDrive(current);
        dir->setPath(current);
    };
    if (!drive->setDrive(folder))
        fallBack();
    // Checked separately from the drive, because the drive may be accepted while the folder on it
    // is not, for example after the folder has been deleted. The fallback then moves both lists,
    // so they agree again.
    if (!dir->setPath(folder))
        fallBack();
}

// Sets the controls itself instead of relying on the box's signal: toggled is emitted only when
// the value changes, and a box that is already checked stays silent when true is stored.
void frmDefault::paneCheck(QCheckBox *box, bool enabled, const QList<QWidget *> &controls) {
    box->setChecked(enabled);
    for (QWidget *control : controls)
        control->setEnabled(enabled);
}

void frmDefault::Form_QueryUnload() {
    place_.store(this);
}

// ---- handlers ------------------------------------------------------------------

void frmDefault::changed() {
    // The mark says that something was touched, not that a value differs: picking another folder
    // and then the first one again still counts as a change. Only Form_Activate clears it.
    blnChanged = true;
    btnOk->setEnabled(true);
}

void frmDefault::driveChange(DriveListBox *drive, DirListBox *dir) {
    changed();
    const QString text = drive->drive();
    // The second setPath runs only if the first returned false, so the drive's root is tried only
    // when its folder cannot be shown. If both fail, the folder list has not moved and its path
    // gives the drive to return to.
    if (!dir->setPath(driveFolder(text)) && !dir->setPath(driveRoot(text)))
        drive->setDrive(dir->path()); // back to the drive the folder list still shows
}

void frmDefault::dlbDriveIn_Change() {
    driveChange(dlbDriveIn, dlbDirIn);
}

void frmDefault::dlbDriveOut_Change() {
    // The caption comes second because driveChange may put the drive back; the free space must
    // belong to the drive that is finally selected.
    driveChange(dlbDriveOut, dlbDirOut);
    driveOutCaption();
}

// Builds the text from the constant heading each time, so the free space of one drive is not
// appended to that of the last.
void frmDefault::driveOutCaption() {
    lblDriveOut->setText(kDriveOutHeading + FreeSpace_Make(dlbDriveOut->drive()));
    lblDriveOut->setAccessibleName(lblDriveOut->text());
    if (loaded_)
        Form_Resize(); // the label sizes itself to its text
}

// text refers to strDirIn or strDirOut and receives the full path, while the box gets just the
// abbreviated form. The settings must therefore be taken from the string and never from the box.
void frmDefault::folderChange(DirListBox *dir, QString &text, QLineEdit *path) {
    changed();
    text = folderText(dir);
    path->setText(Path_Abbreviate(text));
}

void frmDefault::dlbDirIn_Change() {
    folderChange(dlbDirIn, strDirIn, txbDirInPath);
}

void frmDefault::dlbDirOut_Change() {
    folderChange(dlbDirOut, strDirOut, txbDirOutPath);
}

// The user's counterpart of paneCheck: it also marks the form as changed. The box is not among the
// controls, since it has to stay enabled to switch the pane on again.
void frmDefault::paneEnable(QCheckBox *box, const QList<QWidget *> &controls) {
    changed();
    for (QWidget *control : controls)
        control->setEnabled(box->isChecked());
}

void frmDefault::cbxDriveIn_Click() {
    // The same five controls are listed in Form_Activate; a control added to the pane belongs in
    // both lists, or it would not follow the stored value at opening.
    paneEnable(cbxDriveIn, {lblDriveIn, dlbDriveIn, lblDirIn, dlbDirIn, txbDirInPath});
}

void frmDefault::cbxDriveOut_Click() {
    paneEnable(cbxDriveOut, {lblDriveOut, dlbDriveOut, lblDirOut, dlbDirOut, txbDirOutPath});
}

void frmDefault::dlbDrive_KeyPress(DirListBox *folderList, int keyAscii) {
    if (keyAscii == 13)
        folderList->setFocus();
}

void frmDefault::dlbDir_KeyPress(DirListBox *folderList, int keyAscii) {
    // Entries above the current folder have negative indexes, down to -ancestorCount().
    const int highlighted = folderList->listIndex();
    if (keyAscii == 13) {
        folderList->setPath(folderList->entryPath(highlighted));
    } else if (keyAscii == 8) {
        // The entry above the highlighted one; at a drive's root there is none.
        if (highlighted - 1 >= -folderList->ancestorCount())
            folderList->setPath(folderList->entryPath(highlighted - 1));
    }
}

// All four fields are written together, including those of a switched-off pane, so its folder is
// kept for when it is enabled again. Without a change the settings are left untouched.
void frmDefault::btnOk_Click() {
    if (blnChanged) {
        AppSettings &s = appSettings();
        s.dirIn = strDirIn;
        s.dirOut = strDirOut;
        s.dirInEnabled = cbxDriveIn->isChecked();
        s.dirOutEnabled = cbxDriveOut->isChecked();
    }
    hide();
}

void frmDefault::btnCancel_Click() {
    // The picks stay in the controls and strings, but the settings have not been written and the
    // next Form_Activate reads them afresh.
    hide();
}

// ---- layout --------------------------------------------------------------------

void frmDefault::resizeEvent(QResizeEvent *event) {
    DialogForm::resizeEvent(event);
    Form_Resize();
}

// The order matters: the measured text sizes go into layout_ first, DefaultLayout_Apply computes
// the new rectangles from them and the window size, and only then are the controls moved. Only
// child widgets are moved, so this does not resize the dialog and call itself again.
void frmDefault::Form_Resize() {
    readAutoSizes();
    const double tpp = twipsPerPixel(this);
    layout_ = DefaultLayout_Apply(layout_, pixelsToTwips(width(), tpp), pixelsToTwips(height(), tpp));
    placeControls();
}

void frmDefault::readAutoSizes() {
    const double tpp = twipsPerPixel(this);
    const auto heightOf = [tpp](const QWidget *w) { return pixelsToTwips(w->sizeHint().height(), tpp); };
    // Labels size themselves to their text; the drive lists and path texts
    // take the height of their font.
    for (auto [label, rect] :
         {std::pair{lblDriveIn, &layout_.lblDriveIn}, std::pair{lblDirIn, &layout_.lblDirIn},
          std::pair{lblDriveOut, &layout_.lblDriveOut}, std::pair{lblDirOut, &layout_.lblDirOut}})
        rect->height = heightOf(label);
    // Only the folder headings have their width written here. The drive headings still get enough
    // room, because placeLabel compares the layout width with the size hint.
    layout_.lblDirIn.width = pixelsToTwips(lblDirIn->sizeHint().width(), tpp);
    layout_.lblDirOut.width = pixelsToTwips(lblDirOut->sizeHint().width(), tpp);
    layout_.dlbDriveIn.height = heightOf(dlbDriveIn);
    layout_.dlbDriveOut.height = heightOf(dlbDriveOut);
    layout_.txbDirInPath.height = heightOf(txbDirInPath);
    layout_.txbDirOutPath.height = heightOf(txbDirOutPath);
}

void frmDefault::placeControls() {
    const double tpp = twipsPerPixel(this);
    const auto place = [tpp](QWidget *widget, const TwipsRect &rect) {
        widget->setGeometry(twipsToPixels(rect, tpp));
    };
    // A box is never smaller than its indicator, and a label is as wide as its
    // text up to 120 before its pane's edge (then it ends in "…").
    const auto placeBox = [tpp](QWidget *widget, const TwipsRect &rect) {
        QRect r = twipsToPixels(rect, tpp);
        r.setSize(r.size().expandedTo(widget->sizeHint()));
        widget->setGeometry(r);
    };
    const auto placeLabel = [tpp](QWidget *label, const TwipsRect &rect, const TwipsRect &pane) {
        QRect r = twipsToPixels(rect, tpp);
        const int room = twipsToPixels(pane.width - rect.left - 120, tpp);
        // The wider of layout and text wins, but not beyond the room. At 15 twips per pixel, a
        // pane of 3000 with a label at 120 leaves 2760 twips, or 184 pixels, so a text of 200
        // pixels is cut to 184. The lower limit of 1 keeps the width positive when a very narrow
        // pane leaves no room.
        r.setWidth(std::max(1, std::min(std::max(r.width(), label->sizeHint().width()), room)));
        r.setHeight(std::max(r.height(), label->sizeHint().height()));
        label->setGeometry(r);
    };
    place(pnlLeft, layout_.pnlLeft);
    place(pnlRight, layout_.pnlRight);
    place(pnlDown, layout_.pnlDown);
    placeBox(cbxDriveIn, layout_.cbxDriveIn);
    placeLabel(lblDriveIn, layout_.lblDriveIn, layout_.pnlLeft);
    place(dlbDriveIn, layout_.dlbDriveIn);
    placeLabel(lblDirIn, layout_.lblDirIn, layout_.pnlLeft);
    place(dlbDirIn, layout_.dlbDirIn);
    place(txbDirInPath, layout_.txbDirInPath);
    placeBox(cbxDriveOut, layout_.cbxDriveOut);
    placeLabel(lblDriveOut, layout_.lblDriveOut, layout_.pnlRight);
    place(dlbDriveOut, layout_.dlbDriveOut);
    placeLabel(lblDirOut, layout_.lblDirOut, layout_.pnlRight);
    place(dlbDirOut, layout_.dlbDirOut);
    place(txbDirOutPath, layout_.txbDirOutPath);
    place(btnCancel, layout_.btnCancel);
    place(btnOk, layout_.btnOk);
}

} // namespace pelimoor
