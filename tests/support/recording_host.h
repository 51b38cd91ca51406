// A log sink and a message box that record what the engine writes.
#pragma once

#include "engine/log_sink.h"
#include "engine/message_box.h"

#include <QStringList>

namespace pelimoor::testing {

class RecordingLog : public LogSink {
  public:
    void AddExec(const QString &strData) override { lines.append(strData); }
    QStringList lines;
};

class RecordingMessageBox : public MessageBoxHost {
  public:
    void showOkMessage(const QString &text) override { messages.append(text); }
    QStringList messages;
};

} // namespace pelimoor::testing
