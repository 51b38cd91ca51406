// The execution log as the engine sees it: one append operation, one line per call.
#pragma once

#include <QString>

namespace pelimoor {

class LogSink {
  public:
    virtual ~LogSink() = default;
    // Appends one line to the execution log (the caller repaints as it likes).
    virtual void AddExec(const QString &strData) = 0;
};

} // namespace pelimoor
