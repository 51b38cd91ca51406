// The progress line of pelimoor-batch on a terminal: which archive of how
// many, how far the current one is, and the entry being written, redrawn in
// place a few times a second by a thread of its own. Log lines and messages
// go through hold() so that they never mix with the line: it is wiped before
// them and drawn again after.
#pragma once

#include "engine/extract_progress.h"

#include <QString>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace pelimoor {

class ProgressLine {
  public:
    // Draws on out (a terminal) from progress while it lives.
    ProgressLine(std::FILE *out, const ExtractProgress &progress, int archives);
    ~ProgressLine(); // wipes the line
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void setArchive(int index); // 0-based, of the count given

    // Wipes the line and keeps it away while the returned lock lives.
    std::unique_lock<std::mutex> hold();

  private:
    void run();
    void draw();
    void wipe();

    std::FILE *out_;
    const ExtractProgress &progress_;
    const int archives_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool shown_ = false;
    int archive_ = -1;
};

// The text of the line: "[3/10]  45%  12.3 MB  name", cut to width columns
// (East Asian wide characters count two).
QString progressLineText(int index, int archives, const ExtractProgress::Snapshot &s, int width);

} // namespace pelimoor
