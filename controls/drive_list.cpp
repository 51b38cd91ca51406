#include "controls/drive_list.h"

#include "controls/resources.h"
#include "controls/svg_icon.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace pelimoor {

DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent) {
    initControlResources();
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    fill(knownVolumes());
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit changed();
    });
}

QString DriveListBox::drive() const {
    const int index = currentIndex();
    return index >= 0 && index < volumes_.size() ? volumes_[index].text : QString();
}

bool DriveListBox::setDrive(const QString &pathOrDriveText) {
    if (pathOrDriveText.isEmpty())
        return false;
    int index = volumeOfPath(volumes_, pathOrDriveText);
    if (index < 0) {
        refreshVolumes(); // a volume mounted since the list was read
        index = volumeOfPath(volumes_, pathOrDriveText);
    }
    if (index < 0 || !volumeReady(volumes_[index].root))
        return false;
    setCurrentIndex(index);
    return true;
}

void DriveListBox::refreshVolumes() {
    fill(mountedLocalVolumes());
}

void DriveListBox::fill(const QList<Volume> &volumes) {
    const QString selected =
        currentIndex() >= 0 && currentIndex() < volumes_.size() ? volumes_[currentIndex()].root : QString();
    const QSignalBlocker blocker(this);
    volumes_ = volumes;
    clear();
    static const QIcon driveIcon = svgIcon(QStringLiteral("drive"));
    int keep = -1;
    for (int i = 0; i < volumes_.size(); ++i) {
        addItem(driveIcon, volumes_[i].text);
        if (volumes_[i].root == selected)
            keep = i;
    }
    setCurrentIndex(keep);
}

void DriveListBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit keyPress(13);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DriveListBox::showPopup() {
    const QString before = drive();
    refreshVolumes();
    if (drive() != before && !before.isEmpty())
        setDrive(before);
    QComboBox::showPopup();
}

} // namespace pelimoor
