/*
 * Posts a desktop notification as an asynchronous D-Bus call and keeps its pending reply in one
 * list shared by both methods. Sending first drops the replies that have finished, then adds its
 * own; flushing waits for those left and empties the list. Without PELIMOOR_HAVE_DBUS both methods
 * do nothing.
 */
#include "mainwin/run_notice.h"

#include <QGuiApplication>

#if defined(PELIMOOR_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>
#include <QVariantMap>
#endif

namespace pelimoor {

#if defined(PELIMOOR_HAVE_DBUS)
namespace {

// Also bounds the wait in flush(): a call nobody answers finishes with an error after this time.
constexpr int kReplyMs = 2000;

QList<QDBusPendingCall> &pendingNotices() {
    static QList<QDBusPendingCall> pending;
    return pending;
}

} // namespace

void RunNotice::send(const QString &summary, const QString &body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // The order and types follow Notify's signature: 0U replaces no earlier notice, -1 leaves the
    // display time to the server.
    call << QStringLiteral("Pelimoor") << 0U << QStringLiteral("pelimoor") << summary << body << QStringList()
         << hints << -1;
    QList<QDBusPendingCall> &pending = pendingNotices();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const QDBusPendingCall &c) { return c.isFinished(); }),
                  pending.end());
    pending.append(bus.asyncCall(call, kReplyMs));
}

void RunNotice::flush() {
    for (QDBusPendingCall &call : pendingNotices())
        call.waitForFinished();
    pendingNotices().clear();
}
#else
void RunNotice::send(const QString &, const QString &) {}
void RunNotice::flush() {}
#endif

} // namespace pelimoor
