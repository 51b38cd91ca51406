// The font dialog: the platform's common font dialog as the font choice uses
// it. It lists only scalable screen fonts (and the Windows faces that stored
// settings name, drawn by their stand-ins), offers only the sizes 8, 9 and 10
// and takes a typed size within them, has no effects section and no apply or
// help button, and accepts only a face name that exists. Cancel leaves the
// values as they were preset.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pelimoor {

struct FontValues {
    QString name;
    double size = 10; // points, as typed: 9.5 stays 9.5
    bool bold = false;
    bool italic = false;
    bool operator==(const FontValues &) const = default;
};

class FontDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FontDialog(QWidget *parent = nullptr);

    // Presets the dialog; values() gives these back after Cancel.
    void setValues(const FontValues &values);
    FontValues values() const { return values_; }

    // Shows the dialog modally; true when it was closed with OK.
    bool ShowFont();

    // The faces offered, in the order listed.
    QStringList faces() const;

    // Controls, for the keyboard and the tests.
    QLineEdit *txtFace;
    QListWidget *lstFace;
    QLineEdit *txtStyle;
    QListWidget *lstStyle;
    QLineEdit *txtSize;
    QListWidget *lstSize;
    QLabel *lblSample;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void accept() override;

  private:
    void fillFaces();
    void showValues(const FontValues &values);
    void faceTyped(const QString &text);
    void updateSample();
    // The listed spelling of a face name typed in any letter case, or empty.
    QString listedFace(const QString &typed) const;

    FontValues values_;
};

} // namespace pelimoor
