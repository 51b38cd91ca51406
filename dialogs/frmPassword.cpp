/*
 * Asks for a passphrase in a modal dialog and reports one of three outcomes. ask runs the dialog's
 * event loop; the buttons, Escape and a polling timer set answer_ and close the dialog, and ask
 * then hands the text over only when the answer is Given. As answer_ starts out as Skipped, the
 * close box counts as skipping the archive. The field is emptied before and after each question.
 */
#include "dialogs/frmPassword.h"

#include "controls/elided_label.h"
#include "controls/svg_icon.h"
#include "dialogs/form_font.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace pelimoor {

const char *const kPasswordPrompt = "暗号化されています。パスワードを入力してください。";
const char *const kPasswordWrong = "パスワードが違います。もう一度入力してください。";
const char *const kPasswordSameForRun = "この実行中は同じパスワードを試す";

namespace {

// A stop asked for elsewhere closes the open dialog after about a tenth of a second at most.
constexpr int kStopPollMs = 100;

QFont designFont(double points) {
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(points);
    return font;
}

void blackText(QWidget *control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    control->setPalette(palette);
}

} // namespace

frmPassword::frmPassword(const QString &archiveName, bool retry, std::function<bool()> stopRequested,
                         QWidget *parent)
    : QDialog(parent), stopRequested_(std::move(stopRequested)) {
    // A fixed dialog border without minimise, maximise or help buttons, as every dialog has.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(svgIcon(QStringLiteral("pelimoor")));
    setWindowTitle(QStringLiteral("パスワード"));
    setAccessibleName(windowTitle());
    setFont(designFont(9.75));

    pnlPassword = new Panel3D(this);
    lblPrompt = new QLabel(QString::fromUtf8(retry ? kPasswordWrong : kPasswordPrompt), pnlPassword);
    lblArchive = new ElidedLabel(archiveName, pnlPassword);
    lblArchive->setToolTip(archiveName);
    tbxPassword = new QLineEdit(pnlPassword);
    tbxPassword->setEchoMode(QLineEdit::Password);
    // The limit counts UTF-16 units. One unit takes at most three bytes in UTF-8, and a surrogate
    // pair takes four for its two, so a full field needs no more than three quarters of kCapacity.
    tbxPassword->setMaxLength(static_cast<int>(SecretText::kCapacity / 4)); // UTF-8 of any text fits
    tbxPassword->setAttribute(Qt::WA_InputMethodEnabled, true);             // Japanese passphrases
    ckbSame = new QCheckBox(QString::fromUtf8(kPasswordSameForRun), pnlPassword);
    for (QWidget *control : {static_cast<QWidget *>(lblPrompt), static_cast<QWidget *>(lblArchive),
                             static_cast<QWidget *>(tbxPassword), static_cast<QWidget *>(ckbSame)}) {
        control->setFont(designFont(9));
        blackText(control);
    }
    lblPrompt->setAccessibleName(lblPrompt->text());
    lblArchive->setAccessibleName(archiveName);
    tbxPassword->setAccessibleName(QStringLiteral("パスワード"));
    ckbSame->setAccessibleName(ckbSame->text());

    auto *fields = new QVBoxLayout(pnlPassword);
    fields->addWidget(lblPrompt);
    fields->addWidget(lblArchive);
    fields->addWidget(tbxPassword);
    fields->addWidget(ckbSame);

    pnlButtons = new Panel3D(this);
    btnOk = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), pnlButtons);
    btnStop = new QPushButton(QStringLiteral("解凍中断"), pnlButtons);
    // With autoDefault off, Enter goes to btnOk, the default button, even while ｷｬﾝｾﾙ or 解凍中断 has
    // the focus. btnOk is disabled while the field is empty, so an empty passphrase cannot be
    // given.
    for (QPushButton *button : {btnOk, btnCancel, btnStop}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
    }
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnStop);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(pnlPassword);
    form->addWidget(pnlButtons);
    form->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(fontMetrics().horizontalAdvance(QString::fromUtf8(kPasswordWrong)) + 48);

    connect(tbxPassword, &QLineEdit::textChanged, this,
            [this](const QString &text) { btnOk->setEnabled(!text.isEmpty()); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Given;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Skipped;
        reject();
    });
    connect(btnStop, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Stopped;
        reject();
    });
    stopWatch_.setInterval(kStopPollMs);
    connect(&stopWatch_, &QTimer::timeout, this, [this] {
        // Calling an empty std::function throws, so it is tested first; without a callback the
        // timer never closes the dialog.
        if (stopRequested_ && stopRequested_()) {
            answer_ = Answer::Stopped;
            reject();
        }
    });
    setTabOrder(tbxPassword, ckbSame);
    setTabOrder(ckbSame, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, btnStop);
    Font_Set();
}

frmPassword::~frmPassword() {
    tbxPassword->clear();
}

void frmPassword::Font_Set() {
    Font_Apply({this, pnlPassword, lblPrompt, lblArchive, tbxPassword, ckbSame, pnlButtons, btnOk, btnCancel,
                btnStop});
}

frmPassword::Answer frmPassword::ask(SecretText &passphrase) {
    // Reset for each question, so that an earlier answer cannot pass for this one when the dialog
    // is closed without a button.
    answer_ = Answer::Skipped;
    tbxPassword->clear();
    tbxPassword->setFocus();
    stopWatch_.start();
    exec();
    stopWatch_.stop();
    // Emptied before the answer is looked at, so after Skipped or Stopped the caller does not find
    // an older passphrase in it.
    passphrase.clear();
    if (answer_ == Answer::Given) {
        QByteArray typed = tbxPassword->text().toUtf8();
        passphrase.assign(std::string_view(typed.constData(), static_cast<size_t>(typed.size())));
        // Must follow assign, which reads these same bytes.
        wipeSecret(typed.data(), static_cast<size_t>(typed.size()));
    }
    tbxPassword->clear();
    return answer_;
}

void frmPassword::keyPressEvent(QKeyEvent *event) {
    // QDialog would treat Escape as a plain reject, which leaves the answer at Skipped and gives
    // up only this archive. Clicking btnStop makes it Stopped.
    if (event->key() == Qt::Key_Escape) {
        btnStop->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pelimoor
