/*
 * Shows a fixed-size information box whose labels are filled from the application version and the
 * archiver settings. The constructor creates and positions the controls from design values in
 * twips; Form_Load then applies the font, restores the stored position and fills in the variable
 * texts. The library lines come from About_LibraryLines, which reads appSettings and formats each
 * version with VerMake. The button only hides the box; the position is stored in Form_QueryUnload.
 */
#include "dialogs/frmAbout.h"

#include "controls/svg_icon.h"
#include "controls/twips.h"
#include "dialogs/form_font.h"
#include "engine/app_settings.h"
#include "engine/window_geometry.h"

#include <QCoreApplication>
#include <QPainter>

namespace pelimoor {

namespace {

// The lines of 7z and RAR make the box two lines (480 twips) taller than
// the six would; the OK button sits below the eight.
constexpr double kClientWidth = 3375;
constexpr double kClientHeight = 3390 + 480;

// The author credit of this program.
const QString kCredit = QStringLiteral("Pelimoor開発チーム");

// A picture stretched to its frame that looks the same enabled or not (a
// disabled label would grey it).
class Picture : public QLabel {
  public:
    Picture(const QIcon &icon, QWidget *parent) : QLabel(parent), icon_(icon) {}

  protected:
    // This replaces QLabel's own painting entirely, so a text or pixmap set on the label would not
    // appear. buildControls disables the picture, so a mode taken from isEnabled() would grey it.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        icon_.paint(&painter, rect(), Qt::AlignCenter, QIcon::Normal);
    }

