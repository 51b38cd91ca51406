// The engine's message box in a window: an OK box over `parent`.
#pragma once

#include "controls/message_box.h"
#include "engine/message_box.h"

namespace pelimoor {

class WindowMessageBox : public MessageBoxHost {
  public:
    explicit WindowMessageBox(QWidget *parent) : parent_(parent) {}
    void showOkMessage(const QString &text) override { MsgBox_Ok(parent_, text); }

  private:
    QWidget *parent_;
};

} // namespace pelimoor
