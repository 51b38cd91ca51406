#include "dialogs/frmOption.h"

#include "controls/twips.h"
#include "dialogs/form_font.h"
#include "engine/app_settings.h"
#include "engine/tar_forms.h"
#include "engine/window_geometry.h"

namespace pelimoor {

namespace {

constexpr double kClientWidth = 7725;
constexpr double kClientHeight = 5085;
const QColor kLightGrey(0xC0, 0xC0, 0xC0);

QFont designFont() {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(9.75);
    return font;
}

// Light grey behind black text, as every box and option button of the form
// has; a disabled control keeps the style's greyed text.
void paintGrey(QWidget *widget) {
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, kLightGrey);
        palette.setColor(group, QPalette::Button, kLightGrey); // a button's background role
    }
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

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
    const auto box = [&](QWidget *parent, const char *caption, bool checked, double left, double top,
                         double width, double height) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), parent);
        b->setChecked(checked);
        b->setAccessibleName(b->text());
        paintGrey(b);
        place(b, left, top, width, height);
        return b;
    };

    pnlOption = panel(this, QStringLiteral("Option"), 0, 0, kClientWidth, 5055);

    ckbLZH = box(pnlOption, "LZH圧縮ファイル解凍対象(.LZH)", true, 120, 120, 3735, 240);
    pnlLZH[0] = panel(pnlOption, ckbLZH->text(), 120, 360, 3735, 495);
    ckbLZH_EXE = box(pnlLZH[0], ".EXE", true, 120, 120, 1095, 240);
    ckbLZH_X = box(pnlLZH[0], ".X", true, 1320, 120, 1095, 255);
    ckbLZH_LHA = box(pnlLZH[0], ".LHA", true, 2520, 120, 1095, 255);

    ckbZIP = box(pnlOption, "ZIP圧縮ファイル解凍対象(.ZIP)", true, 120, 840, 3735, 240);
    pnlZIP = panel(pnlOption, ckbZIP->text(), 120, 1080, 3735, 495);
    ckbZIP_EXE = box(pnlZIP, ".EXE", true, 120, 120, 1095, 240);

    ckbARJ = box(pnlOption, "ARJ圧縮ファイル解凍対象(.ARJ)", true, 120, 1560, 3735, 240);
    pnlARJ = panel(pnlOption, ckbARJ->text(), 120, 1800, 3735, 495);
    ckbARJ_EXE = box(pnlARJ, ".EXE", true, 120, 120, 1095, 240);

    ckbISH = box(pnlOption, "ISH圧縮ファイル解凍対象(.ISH)", true, 120, 2280, 3735, 240);
    pnlISH = panel(pnlOption, ckbISH->text(), 120, 2520, 3735, 495);
    ckbISH_LOG = box(pnlISH, ".LOG", false, 120, 120, 1095, 240);

    ckbCAB = box(pnlOption, "CAB圧縮ファイル解凍対象(.CAB)", true, 120, 3000, 3735, 240);
    pnlCAB = panel(pnlOption, ckbCAB->text(), 120, 3240, 3735, 495);
    ckbCAB_EXE = box(pnlCAB, ".EXE", false, 120, 120, 1095, 240);
    ckbCAB_EXE->setVisible(false); // never shown; its value is still loaded, reset and stored

    ckbTAR = box(pnlOption, "TAR関係圧縮ファイル解凍対象", true, 120, 3720, 3735, 240);
    pnlTar = panel(pnlOption, ckbTAR->text(), 120, 3960, 3735, 975);
    ckbTAR_TAR = box(pnlTar, ".TAR", true, 120, 120, 1095, 255);
    ckbTAR_TARGZ = box(pnlTar, ".TAR.GZ", true, 1320, 120, 1095, 255);
    ckbTAR_TGZ = box(pnlTar, ".TGZ", true, 2520, 120, 1095, 255);
    ckbTAR_TARZ = box(pnlTar, ".TAR.Z", true, 120, 360, 1095, 255);
    ckbTAR_TAZ = box(pnlTar, ".TAZ", true, 1320, 360, 1095, 255);
    ckbTAR_GZ = box(pnlTar, ".GZ", true, 2520, 360, 1095, 255);
    ckbTAR_Z = box(pnlTar, ".Z", true, 120, 600, 1095, 255);

    // A transparent label sized to its text.
    const auto heading = [&](const QString &caption, double left, double top, double width) {
        auto *l = new QLabel(caption, pnlOption);
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(false);
        l->setAccessibleName(l->text());
        place(l, left, top, width, 255);
        return l;
    };
    lblAshuku = heading(QStringLiteral("圧縮ファイルの解凍後の処理"), 3960, 120, 3735);
    pnlAshuku = panel(pnlOption, lblAshuku->text(), 3960, 360, 3615, 495);
    auto *group = new QButtonGroup(this);
    const char *actions[] = {"通常", "複写", "移動", "削除"};
    for (int i = 0; i < 4; ++i) {
        obtCopy[i] = new QRadioButton(QString::fromUtf8(actions[i]), pnlAshuku);
        obtCopy[i]->setAccessibleName(obtCopy[i]->text());
        paintGrey(obtCopy[i]);
        place(obtCopy[i], 120 + 840 * i, 120, 855, 240);
        group->addButton(obtCopy[i], i);
    }
    obtCopy[0]->setChecked(true);

    ckbUCase = box(pnlOption, "自動作成するフォルダは大文字", true, 3960, 1560, 3615, 240);

    // The families and forms after the six, in the right column's free room.
    ckb7Z = box(pnlOption, "7Z圧縮ファイル解凍対象(.7Z)", true, 3960, 1920, 3615, 240);
    pnl7Z = panel(pnlOption, ckb7Z->text(), 3960, 2160, 3615, 495);
    ckb7Z_001 = box(pnl7Z, ".7Z.001", true, 120, 120, 1095, 255);
    ckbRAR = box(pnlOption, "RAR圧縮ファイル解凍対象(.RAR)", true, 3960, 2640, 3615, 240);
    lblTarMore = heading(QStringLiteral("TAR関係の追加形式"), 3960, 2880, 3615);
    pnlTarMore = panel(pnlOption, lblTarMore->text(), 3960, 3120, 3615, 1095);
    for (size_t i = 0; i < kTarForms.size(); ++i) {
        const QByteArray caption = QString::fromUtf16(kTarForms[i].extension).toUtf8();
        ckbTarMore[i] =
            box(pnlTarMore, caption.constData(), true, 120 + 1200 * (i % 3), 120 + 240 * (i / 3), 1095, 255);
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
    for (QCheckBox *family : {ckbLZH, ckbZIP, ckbISH, ckbARJ, ckbTAR, ckb7Z})
        connect(family, &QCheckBox::toggled, this, [this, family] { ckbFamily_Click(family); });
    for (QCheckBox *other : {ckbCAB, ckbLZH_EXE, ckbLZH_X, ckbLZH_LHA, ckbZIP_EXE, ckbARJ_EXE, ckbISH_LOG,
                             ckbCAB_EXE, ckbTAR_TAR, ckbTAR_TARGZ, ckbTAR_TGZ, ckbTAR_TARZ, ckbTAR_TAZ,
                             ckbTAR_GZ, ckbTAR_Z, ckbUCase, ckb7Z_001, ckbRAR})
        connect(other, &QCheckBox::toggled, this, &frmOption::ckbOther_Click);
    for (QCheckBox *tar : ckbTarMore)
        connect(tar, &QCheckBox::toggled, this, &frmOption::ckbOther_Click);
    for (int i = 0; i < 4; ++i)
        connect(obtCopy[i], &QRadioButton::toggled, this, [this, i](bool selected) {
            if (selected)
                obtCopy_Click(i);
        });
    connect(btnInit, &QPushButton::clicked, this, &frmOption::btnInit_Click);
    connect(btnOk, &QPushButton::clicked, this, &frmOption::btnOk_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOption::btnCancel_Click);
}

