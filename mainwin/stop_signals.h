// SIGINT and SIGTERM as a clean stop of the window: the handler only writes
// a byte to a pipe; the interface thread reads it and closes the window as
// its close box would (a run in progress stops its archive at the next chunk
// and ends as cancelled, then the window shuts down and saves its settings).
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace pelimoor {

class StopSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers for the life of the object.
    explicit StopSignals(QWidget *window);
    ~StopSignals() override;
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // A stop signal arrived: the program exits with status 2.
    bool received() const { return received_; }

  private:
    void onSignal();

    QWidget *window_;
    QSocketNotifier *notifier_ = nullptr;
    bool received_ = false;
};

} // namespace pelimoor
