/*
 * Sets up a frame with a one-pixel raised edge and a filled background.
 */
#include "controls/panel_3d.h"

namespace pelimoor {

Panel3D::Panel3D(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

} // namespace pelimoor