void frmOption::Font_Set() {
    QList<QWidget *> targets{this,       ckbLZH,     ckbLZH_X,   ckbLZH_EXE,   ckbLZH_LHA, ckbZIP,
                             ckbZIP_EXE, ckbARJ,     ckbARJ_EXE, ckbCAB,       ckbCAB_EXE, ckbISH,
                             ckbISH_LOG, ckbTAR,     ckbTAR_TAR, ckbTAR_TARGZ, ckbTAR_TGZ, ckbTAR_TARZ,
                             ckbTAR_TAZ, ckbTAR_GZ,  ckbTAR_Z,   lblAshuku,    obtCopy[0], obtCopy[1],
                             obtCopy[2], obtCopy[3], ckbUCase,   btnCancel,    btnInit,    btnOk};
    targets += {ckb7Z, ckb7Z_001, ckbRAR, lblTarMore};
    for (QCheckBox *tar : ckbTarMore)
        targets.append(tar);
    Font_Apply(targets);
}

// ---- form events ---------------------------------------------------------------

void frmOption::Form_Load() {
    Font_Set();
    place_.restore(this);
}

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
    if (family == ckbLZH)
        return {ckbLZH_EXE, ckbLZH_X, ckbLZH_LHA};
    if (family == ckbZIP)
        return {ckbZIP_EXE};
    if (family == ckbISH)
        return {ckbISH_LOG};
    if (family == ckbARJ)
        return {ckbARJ_EXE};
    if (family == ckbTAR) {
        QList<QCheckBox *> boxes{ckbTAR_TAR, ckbTAR_TARGZ, ckbTAR_TGZ, ckbTAR_TARZ,
                                 ckbTAR_TAZ, ckbTAR_GZ,    ckbTAR_Z};
        for (QCheckBox *tar : ckbTarMore)
            boxes.append(tar);
        return boxes;
    }
    if (family == ckb7Z)
        return {ckb7Z_001};
    return {};
}

