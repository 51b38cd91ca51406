/*
 * Builds and runs a settings form driven by one table, kOptionBoxes: each row ties a check box to
 * its place, its starting states and the flag it edits, and the methods loop over the rows.
 * Activation loads the settings into the controls, edits touch only the controls and mark the form
 * changed, and "設定" writes them back. The toggled signals also fire for the code's own setChecked
 * calls; the form relies on this to show or hide dependent boxes, and clears the change mark after
 * loading. So the handlers must be connected before the settings are first shown.
 */
#include "dialogs/frmOption.h"

#include "controls/greyed_text.h"
#include "controls/twips.h"
#include "dialogs/form_font.h"
#include "engine/app_settings.h"
#include "engine/window_geometry.h"

namespace pelimoor {

namespace {

// In twips, 1440 to the inch, like the places in the table below. At 96 dpi a pixel is 15 twips,
// so the client area comes to 515 by 339 pixels. pnlOption takes the full width and 5055 of the
// height, which leaves 30 twips, two pixels, below it.
constexpr double kClientWidth = 7725;
constexpr double kClientHeight = 5085;
const QColor kLightGrey(0xC0, 0xC0, 0xC0);

QFont designFont() {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    // Needs the floating-point setter: 9.75 points, 13 pixels at 96 dpi, is no whole point size.
    font.setPointSizeF(9.75);
    return font;
}

// Light grey behind black text, as every box and option button of the form
// has; a disabled control's caption greyed and still legible.
void paintGrey(QWidget *widget) {
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, kLightGrey);
        palette.setColor(group, QPalette::Button, kLightGrey); // a button's background role
    }
    // Disabled is left out here, so black is set only for the usable states; the disabled caption
    // is left to greyDisabledText.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    greyDisabledText(palette);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The setting a box shows: field of a family record, or of ExtractSettings itself.
template <auto Record, auto Field> bool &recordFlag(ExtractSettings &x) {
    // Both member pointers are template arguments, so each pair gives a plain function whose
    // address fits a table row: recordFlag<&X::lzh, &F::exe> returns x.lzh.exe.
    return (x.*Record).*Field;
}
template <auto Field> bool &extractFlag(ExtractSettings &x) {
    return x.*Field;
}
template <auto Record> bool recordAvailable(const ExtractSettings &x) {
    return (x.*Record).available;
}

// The panel that holds a box (in the order of frmOption::buildControls' holders).
enum class Holder { Option, Lzh, Zip, Arj, Ish, Cab, Tar, SevenZip, TarMore };

// Every check box of the form, one row each, in the form's order (the focus
// moves through them in it). The boxes are made from it, and Option_Show,
// Option_Set, Option_Init, Option_Enable, the click handlers and Font_Set
// all go by it.
struct OptionBox {
    // A pointer to a member of the form, not to a box, because the table belongs to no particular
    // form; this->*row.box picks the box of the form at hand. buildControls fills these members,
    // so the other methods may follow the pointer only after it has run.
    QCheckBox *frmOption::*box;
    Holder holder;
    const char *caption;
    TwipsRect place;
    bool designChecked; // the state the form is made with
    bool initChecked;   // the value "初期値" sets
    // Returns a reference, so the same pointer reads the flag in Option_Show and writes it in
    // Option_Set. This is why Option_Show takes the settings as non-const although it stores
    // nothing.
    bool &(*setting)(ExtractSettings &);
    // A family box: enabled when its library is available; its dependent boxes
    // follow its enabling and are shown while it is checked.
    bool (*available)(const ExtractSettings &) = nullptr;
    // A dependent box: the family box it follows.
    QCheckBox *frmOption::*family = nullptr;
    bool neverShown = false; // hidden for good; loaded, reset and stored like the others
};

using Box = QCheckBox *frmOption::*;
using Setting = bool &(*)(ExtractSettings &);

// A family box: checked at design and by "初期値".
OptionBox familyBox(Box box, const char *caption, TwipsRect place, Setting setting,
                    bool (*available)(const ExtractSettings &)) {
    // The two true values are designChecked and initChecked. The dependent boxes rely on the
    // first: they are made visible and are hidden only when the family box toggles, so a family
    // made unchecked would need its dependents hidden at build time too.
    return {box, Holder::Option, caption, place, true, true, setting, available};
}
OptionBox dependentBox(Box box, Box family, Holder holder, const char *caption, TwipsRect place,
                       bool designChecked, bool initChecked, Setting setting) {
    // The two states may differ: ckbLZH_EXE is made checked but reset to unchecked. available
    // stays null, which sends the box to ckbOther_Click and lets Option_Enable reach it only
    // through its family.
    return {box, holder, caption, place, designChecked, initChecked, setting, nullptr, family};
}
// Unchecked at design and by "初期値", and never shown.
OptionBox hiddenBox(Box box, Holder holder, const char *caption, TwipsRect place, Setting setting) {
    // With neither available nor family set, nothing later enables, disables or shows the box.
    // Only its value is carried: a flag loaded as true is stored as true, unless "初期値" cleared it
    // in between.
    return {box, holder, caption, place, false, false, setting, nullptr, nullptr, true};
}
// A box of its own on the form: "初期値" sets its design state.
OptionBox plainBox(Box box, const char *caption, TwipsRect place, bool checked, Setting setting) {
    return {box, Holder::Option, caption, place, checked, checked, setting};
}

using F = FormatSettings;
using T = TarSettings;
using X = ExtractSettings;
using O = frmOption;

// Row order matters beyond the looks: the boxes are created in it, and the rows after ckbUCase are
// chained behind that box for the focus. Places are relative to the holder, not the form. The
// columns of pnlTarMore just fit: 1320 + 1170 = 2490 stays left of 2520, and 2520 + 1050 = 3570
// stays inside the panel's 3615, where a width of 1095 would reach its edge.
const OptionBox kOptionBoxes[] = {
    familyBox(&O::ckbLZH, "LZH圧縮ファイル解凍対象(.LZH)", {120, 120, 3735, 240},
              &recordFlag<&X::lzh, &F::enabled>, &recordAvailable<&X::lzh>),
    dependentBox(&O::ckbLZH_EXE, &O::ckbLZH, Holder::Lzh, ".EXE", {120, 120, 1095, 240}, true, false,
                 &recordFlag<&X::lzh, &F::exe>),
    dependentBox(&O::ckbLZH_X, &O::ckbLZH, Holder::Lzh, ".X", {1320, 120, 1095, 255}, true, false,
                 &recordFlag<&X::lzh, &F::x>),
    dependentBox(&O::ckbLZH_LHA, &O::ckbLZH, Holder::Lzh, ".LHA", {2520, 120, 1095, 255}, true, false,
                 &recordFlag<&X::lzh, &F::lha>),
    familyBox(&O::ckbZIP, "ZIP圧縮ファイル解凍対象(.ZIP)", {120, 840, 3735, 240},
              &recordFlag<&X::zip, &F::enabled>, &recordAvailable<&X::zip>),
    dependentBox(&O::ckbZIP_EXE, &O::ckbZIP, Holder::Zip, ".EXE", {120, 120, 1095, 240}, true, false,
                 &recordFlag<&X::zip, &F::exe>),
    familyBox(&O::ckbARJ, "ARJ圧縮ファイル解凍対象(.ARJ)", {120, 1560, 3735, 240},
              &recordFlag<&X::arj, &F::enabled>, &recordAvailable<&X::arj>),
    dependentBox(&O::ckbARJ_EXE, &O::ckbARJ, Holder::Arj, ".EXE", {120, 120, 1095, 240}, true, false,
                 &recordFlag<&X::arj, &F::exe>),
    familyBox(&O::ckbISH, "ISH圧縮ファイル解凍対象(.ISH)", {120, 2280, 3735, 240},
              &recordFlag<&X::ish, &F::enabled>, &recordAvailable<&X::ish>),
    dependentBox(&O::ckbISH_LOG, &O::ckbISH, Holder::Ish, ".LOG", {120, 120, 1095, 240}, false, false,
                 &recordFlag<&X::ish, &F::log>),
    familyBox(&O::ckbCAB, "CAB圧縮ファイル解凍対象(.CAB)", {120, 3000, 3735, 240},
              &recordFlag<&X::cab, &F::enabled>, &recordAvailable<&X::cab>),
    // Follows no family box: never shown, and it keeps its enabled state.
    hiddenBox(&O::ckbCAB_EXE, Holder::Cab, ".EXE", {120, 120, 1095, 240}, &recordFlag<&X::cab, &F::exe>),
    familyBox(&O::ckbTAR, "TAR関係圧縮ファイル解凍対象", {120, 3720, 3735, 240},
              &recordFlag<&X::tar, &T::enabled>, &recordAvailable<&X::tar>),
    dependentBox(&O::ckbTAR_TAR, &O::ckbTAR, Holder::Tar, ".TAR", {120, 120, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::tar>),
    dependentBox(&O::ckbTAR_TARGZ, &O::ckbTAR, Holder::Tar, ".TAR.GZ", {1320, 120, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::targz>),
    dependentBox(&O::ckbTAR_TGZ, &O::ckbTAR, Holder::Tar, ".TGZ", {2520, 120, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::tgz>),
    dependentBox(&O::ckbTAR_TARZ, &O::ckbTAR, Holder::Tar, ".TAR.Z", {120, 360, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::tarz>),
    dependentBox(&O::ckbTAR_TAZ, &O::ckbTAR, Holder::Tar, ".TAZ", {1320, 360, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::taz>),
    dependentBox(&O::ckbTAR_GZ, &O::ckbTAR, Holder::Tar, ".GZ", {2520, 360, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::gz>),
    dependentBox(&O::ckbTAR_Z, &O::ckbTAR, Holder::Tar, ".Z", {120, 600, 1095, 255}, true, true,
                 &recordFlag<&X::tar, &T::z>),
    plainBox(&O::ckbUCase, "自動作成するフォルダは大文字", {3960, 1560, 3615, 240}, true,
             &extractFlag<&X::upperCaseFolders>),
    // The families and forms after the six, in the right column's free room:
    // 7z with its split sets, RAR, then the TAR forms in a panel of their own
    // that follows ckbTAR (the long names in the first column, the boxes as
    // wide as the panel lets them be).
    familyBox(&O::ckb7Z, "7Z圧縮ファイル解凍対象(.7Z)", {3960, 1920, 3615, 240},
              &recordFlag<&X::sevenZip, &F::enabled>, &recordAvailable<&X::sevenZip>),
    dependentBox(&O::ckb7Z_001, &O::ckb7Z, Holder::SevenZip, ".7Z.001", {120, 120, 1095, 255}, true, true,
                 &recordFlag<&X::sevenZip, &F::volumes>),
    familyBox(&O::ckbRAR, "RAR圧縮ファイル解凍対象(.RAR)", {3960, 2640, 3615, 240},
              &recordFlag<&X::rar, &F::enabled>, &recordAvailable<&X::rar>),
    dependentBox(&O::ckbTAR_TARBZ2, &O::ckbTAR, Holder::TarMore, ".TAR.BZ2", {120, 120, 1170, 255}, true,
                 true, &recordFlag<&X::tar, &T::tarbz2>),
    dependentBox(&O::ckbTAR_TBZ, &O::ckbTAR, Holder::TarMore, ".TBZ", {1320, 120, 1170, 255}, true, true,
                 &recordFlag<&X::tar, &T::tbz>),
    dependentBox(&O::ckbTAR_TBZ2, &O::ckbTAR, Holder::TarMore, ".TBZ2", {2520, 120, 1050, 255}, true, true,
                 &recordFlag<&X::tar, &T::tbz2>),
    dependentBox(&O::ckbTAR_TARXZ, &O::ckbTAR, Holder::TarMore, ".TAR.XZ", {120, 360, 1170, 255}, true, true,
                 &recordFlag<&X::tar, &T::tarxz>),
    dependentBox(&O::ckbTAR_TXZ, &O::ckbTAR, Holder::TarMore, ".TXZ", {1320, 360, 1170, 255}, true, true,
                 &recordFlag<&X::tar, &T::txz>),
    dependentBox(&O::ckbTAR_TZST, &O::ckbTAR, Holder::TarMore, ".TZST", {2520, 360, 1050, 255}, true, true,
                 &recordFlag<&X::tar, &T::tzst>),
    dependentBox(&O::ckbTAR_TARZST, &O::ckbTAR, Holder::TarMore, ".TAR.ZST", {120, 600, 1170, 255}, true,
                 true, &recordFlag<&X::tar, &T::tarzst>),
    dependentBox(&O::ckbTAR_BZ2, &O::ckbTAR, Holder::TarMore, ".BZ2", {1320, 600, 1170, 255}, true, true,
                 &recordFlag<&X::tar, &T::bz2>),
    dependentBox(&O::ckbTAR_XZ, &O::ckbTAR, Holder::TarMore, ".XZ", {2520, 600, 1050, 255}, true, true,
                 &recordFlag<&X::tar, &T::xz>),
    dependentBox(&O::ckbTAR_LZMA, &O::ckbTAR, Holder::TarMore, ".LZMA", {120, 840, 1170, 255}, true, true,
                 &recordFlag<&X::tar, &T::lzma>),
    dependentBox(&O::ckbTAR_ZST, &O::ckbTAR, Holder::TarMore, ".ZST", {1320, 840, 1170, 255}, true, true,
                 &recordFlag<&X::tar, &T::zst>),
};

} // namespace

// Only the left and top have settings keys, as the size is fixed at the end. buildControls must
// precede connectHandlers, which reads the pointers it fills. As the design states are also set
// before any signal is connected, building the form runs no click handler; one would use btnOk
// before it exists.
frmOption::frmOption(MainWindowHost &host, QWidget *parent)
    : DialogForm(host, parent), place_({GeometryKey::OptionLeft, GeometryKey::OptionTop, {}, {}}) {
    setWindowTitle(QStringLiteral("Option"));
    setAccessibleName(windowTitle());
    setFont(designFont());
    buildControls();
    connectHandlers();
    const double tpp = twipsPerPixel(this);
    setFixedSize(twipsToPixels(kClientWidth, tpp), twipsToPixels(kClientHeight, tpp));
}

void frmOption::buildControls() {
    const double tpp = twipsPerPixel(this);
    const auto place = [tpp](QWidget *widget, double left, double top, double width, double height) {
        widget->setGeometry(twipsToPixels(TwipsRect{left, top, width, height}, tpp));
    };
    const auto panel = [&](QWidget *parent, const QString &name, double left, double top, double width,
                           double height) {
        auto *p = new Panel3D(parent);
        paintGrey(p);
        p->setAccessibleName(name);
        place(p, left, top, width, height);
        return p;
    };
    pnlOption = panel(this, QStringLiteral("Option"), 0, 0, kClientWidth, 5055);
    pnlLZH[0] = panel(pnlOption, QString(), 120, 360, 3735, 495);
    pnlZIP = panel(pnlOption, QString(), 120, 1080, 3735, 495);
    pnlARJ = panel(pnlOption, QString(), 120, 1800, 3735, 495);
    pnlISH = panel(pnlOption, QString(), 120, 2520, 3735, 495);
    pnlCAB = panel(pnlOption, QString(), 120, 3240, 3735, 495);
    pnlTar = panel(pnlOption, QString(), 120, 3960, 3735, 975);
    pnl7Z = panel(pnlOption, QString(), 3960, 2160, 3615, 495);
    // A transparent label sized to its text.
    const auto heading = [&](const QString &caption, double left, double top, double width) {
        auto *l = new QLabel(caption, pnlOption);
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(false);
        l->setAccessibleName(l->text());
        place(l, left, top, width, 255);
        return l;
    };
    lblTarMore = heading(QStringLiteral("TAR関係の追加形式"), 3960, 2880, 3615);
    pnlTarMore = panel(pnlOption, lblTarMore->text(), 3960, 3120, 3615, 1095);
    // Indexed by the value of Holder, so the order must match the enum: Holder::Tar is 6 and finds
    // pnlTar, Holder::TarMore is 8 and finds the last entry. A new holder needs an entry in both
    // places and a larger array, and its panel must be made before this line.
    const std::array<QWidget *, 9> holders{pnlOption, pnlLZH[0], pnlZIP, pnlARJ,    pnlISH,
                                           pnlCAB,    pnlTar,    pnl7Z,  pnlTarMore};
    for (const OptionBox &row : kOptionBoxes) {
        auto *b = new QCheckBox(QString::fromUtf8(row.caption), holders[static_cast<size_t>(row.holder)]);
        b->setChecked(row.designChecked);
        b->setAccessibleName(b->text());
        paintGrey(b);
        b->setGeometry(twipsToPixels(row.place, tpp));
        // An explicit hide outlasts the showing of the form, which reveals the boxes not hidden
        // this way.
        if (row.neverShown)
            b->setVisible(false);
        this->*row.box = b;
    }
    // Each family's panel is named after its family box.
    for (const auto &[holder, family] : {std::pair<Panel3D *, QCheckBox *>{pnlLZH[0], ckbLZH},
                                         {pnlZIP, ckbZIP},
                                         {pnlARJ, ckbARJ},
                                         {pnlISH, ckbISH},
                                         {pnlCAB, ckbCAB},
                                         {pnlTar, ckbTAR},
                                         {pnl7Z, ckb7Z}})
        holder->setAccessibleName(family->text());

    lblAshuku = heading(QStringLiteral("圧縮ファイルの解凍後の処理"), 3960, 120, 3735);
    pnlAshuku = panel(pnlOption, lblAshuku->text(), 3960, 360, 3615, 495);
    auto *group = new QButtonGroup(this);
    const char *actions[] = {"通常", "複写", "移動", "削除"};
    // The index is also the button's id in the group and the value Option_Set stores in
    // postAction, so the order of the captions fixes their meaning. Button i starts at 120 + 840 *
    // i: the last one starts at 2640 and ends at 3495, within the panel's 3615.
    for (int i = 0; i < 4; ++i) {
        obtCopy[i] = new QRadioButton(QString::fromUtf8(actions[i]), pnlAshuku);
        obtCopy[i]->setAccessibleName(obtCopy[i]->text());
        paintGrey(obtCopy[i]);
        place(obtCopy[i], 120 + 840 * i, 120, 855, 240);
        group->addButton(obtCopy[i], i);
    }
    obtCopy[0]->setChecked(true);
    // The focus reaches ckbUCase after the post actions above it.
    setTabOrder(obtCopy[3], ckbUCase);
    // Then the boxes below it, in the table's order.
    QWidget *previous = nullptr;
    // The option buttons were created after the table's boxes, so by creation order the focus
    // would reach the boxes below ckbUCase before them. previous stays null up to the ckbUCase
    // row, which leaves the earlier boxes alone; from there each box is put behind the one before
    // it: ckbUCase, ckb7Z, ckb7Z_001, ckbRAR and so on.
    for (const OptionBox &row : kOptionBoxes) {
        if (previous)
            setTabOrder(previous, this->*row.box);
        if (previous || row.box == &frmOption::ckbUCase)
            previous = this->*row.box;
    }

    const auto button = [&](const char *caption, double left, double height) {
        auto *b = new QPushButton(QString::fromUtf8(caption), pnlOption);
        b->setAutoDefault(false); // none of the three is the Enter or the Esc button
        b->setDefault(false);
        b->setAccessibleName(b->text());
        place(b, left, 4560, 1095, height);
        return b;
    };
    btnInit = button("初期値", 3960, 375);
    btnCancel = button("ｷｬﾝｾﾙ", 5280, 360);
    btnOk = button("設定", 6480, 360);
}

void frmOption::connectHandlers() {
    // toggled fires on every change of the value, the user's and the code's.
    for (const OptionBox &row : kOptionBoxes) {
        QCheckBox *box = this->*row.box;
        if (row.available)
            connect(box, &QCheckBox::toggled, this, [this, box] { ckbFamily_Click(box); });
        else
            connect(box, &QCheckBox::toggled, this, &frmOption::ckbOther_Click);
    }
    for (int i = 0; i < 4; ++i)
        connect(obtCopy[i], &QRadioButton::toggled, this, [this, i](bool selected) {
            // Switching actions fires toggled twice, for the button that goes off and for the one
            // that goes on; only the second is passed on. Clearing all four in selectPostAction
            // therefore reports no change.
            if (selected)
                obtCopy_Click(i);
        });
    connect(btnInit, &QPushButton::clicked, this, &frmOption::btnInit_Click);
    connect(btnOk, &QPushButton::clicked, this, &frmOption::btnOk_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOption::btnCancel_Click);
}

void frmOption::Font_Set() {
    QList<QWidget *> targets{this};
    for (const OptionBox &row : kOptionBoxes)
        targets.append(this->*row.box);
    // Labels and push buttons are outside the table, so a new one gets the font only when it is
    // added here by hand.
    targets.append({lblAshuku, lblTarMore});
    for (QRadioButton *button : obtCopy)
        targets.append(button);
    targets.append({btnCancel, btnInit, btnOk});
    Font_Apply(targets);
}

// ---- form events ---------------------------------------------------------------

void frmOption::Form_Load() {
    Font_Set();
    place_.restore(this);
}

// The order is essential: loading the values toggles boxes, and their handlers set blnChanged and
// enable btnOk as if the user had clicked. Resetting both afterwards leaves the form unchanged
// until a real edit.
void frmOption::Form_Activate() {
    Option_Show();
    blnChanged = false;
    btnOk->setEnabled(false);
}

void frmOption::Form_QueryUnload() {
    place_.store(this);
}

// ---- click handlers ------------------------------------------------------------

QList<QCheckBox *> frmOption::dependents(const QCheckBox *family) const {
    // Matches by pointer, so a box that is no family simply gives an empty list, and callers need
    // no special case for it.
    QList<QCheckBox *> boxes;
    for (const OptionBox &row : kOptionBoxes) {
        if (row.family && this->*row.family == family)
            boxes.append(this->*row.box);
    }
    return boxes;
}

// The mark is not taken back by comparing values: ticking a box and unticking it again still
// leaves "設定" enabled, and pressing it then stores and rebuilds. Only Form_Activate resets it.
void frmOption::changed() {
    blnChanged = true;
    btnOk->setEnabled(true);
}

// toggled is emitted after the state has changed, so isChecked gives the new value. Hiding a
// dependent box leaves its check alone: ticking the family again brings back the earlier choice,
// and Option_Set stores it either way.
void frmOption::ckbFamily_Click(QCheckBox *family) {
    changed();
    const bool shown = family->isChecked();
    for (QCheckBox *box : dependents(family))
        box->setVisible(shown);
}

void frmOption::ckbOther_Click() {
    changed();
}

void frmOption::obtCopy_Click(int index) {
    (void)index;
    changed();
}

// changed is called outright because a form that already shows the initial values toggles nothing
// in Option_Init, and "設定" would otherwise stay disabled.
void frmOption::btnInit_Click() {
    changed();
    Option_Init();
}

// Without a change since activation, the settings and the main window are left as they are.
// Otherwise Option_Set goes first, so that both main window calls run with the new settings in
// place.
void frmOption::btnOk_Click() {
    if (blnChanged) {
        Option_Set();
        mainWindow().Pattern_Make();
        mainWindow().Clear_Cbx();
    }
    hide();
}

// Nothing has to be undone: the edits live only in the controls, and the next Form_Activate
// overwrites them from the settings.
void frmOption::btnCancel_Click() {
    hide();
}

// ---- settings and controls -----------------------------------------------------

void frmOption::selectPostAction(int16_t action) {
    // The test also guards the array index: 2 selects obtCopy[2], while -1 or 4 goes on to the
    // clearing below.
    if (action >= 0 && action < 4) {
        obtCopy[action]->setChecked(true);
        return;
    }
    // No element for the value: none is selected, and "設定" keeps the value.
    QButtonGroup *group = obtCopy[0]->group();
    // An exclusive group does not let its selected button be unchecked, so exclusivity is lifted
    // for the loop. It must be restored, or later clicks could leave several actions selected.
    group->setExclusive(false);
    for (QRadioButton *button : obtCopy)
        button->setChecked(false);
    group->setExclusive(true);
}

// setChecked emits toggled only where the value differs. A family going from checked to unchecked
// thus hides its dependents through ckbFamily_Click, and one that stays the same already has them
// shown or hidden correctly.
void frmOption::Option_Show() {
    ExtractSettings &x = appSettings().extract;
    for (const OptionBox &row : kOptionBoxes)
        (this->*row.box)->setChecked(row.setting(x));
    selectPostAction(x.postAction);
    Option_Enable();
}

// Availability comes from the settings, not from the checks: a family without its library is
// disabled together with its dependents, yet their checks remain and are still stored. setEnabled
// emits no toggled, so this marks no change. The boxes from plainBox and hiddenBox are never
// touched and stay enabled.
void frmOption::Option_Enable() {
    const ExtractSettings &x = appSettings().extract;
    for (const OptionBox &row : kOptionBoxes) {
        if (!row.available)
            continue;
        const bool available = row.available(x);
        (this->*row.box)->setEnabled(available);
        for (QCheckBox *box : dependents(this->*row.box))
            box->setEnabled(available);
    }
}

// Changes only the controls; the settings keep their values until "設定". Family boxes become
// checked, which shows their dependents again, while ckbISH_LOG, for one, becomes unchecked.
// Availability is not part of the reset, so a family without its library ends up checked but
// disabled.
void frmOption::Option_Init() {
    for (const OptionBox &row : kOptionBoxes)
        (this->*row.box)->setChecked(row.initChecked);
    obtCopy[0]->setChecked(true);
    Option_Enable();
}

void frmOption::Option_Set() {
    ExtractSettings &x = appSettings().extract;
    for (const OptionBox &row : kOptionBoxes)
        row.setting(x) = (this->*row.box)->isChecked();
    // The exclusive group allows at most one checked button, so the first hit ends the search.
    // With none checked nothing is written: a postAction loaded as 7 is still 7 afterwards.
    for (int i = 0; i < 4; ++i) {
        if (obtCopy[i]->isChecked()) {
            x.postAction = static_cast<int16_t>(i);
            break;
        }
    }
}

} // namespace pelimoor
