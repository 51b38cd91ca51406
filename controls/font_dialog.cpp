/*
 * Runs the modal font dialog, in which the edit fields hold the face and size, the style list's
 * row holds the style, and a label shows the result. Signals keep each edit and its list in step;
 * they are blocked where a list selection would otherwise overwrite what is being typed. values_
 * changes only through setValues() and a successful accept(), so cancelling needs no undo.
 * ShowFont() first copies values_ into the controls, which discards entries left from an earlier
 * cancelled run.
 */
#include "controls/font_dialog.h"

#include "controls/font_fallback.h"
#include "controls/font_formats.h"
#include "controls/message_box.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pelimoor {

namespace {

// The order is a code shared with styleIndex(), updateSample() and accept(): bold adds 2 and
// italic adds 1, so row 3 is both. Reordering the entries means changing all three.
const char *const kStyles[] = {"標準", "斜体", "太字", "太字 斜体"};
const char *const kSizes[] = {"8", "9", "10"};
const QString kSampleText = QStringLiteral("Aaあぁアァ亜宇");

int styleIndex(bool bold, bool italic) {
    return (bold ? 2 : 0) + (italic ? 1 : 0);
}

QString sizeText(double size) {
    // Four significant digits without trailing zeros: 10 gives "10", which matches the entry in
    // kSizes, 9.5 gives "9.5", and 9.1234 gives "9.123".
    return QString::number(size, 'g', 4);
}

// A typed size: half- or full-width digits with an optional decimal point.
std::optional<double> parseSize(const QString &text) {
    bool ok = false;
    // Compatibility normalization turns full-width "９．５" into "9.5" before the conversion. Empty
    // text fails the conversion, while "inf" and "nan" pass it and are caught by the finiteness
    // test. The range is left to the caller.
    const double size = text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(size))
        return std::nullopt;
    return size;
}

QLabel *headingFor(const char *text, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    // The buddy receives the focus when the label's Alt shortcut is pressed.
    label->setBuddy(buddy);
    return label;
}

} // namespace