void frmOption::changed() {
    blnChanged = true;
    btnOk->setEnabled(true);
}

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

void frmOption::btnInit_Click() {
    changed();
    Option_Init();
}

void frmOption::btnOk_Click() {
    if (blnChanged) {
        Option_Set();
        mainWindow().Pattern_Make();
        mainWindow().Clear_Cbx();
    }
    hide();
}

void frmOption::btnCancel_Click() {
    hide();
}

// ---- settings and controls -----------------------------------------------------

void frmOption::selectPostAction(int16_t action) {
    if (action >= 0 && action < 4) {
        obtCopy[action]->setChecked(true);
        return;
    }
    // No element for the value: none is selected, and "設定" keeps the value.
    QButtonGroup *group = obtCopy[0]->group();
    group->setExclusive(false);
    for (QRadioButton *button : obtCopy)
        button->setChecked(false);
    group->setExclusive(true);
}

void frmOption::Option_Show() {
    const ExtractSettings &x = appSettings().extract;
    ckbLZH->setChecked(x.lzh.enabled);
    ckbZIP->setChecked(x.zip.enabled);
    ckbISH->setChecked(x.ish.enabled);
    ckbARJ->setChecked(x.arj.enabled);
    ckbCAB->setChecked(x.cab.enabled);
    ckbTAR->setChecked(x.tar.enabled);
    ckbLZH_EXE->setChecked(x.lzh.exe);
    ckbLZH_X->setChecked(x.lzh.x);
    ckbLZH_LHA->setChecked(x.lzh.lha);
    ckbZIP_EXE->setChecked(x.zip.exe);
    ckbARJ_EXE->setChecked(x.arj.exe);
    ckbCAB_EXE->setChecked(x.cab.exe);
    ckbISH_LOG->setChecked(x.ish.log);
    ckbTAR_TAR->setChecked(x.tar.tar);
    ckbTAR_TARGZ->setChecked(x.tar.targz);
    ckbTAR_TGZ->setChecked(x.tar.tgz);
    ckbTAR_TARZ->setChecked(x.tar.tarz);
    ckbTAR_TAZ->setChecked(x.tar.taz);
    ckbTAR_GZ->setChecked(x.tar.gz);
    ckbTAR_Z->setChecked(x.tar.z);
    ckbUCase->setChecked(x.upperCaseFolders);
    ckb7Z->setChecked(x.sevenZip.enabled);
    ckbRAR->setChecked(x.rar.enabled);
    ckb7Z_001->setChecked(x.sevenZip.volumes);
    for (size_t i = 0; i < kTarForms.size(); ++i)
        ckbTarMore[i]->setChecked(x.tar.*kTarForms[i].flag);
    selectPostAction(x.postAction);
    Option_Enable();
}

