/*
 * Asks for a folder name and creates that folder below the main window's output folder. Each
 * activation takes the output folder from the main window into strGenDir and empties the name box;
 * typing enables the OK button. btnOk_Click checks the name, builds the target from strGenDir and
 * the name, creates it and, on success, makes it the main window's output folder. The form's
 * layout follows the window's width only and is recomputed whenever the window or the label texts
 * change.
 */
#include "dialogs/frmMkdir.h"

#include "controls/elided_label.h"
#include "controls/message_box.h"
#include "dialogs/form_font.h"
#include "dialogs/main_window_host.h"
#include "dialogs/mkdir_rules.h"
#include "engine/names/file_names.h"
#include "engine/path_rules.h"
#include "engine/window_geometry.h"

#include <QDir>

namespace pelimoor {

// Both messages are held as UTF-8 bytes, so they must go through QString::fromUtf8 before they are
// shown.
const char *const kMkdirSeparatorMessage = "フォルダ名には￥は使用できません";
const char *const kMkdirFailedMessage = "ﾌｫﾙﾀﾞは作成できませんでした。";

namespace {

constexpr int kNameLength = 255;

QFont designFont(double points) {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(points);
    return font;
}

QLabel *plainLabel(QWidget *parent) {
    auto *label = new ElidedLabel(QString(), parent); // no mnemonic: an "&" shows as it is
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

// The height has no geometry key because it is fixed below; only position and width are stored and
// restored.
frmMkdir::frmMkdir(MainWindowHost &host, QWidget *parent)
    : DialogForm(host, parent),
      place_({GeometryKey::MkdirLeft, GeometryKey::MkdirTop, GeometryKey::MkdirWidth, {}}) {
    setWindowTitle(QStringLiteral("Mkdir"));
    setAccessibleName(windowTitle());
    setFont(designFont(9.75));
    buildControls();
    // Needed before the first resize event: Form_Resize passes the current layout_ to
    // MkdirLayout_Apply and stores the result back in it.
    layout_ = MkdirLayout_Design();
    const double tpp = twipsPerPixel(this);
    // Only the width follows the window: the height stays as designed.
    setFixedHeight(twipsToPixels(mkdirDesignClientHeight, tpp));
    resize(twipsToPixels(mkdirDesignClientWidth, tpp), height());
    connect(tbxMkdir, &QLineEdit::textChanged, this, &frmMkdir::tbxMkdir_Change);
    connect(btnOk, &QPushButton::clicked, this, &frmMkdir::btnOk_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmMkdir::btnCancel_Click);
    setCancelButton(btnCancel);
}

void frmMkdir::buildControls() {
    pnlMkdirUp = new Panel3D(this);
    lblMkdirGen = plainLabel(pnlMkdirUp);
    lblMkdirGenDir = plainLabel(pnlMkdirUp);
    lblMkdirName = plainLabel(pnlMkdirUp);
    tbxMkdir = new QLineEdit(pnlMkdirUp);
    // QLineEdit cuts longer input at this limit, pasted text included, so btnOk_Click never
    // receives more than 255 characters.
    tbxMkdir->setMaxLength(kNameLength);
    QPalette palette = tbxMkdir->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    tbxMkdir->setPalette(palette);
    // The casts give the braced list a single element type; without them the mix of QLabel and
    // QLineEdit pointers could not be deduced.
    for (QWidget *control : {static_cast<QWidget *>(lblMkdirGen), static_cast<QWidget *>(lblMkdirGenDir),
                             static_cast<QWidget *>(lblMkdirName), static_cast<QWidget *>(tbxMkdir)})
        control->setFont(designFont(9));

    pnlMkdirDown = new Panel3D(this);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), pnlMkdirDown);
    btnOk = new QPushButton(QStringLiteral("実行"), pnlMkdirDown);
    btnOk->setDefault(true); // Enter presses it while it is enabled
    // An auto-default button takes over the default role while it has the focus. With this off,
    // Enter still goes to btnOk when btnCancel is focused.
    btnCancel->setAutoDefault(false);
    btnOk->setAutoDefault(false);
    btnCancel->setAccessibleName(btnCancel->text());
    btnOk->setAccessibleName(btnOk->text());
    setTabOrder(tbxMkdir, btnCancel);
    setTabOrder(btnCancel, btnOk);
}

void frmMkdir::Font_Set() {
    Font_Apply({this, pnlMkdirUp, tbxMkdir, lblMkdirGenDir, lblMkdirName, lblMkdirGen, pnlMkdirDown, btnOk,
                btnCancel});
}

// ---- load, activation, unload --------------------------------------------------

void frmMkdir::Form_Load() {
    Font_Set();
    place_.restore(this); // left, top and the outer width; the height stays
    lblMkdirGen->setText(QStringLiteral("解凍先ﾌｫﾙﾀﾞ:"));
    lblMkdirName->setText(QStringLiteral("作成ﾌｫﾙﾀﾞ名："));
    lblMkdirGen->setAccessibleName(lblMkdirGen->text());
    lblMkdirName->setAccessibleName(lblMkdirName->text());
    tbxMkdir->setAccessibleName(lblMkdirName->text());
    Form_Resize();
}

void frmMkdir::Form_Activate() {
    // Read at each activation, since the output folder may have changed since the dialog was last
    // open. btnOk_Click uses this copy, so the folder is made below the path the dialog shows.
    strGenDir = Path_Normalize(mainWindow().dirOutPath());
    lblMkdirGenDir->setText(Path_Abbreviate(Path_Shown(strGenDir)));
    // The label shows an abbreviated path, while a screen reader is given the full one.
    lblMkdirGenDir->setAccessibleName(lblMkdirGen->text() + strGenDir);
    tbxMkdir->clear();
    tbxMkdir->setFocus();
    // Set directly because clear() emits textChanged only if there was text; with an already empty
    // box tbxMkdir_Change would not run.
    btnOk->setEnabled(false);
    Form_Resize(); // the label sizes itself to its text
}

void frmMkdir::Form_QueryUnload() {
    place_.store(this);
}

// ---- handlers ------------------------------------------------------------------

void frmMkdir::tbxMkdir_Change() {
    // Only emptiness is tested here. A name of blanks enables the button, and whether it is
    // acceptable is decided when the button is pressed.
    btnOk->setEnabled(!tbxMkdir->text().isEmpty());
}

// Not a pure test: a refused name also brings up the message box, so call it only when the user
// has asked to go on.
bool frmMkdir::Name_Check(const QString &name) {
    if (Name_Acceptable(name))
        return true;
    MsgBox_Ok(this, QString::fromUtf8(kMkdirSeparatorMessage));
    return false;
}

void frmMkdir::btnOk_Click() {
    const QString name = tbxMkdir->text();
    if (!Name_Check(name)) {
        tbxMkdir->setFocus();
        return; // the dialog stays open with the name as typed
    }
    // An output folder that cannot be resolved, and the names "." and "..",
    // give no target: nothing is made anywhere else.
    const QString target = Mkdir_Target(strGenDir, name);
    // Unlike a refused name, a failure here closes the dialog after the message and leaves the
    // main window's output folder as it was.
    if (!Mkdir_Make(target)) {
        MsgBox_Ok(this, QString::fromUtf8(kMkdirFailedMessage));
    } else {
        // The new path is set first so that Path_Check runs with it already in place.
        mainWindow().setDirOutPath(target);
        mainWindow().Path_Check();
    }
    hide();
}

void frmMkdir::btnCancel_Click() {
    // Nothing has been created by now, and the typed name is cleared at the next activation.
    hide();
}

// ---- layout --------------------------------------------------------------------

void frmMkdir::resizeEvent(QResizeEvent *event) {
    DialogForm::resizeEvent(event);
    Form_Resize();
}

// The labels are measured first, because the layout is computed from their sizes. Only the width
// is passed on, as the height does not vary.
void frmMkdir::Form_Resize() {
    readAutoSizes();
    layout_ = MkdirLayout_Apply(layout_, pixelsToTwips(width(), twipsPerPixel(this)));
    placeControls();
}

void frmMkdir::readAutoSizes() {
    const double tpp = twipsPerPixel(this);
    // The labels size themselves to their text; the name box takes the height of its font.
    for (auto [label, rect] :
         {std::pair{lblMkdirGen, &layout_.lblMkdirGen}, std::pair{lblMkdirGenDir, &layout_.lblMkdirGenDir},
          std::pair{lblMkdirName, &layout_.lblMkdirName}}) {
        rect->width = pixelsToTwips(label->sizeHint().width(), tpp);
        rect->height = pixelsToTwips(label->sizeHint().height(), tpp);
    }
    // The box is at least 270 twips high. At 15 twips per pixel, a hint of 17 pixels gives 255 and
    // is raised to 270, while 22 pixels gives 330 and is kept.
    layout_.tbxMkdir.height = std::max(270.0, pixelsToTwips(tbxMkdir->sizeHint().height(), tpp));
}

void frmMkdir::placeControls() {
    const double tpp = twipsPerPixel(this);
    const auto place = [tpp](QWidget *widget, const TwipsRect &rect) {
        widget->setGeometry(twipsToPixels(rect, tpp));
    };
    place(pnlMkdirUp, layout_.pnlMkdirUp);
    place(pnlMkdirDown, layout_.pnlMkdirDown);
    // A label as wide as its text up to 120 before the right edge (then it ends in "…").
    const auto placeLabel = [&](QWidget *label, const TwipsRect &rect) {
        QRect r = twipsToPixels(rect, tpp);
        // The width comes from readAutoSizes through the layout, so a changed text needs a new
        // Form_Resize. At 15 twips per pixel, a panel of 4500 with a label at 1320 leaves 3060
        // twips, or 204 pixels; a longer path is cut there. The minimum of 1 holds when no room is
        // left.
        r.setWidth(
            std::max(1, std::min(r.width(), twipsToPixels(layout_.pnlMkdirUp.width - rect.left - 120, tpp))));
        label->setGeometry(r);
    };
    placeLabel(lblMkdirGen, layout_.lblMkdirGen);
    placeLabel(lblMkdirGenDir, layout_.lblMkdirGenDir);
    placeLabel(lblMkdirName, layout_.lblMkdirName);
    place(tbxMkdir, layout_.tbxMkdir);
    place(btnCancel, layout_.btnCancel);
    place(btnOk, layout_.btnOk);
}

} // namespace pelimoor
