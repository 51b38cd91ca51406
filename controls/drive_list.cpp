/*
 * A combo box of volumes whose item indexes match volumes_, so fill() replaces both together. The
 * list is read again when the drop-down opens or when setDrive() finds no match. Selecting an
 * entry emits changed(), but refilling is silent.
 */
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

// Returns false and leaves the selection as it was found after any refresh when the volume is
// unknown or not ready.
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
    // Remembers the root, not the index, because positions can shift when volumes come or go.
    const QString selected =
        currentIndex() >= 0 && currentIndex() < volumes_.size() ? volumes_[currentIndex()].root : QString();
    // Clearing and adding items moves the current index, which would otherwise emit changed()
    // during a refill.
    const QSignalBlocker blocker(this);
    volumes_ = volumes;
    clear();
    static const QIcon driveIcon = svgIcon(QStringLiteral("drive"));
    for (const Volume &volume : volumes_)
        addItem(driveIcon, volume.text);
    // The selected volume, or the one that now holds its folder when it was removed.
    setCurrentIndex(selected.isEmpty() ? -1 : volumeOfPath(volumes_, selected));
}

void DriveListBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is reported to the form and kept from QComboBox.
        emit keyPress(13);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DriveListBox::showPopup() {
    refreshVolumes(); // volumes mounted or removed since the list was read
    QComboBox::showPopup();
}

} // namespace pelimoor