void frmOption::Option_Enable() {
    const ExtractSettings &x = appSettings().extract;
    const auto enable = [this](QCheckBox *family, bool available) {
        family->setEnabled(available);
        for (QCheckBox *box : dependents(family))
            box->setEnabled(available);
    };
    enable(ckbLZH, x.lzh.available);
    enable(ckbZIP, x.zip.available);
    enable(ckbISH, x.ish.available);
    enable(ckbARJ, x.arj.available);
    enable(ckbCAB, x.cab.available); // ckbCAB_EXE keeps its enabled state
    enable(ckbTAR, x.tar.available);
    enable(ckb7Z, x.sevenZip.available);
    enable(ckbRAR, x.rar.available);
}

void frmOption::Option_Init() {
    for (QCheckBox *family : {ckbLZH, ckbZIP, ckbISH, ckbARJ, ckbCAB, ckbTAR})
        family->setChecked(true);
    for (QCheckBox *extra :
         {ckbLZH_EXE, ckbLZH_X, ckbLZH_LHA, ckbZIP_EXE, ckbARJ_EXE, ckbCAB_EXE, ckbISH_LOG})
        extra->setChecked(false);
    for (QCheckBox *tar :
         {ckbTAR_TAR, ckbTAR_TARGZ, ckbTAR_TGZ, ckbTAR_TARZ, ckbTAR_TAZ, ckbTAR_GZ, ckbTAR_Z})
        tar->setChecked(true);
    ckbUCase->setChecked(true);
    // The boxes after the six families: every one on, as on a first run.
    for (QCheckBox *more : {ckb7Z, ckbRAR, ckb7Z_001})
        more->setChecked(true);
    for (QCheckBox *tar : ckbTarMore)
        tar->setChecked(true);
    obtCopy[0]->setChecked(true);
    Option_Enable();
}

void frmOption::Option_Set() {
    ExtractSettings &x = appSettings().extract;
    x.lzh.enabled = ckbLZH->isChecked();
    x.zip.enabled = ckbZIP->isChecked();
    x.ish.enabled = ckbISH->isChecked();
    x.arj.enabled = ckbARJ->isChecked();
    x.cab.enabled = ckbCAB->isChecked();
    x.tar.enabled = ckbTAR->isChecked();
    x.lzh.exe = ckbLZH_EXE->isChecked();
    x.zip.exe = ckbZIP_EXE->isChecked();
    x.arj.exe = ckbARJ_EXE->isChecked();
    x.cab.exe = ckbCAB_EXE->isChecked();
    x.lzh.x = ckbLZH_X->isChecked();
    x.lzh.lha = ckbLZH_LHA->isChecked();
    x.ish.log = ckbISH_LOG->isChecked();
    x.tar.tar = ckbTAR_TAR->isChecked();
    x.tar.targz = ckbTAR_TARGZ->isChecked();
    x.tar.tgz = ckbTAR_TGZ->isChecked();
    x.tar.tarz = ckbTAR_TARZ->isChecked();
    x.tar.taz = ckbTAR_TAZ->isChecked();
    x.tar.gz = ckbTAR_GZ->isChecked();
    x.tar.z = ckbTAR_Z->isChecked();
    x.upperCaseFolders = ckbUCase->isChecked();
    x.sevenZip.enabled = ckb7Z->isChecked();
    x.rar.enabled = ckbRAR->isChecked();
    x.sevenZip.volumes = ckb7Z_001->isChecked();
    for (size_t i = 0; i < kTarForms.size(); ++i)
        x.tar.*kTarForms[i].flag = ckbTarMore[i]->isChecked();
    for (int i = 0; i < 4; ++i) {
        if (obtCopy[i]->isChecked()) {
            x.postAction = static_cast<int16_t>(i);
            break;
        }
    }
}

} // namespace pelimoor
