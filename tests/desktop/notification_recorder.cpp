// A notification server of its own on the session bus the environment names:
// it owns org.freedesktop.Notifications and writes every Notify call it gets
// as one line "app_name<TAB>summary<TAB>body" to the file its argument names.
// It prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QObject>
#include <QVariantMap>
#include <cstdio>

class Recorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    explicit Recorder(const QString &path) : file_(path) { file_.open(QIODevice::Append); }

  public slots:
    Q_SCRIPTABLE uint Notify(const QString &app, uint, const QString &, const QString &summary,
                             const QString &body, const QStringList &, const QVariantMap &, int) {
        file_.write((app + u'\t' + summary + u'\t' + body + u'\n').toUtf8());
        file_.flush();
        return ++id_;
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion) {
        vendor = QStringLiteral("pelimoor tests");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("recorder");
    }

  private:
    QFile file_;
    uint id_ = 0;
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 64;
    Recorder recorder(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "notification_recorder.moc"
