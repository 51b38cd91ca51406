#include "tests/support/pool_threads.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <chrono>
#include <thread>

namespace pelimoor::testing {

namespace {

// Threads of this process that the pool named (Qt names them "Thread (pooled)").
int poolThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

} // namespace

void endPoolThreads() {
    // Waits for the work, then ends and deletes the pool's threads.
    QThreadPool::globalInstance()->waitForDone();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (poolThreads() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace pelimoor::testing
