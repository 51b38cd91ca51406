// One window per user session and program. The first start listens on a
// local socket in the user's runtime folder (created 0700 by Qt, the socket
// itself for the owner only); a later start connects, hands over its command
// line and the folder it was started in, waits for the window to take them and
// ends. A lock file beside the socket makes "connect, or else listen" one step,
// so two starts at the same moment still give one window.
#pragma once

#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace pelimoor {

class WindowHandover : public QObject {
    Q_OBJECT
  public:
    // `program` names the socket: trivo32 and pelimor each have their own.
    explicit WindowHandover(const QString &program, QObject *parent = nullptr);
    ~WindowHandover() override;

    enum class Start {
        Handed, // a running window took the command line: end this process
        First,  // no window runs: this process listens and shows its window
        Alone,  // no runtime folder, or the running window did not answer
    };
    // Hands the command line to the running window, or becomes the listener.
    Start start(const QString &commandLine, const QString &folder);
    // True when a window of this program runs (another process listens).
    bool windowRunning();

    // Takes no more hand-overs: a later start opens a window of its own.
    void stopListening() { server_.close(); }

    // Takes the command lines handed over; those that arrived before a
    // receiver was set are passed on at once.
    void setReceiver(std::function<void(const QString &commandLine, const QString &folder)> receiver);

    // The socket's path, empty without a runtime folder.
    QString socketPath() const { return socketPath_; }

  private:
    void acceptConnection();
    void deliver(const QString &commandLine, const QString &folder);

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void(const QString &, const QString &)> receiver_;
    QList<std::pair<QString, QString>> waiting_;
};

} // namespace pelimoor
