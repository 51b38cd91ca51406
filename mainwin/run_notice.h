// The desktop notice at the end of a run: one org.freedesktop.Notifications
// Notify call on the session bus, carrying the run's counts. Without a bus or
// a notification server nothing happens and nothing waits.
#pragma once

#include <QString>

namespace pelimoor {

class RunNotice {
  public:
    // Sends the notice; it is on its way when this returns.
    static void send(const QString &summary, const QString &body = QString());
    // Waits (at most a moment) until the notices sent have reached the bus,
    // for a process about to end.
    static void flush();
};

} // namespace pelimoor
