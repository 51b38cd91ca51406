// The log and the message box of pelimoor-batch: log lines to one stream as
// they are written, messages (a busy library) to another, prefixed with the
// caption.
#pragma once

#include "engine/log_sink.h"
#include "engine/message_box.h"

#include <cstdio>

namespace pelimoor {

class StreamLog : public LogSink {
  public:
    explicit StreamLog(std::FILE *out) : out_(out) {}
    void AddExec(const QString &strData) override;

  private:
    std::FILE *out_;
};

class StreamMessageBox : public MessageBoxHost {
  public:
    explicit StreamMessageBox(std::FILE *out) : out_(out) {}
    void showOkMessage(const QString &text) override;

  private:
    std::FILE *out_;
};

} // namespace pelimoor