  private:
    QIcon icon_;
};

QFont designFont() {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

QString VerMake(int16_t intVer) {
    // The division is done in float and widened only for formatting. QString::number ignores the
    // user's locale, so the decimal mark is a point everywhere; the largest input, 32767, gives
    // "327.67".
    const float version = static_cast<float>(intVer) / 100.0f;
    return QString::number(static_cast<double>(version), 'f', 2);
}

std::array<QString, kLibraryLines> About_LibraryLines() {
    const ExtractSettings &x = appSettings().extract;
    struct Line {
        const char *prefix;
        bool available;
        int16_t version;
    };
    // Row order is display order. The blanks bring each prefix to 17 characters, so the versions
    // line up in a fixed-pitch font.
    const Line families[] = {
        {"UNLHA32.DLL  Ver.", x.lzh.available, x.lzh.version},
        {"UNZIP32.DLL  Ver.", x.zip.available, x.zip.version},
        {"ISH32.DLL    Ver.", x.ish.available, x.ish.version},
        {"UNARJ32J.DLL Ver.", x.arj.available, x.arj.version},
        {"TAR32.DLL    Ver.", x.tar.available, x.tar.version},
        {"CAB32.DLL    Ver.", x.cab.available, x.cab.version},
        {"UN7ZIP32.DLL Ver.", x.sevenZip.available, x.sevenZip.version},
        {"UNRAR32.DLL  Ver.", x.rar.available, x.rar.version},
    };
    std::array<QString, kLibraryLines> lines;
    size_t i = 0;
    // i advances only for a family that is available, which closes the gaps: with just ZIP and TAR
    // present, ZIP goes to lines[0], TAR to lines[1], and lines[2] to lines[7] stay empty. The
    // table must not have more rows than kLibraryLines, or i could run past the array.
    for (const Line &family : families) {
        if (family.available)
            lines[i++] = QLatin1String(family.prefix) + VerMake(family.version);
    }
    return lines;
}

// Only the left and top have geometry keys, because the size is fixed here and is not the user's
// to change.
frmAbout::frmAbout(MainWindowHost &host, QWidget *parent)
    : DialogForm(host, parent), place_({GeometryKey::AboutLeft, GeometryKey::AboutTop, {}, {}}) {
    setWindowTitle(QStringLiteral("About"));
    setAccessibleName(windowTitle());
    setFont(designFont());
    buildControls();
    const double tpp = twipsPerPixel(this);
    setFixedSize(twipsToPixels(kClientWidth, tpp), twipsToPixels(kClientHeight, tpp));
    connect(btnOK, &QPushButton::clicked, this, &frmAbout::btnOK_Click);
}

void frmAbout::buildControls() {
    const double tpp = twipsPerPixel(this);
    // Coordinates are relative to the widget's parent, so everything but the panel itself is
    // measured from the panel's corner.
    const auto place = [tpp](QWidget *widget, double left, double top, double width, double height) {
        widget->setGeometry(twipsToPixels(TwipsRect{left, top, width, height}, tpp));
    };
    pnlAbout = new Panel3D(this);
    pnlAbout->setAccessibleName(QStringLiteral("About"));
    place(pnlAbout, 0, 0, kClientWidth, kClientHeight - 15);

    // Centred, transparent, "&" shown as it is.
    const auto label = [&](const QColor &colour, double left, double top, double width) {
        auto *l = new QLabel(pnlAbout);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        l->setAutoFillBackground(false);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
        place(l, left, top, width, 255);
        return l;
    };
    lblAboutProgName = label(QColor(0, 0, 255), 120, 120, 3255);
    lblAboutVersion = label(QColor(255, 0, 255), 120, 360, 3135);
    lblAboutTitle = label(QColor(128, 64, 64), 120, 600, 3135);
    lblAboutTitle->setText(QStringLiteral("圧縮ファイル連続解凍ﾌﾟﾛｸﾞﾗﾑ"));
    lblAboutTitle->setAccessibleName(lblAboutTitle->text());

    imgAbout = new Picture(svgIcon(QStringLiteral("pelimoor")), pnlAbout);
    place(imgAbout, 240, 840, 480, 480);
    imgAbout->setEnabled(false); // takes no clicks
    imgAbout->setAccessibleName(QStringLiteral("Pelimoor"));

    lblAboutName = label(QColor(255, 255, 0), 960, 840, 2295);
    lblAboutName->setText(kCredit);
    lblAboutName->setAccessibleName(kCredit);

    // Rows start 240 twips apart but are 255 high, so neighbours overlap by 15; the labels do not
    // fill their background, so none covers the text above it.
    for (int i = 0; i < kLibraryLines; ++i)
        lblVer[i] = label(QColor(64, 64, 0), 120, 1320 + 240 * i, 3135);

    btnOK = new QPushButton(QStringLiteral("ＯＫ"), pnlAbout);
    btnOK->setDefault(true); // Enter presses it; Esc does nothing
    btnOK->setAccessibleName(btnOK->text());
    // The last library row starts at 1320 + 240 * 7 = 3000 and ends at 3255. The button runs from
    // 3360 to 3735, inside the panel's height of 3855.
    place(btnOK, 120, 2880 + 480, 3135, 375);
}

void frmAbout::Font_Set() {
    Font_Apply({this, pnlAbout, btnOK, lblAboutTitle, lblAboutName, lblAboutVersion, lblVer[0], lblVer[1],
                lblVer[2], lblVer[3], lblVer[4], lblVer[5], lblVer[6], lblVer[7], lblAboutProgName});
}

void frmAbout::Form_Load() {
    Font_Set();
    place_.restore(this);
    lblAboutVersion->setText(QStringLiteral("Ver.") + QCoreApplication::applicationVersion());
    lblAboutProgName->setText(QStringLiteral("Pelimoor for Win32"));
    // The settings are read once per load, so a later change to them does not reach the labels
    // until the form loads again.
    const std::array<QString, kLibraryLines> lines = About_LibraryLines();
    for (int i = 0; i < kLibraryLines; ++i)
        lblVer[i]->setText(lines[i]);
    // What a screen reader says is what the label shows; an empty line says nothing.
    for (QLabel *l : {lblAboutProgName, lblAboutVersion})
        l->setAccessibleName(l->text());
    for (QLabel *l : lblVer)
        l->setAccessibleName(l->text());
}

void frmAbout::Form_QueryUnload() {
    place_.store(this);
}

void frmAbout::btnOK_Click() {
    hide();
}

} // namespace pelimoor