FontDialog::FontDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("フォント"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    txtFace = new QLineEdit(this);
    lstFace = new QListWidget(this);
    txtStyle = new QLineEdit(this);
    txtStyle->setReadOnly(true);
    lstStyle = new QListWidget(this);
    txtSize = new QLineEdit(this);
    txtSize->setMaxLength(8);
    lstSize = new QListWidget(this);
    for (const char *style : kStyles)
        lstStyle->addItem(QString::fromUtf8(style));
    for (const char *size : kSizes)
        lstSize->addItem(QString::fromLatin1(size));

    QLabel *lblFace = headingFor("フォント名(&F):", txtFace, this);
    QLabel *lblStyle = headingFor("スタイル(&Y):", txtStyle, this);
    QLabel *lblSize = headingFor("サイズ(&S):", txtSize, this);
    txtFace->setAccessibleName(QStringLiteral("フォント名"));
    lstFace->setAccessibleName(QStringLiteral("フォント名の一覧"));
    txtStyle->setAccessibleName(QStringLiteral("スタイル"));
    lstStyle->setAccessibleName(QStringLiteral("スタイルの一覧"));
    txtSize->setAccessibleName(QStringLiteral("サイズ"));
    lstSize->setAccessibleName(QStringLiteral("サイズの一覧"));

    auto *sampleBox = new QGroupBox(QStringLiteral("サンプル"), this);
    lblSample = new QLabel(kSampleText, sampleBox);
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setAccessibleName(QStringLiteral("サンプル"));
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(lblSample);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnOk->setDefault(true);
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(btnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FontDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFace, 0, 0);
    grid->addWidget(txtFace, 1, 0);
    grid->addWidget(lstFace, 2, 0);
    grid->addWidget(lblStyle, 0, 1);
    grid->addWidget(txtStyle, 1, 1);
    grid->addWidget(lstStyle, 2, 1);
    grid->addWidget(lblSize, 0, 2);
    grid->addWidget(txtSize, 1, 2);
    grid->addWidget(lstSize, 2, 2);
    grid->addWidget(buttons, 1, 3, 2, 1, Qt::AlignTop);
    grid->addWidget(sampleBox, 3, 1, 1, 3);
    // A fixed size, as the platform's font dialog has: columns as wide as
    // their longest entries need.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const QFontMetrics metrics = fontMetrics();
    const int margin = metrics.height() * 2;
    lstFace->setFixedSize(metrics.horizontalAdvance(QStringLiteral("Noto Serif CJK JP Black")) + margin,
                          metrics.height() * 10);
    lstStyle->setFixedSize(metrics.horizontalAdvance(QStringLiteral("太字 斜体")) + margin,
                           lstFace->height());
    lstSize->setFixedSize(metrics.horizontalAdvance(QStringLiteral("10.5")) + margin, lstFace->height());
    txtFace->setFixedWidth(lstFace->width());
    txtStyle->setFixedWidth(lstStyle->width());
    txtSize->setFixedWidth(lstSize->width());
    lblSample->setFixedHeight(metrics.height() * 3);

    // Done before the connections below, so no slot runs against a partly filled list.
    fillFaces();

    // textEdited reports typing only, not setText(), so a face picked from the list does not start
    // the prefix search. textChanged reports both, so the sample follows either way.
    connect(txtFace, &QLineEdit::textEdited, this, &FontDialog::faceTyped);
    connect(txtFace, &QLineEdit::textChanged, this, &FontDialog::updateSample);
    // The text is empty when the list loses its current entry; a typed name must survive that.
    connect(lstFace, &QListWidget::currentTextChanged, this, [this](const QString &face) {
        if (!face.isEmpty() && txtFace->text() != face)
            txtFace->setText(face);
    });
    connect(lstStyle, &QListWidget::currentTextChanged, this, [this](const QString &style) {
        txtStyle->setText(style);
        updateSample();
    });
    connect(txtSize, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QList<QListWidgetItem *> same = lstSize->findItems(text.trimmed(), Qt::MatchExactly);
        // Without the blocker the list's handler would write the entry back: typing "9 " selects
        // "9" and would lose the space. A size such as 9.5 matches no entry and clears the
        // selection.
        const QSignalBlocker blocker(lstSize);
        lstSize->setCurrentItem(same.isEmpty() ? nullptr : same.first());
        updateSample();
    });
    connect(lstSize, &QListWidget::currentTextChanged, this, [this](const QString &size) {
        if (!size.isEmpty() && txtSize->text() != size)
            txtSize->setText(size);
    });
}

