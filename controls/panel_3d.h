// The 3-D panel: a raised frame that carries controls placed at fixed positions.
#pragma once

#include <QFrame>

namespace pelimoor {

class Panel3D : public QFrame {
    Q_OBJECT
  public:
    explicit Panel3D(QWidget *parent = nullptr);
};

} // namespace pelimoor