void FontDialog::fillFaces() {
    QStringList faces;
    const QStringList families = QFontDatabase::families();
    // The Windows faces, where their stand-in (or the face itself) is installed.
    for (const QString &face : windowsJapaneseFaces()) {
        // QFontInfo names the family the face resolves to after substitution. That family is
        // tested, because the Windows name itself may not be installed, yet the Windows name is
        // what gets listed.
        if (families.contains(QFontInfo(QFont(face)).family(), Qt::CaseInsensitive))
            faces.append(face);
    }
    // TrueType and OpenType faces only: no bitmap or Type 1 fonts, no aliases,
    // no private system faces.
    for (const QString &family : families) {
        // The last test keeps a Windows face that is itself installed from appearing twice.
        if (QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isPrivateFamily(family) &&
            isTrueTypeOrOpenType(family) && !faces.contains(family))
            faces.append(family);
    }
    std::sort(faces.begin(), faces.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    lstFace->addItems(faces);
}

QStringList FontDialog::faces() const {
    QStringList faces;
    for (int i = 0; i < lstFace->count(); ++i)
        faces.append(lstFace->item(i)->text());
    return faces;
}

QString FontDialog::listedFace(const QString &typed) const {
    for (int i = 0; i < lstFace->count(); ++i) {
        if (lstFace->item(i)->text().compare(typed, Qt::CaseInsensitive) == 0)
            return lstFace->item(i)->text();
    }
    return QString();
}

void FontDialog::setValues(const FontValues &values) {
    // Nothing is checked here; an unknown face or a size out of range is met only when accept()
    // runs.
    values_ = values;
    showValues(values);
}

void FontDialog::showValues(const FontValues &values) {
    txtFace->setText(values.name);
    // A name that is not listed stays in the edit field, and the list is left without a current
    // entry.
    const QList<QListWidgetItem *> face = lstFace->findItems(values.name, Qt::MatchExactly);
    {
        const QSignalBlocker blocker(lstFace);
        lstFace->setCurrentItem(face.isEmpty() ? nullptr : face.first());
    }
    if (!face.isEmpty())
        lstFace->scrollToItem(face.first(), QAbstractItemView::PositionAtCenter);
    // Left unblocked on purpose: the handler of this signal is what fills txtStyle.
    lstStyle->setCurrentRow(styleIndex(values.bold, values.italic));
    txtSize->setText(sizeText(values.size));
    updateSample();
}

void FontDialog::faceTyped(const QString &text) {
    // The list follows the typing to the first face that starts with it.
    for (int i = 0; i < lstFace->count(); ++i) {
        // Every name starts with an empty text, so clearing the field moves the list to its first
        // row. If nothing matches, the selection stays where it was. The blocker keeps the typed
        // beginning from being replaced by the full name.
        if (lstFace->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            const QSignalBlocker blocker(lstFace);
            lstFace->setCurrentRow(i);
            lstFace->scrollToItem(lstFace->item(i));
            return;
        }
    }
}

void FontDialog::updateSample() {
    // The row is -1 while nothing is selected, which counts as row 0, neither bold nor italic.
    const int style = std::max(0, lstStyle->currentRow());
    // While the typed size cannot be read, the sample falls back to the preset size. No range
    // check is made here, as the text may be half typed.
    const double size = parseSize(txtSize->text()).value_or(values_.size);
    lblSample->setFont(formFont(txtFace->text(), size, style >= 2, style % 2 == 1));
}

bool FontDialog::ShowFont() {
    showValues(values_);
    txtFace->setFocus();
    txtFace->selectAll();
    return exec() == QDialog::Accepted;
}

// Checks the face first, then the size. The first failure reports itself, selects the field at
// fault and returns without QDialog::accept(), so the dialog stays open and values_ is untouched.
void FontDialog::accept() {
    const QString face = listedFace(txtFace->text().trimmed());
    // Another spelling of a Windows face, such as "MS Mincho", passes although the list does not
    // hold it.
    if (face.isEmpty() && !isWindowsJapaneseFace(txtFace->text().trimmed())) {
        MsgBox_Ok(this, QStringLiteral("このフォント名のフォントはありません。\n"
                                       "フォントの一覧から選んでください。"));
        txtFace->setFocus();
        txtFace->selectAll();
        return;
    }
    const std::optional<double> size = parseSize(txtSize->text());
    if (!size) {
        MsgBox_Ok(this, QStringLiteral("サイズには数値を指定してください。"));
        txtSize->setFocus();
        txtSize->selectAll();
        return;
    }
    // Both limits are allowed: 8, 9.5 and 10 pass, 7.9 and 10.5 do not.
    if (*size < kSmallestSize || *size > kLargestSize) {
        MsgBox_Ok(this, QStringLiteral("サイズは 8 から 10 ポイントの間で指定してください。"));
        txtSize->setFocus();
        txtSize->selectAll();
        return;
    }
    const int style = std::max(0, lstStyle->currentRow());
    // The listed spelling wins over the typed letter case. values_ is set before the dialog
    // closes, so it is current when ShowFont() returns.
    values_ = {face.isEmpty() ? txtFace->text().trimmed() : face, *size, style >= 2, style % 2 == 1};
    QDialog::accept();
}

} // namespace pelimoor
