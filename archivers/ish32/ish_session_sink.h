// Hands the entries of the ish decoder to the core's extraction session.
#pragma once

#include "archivers/core/extract_session.h"
#include "archivers/ish/ish_extractor.h"

namespace ish32 {

class SessionSink : public ish::EntrySink {
  public:
    explicit SessionSink(archcore::ExtractSession &session) : session_(session) {}
    bool begin(const ish::Entry &entry) override;
    bool write(const uint8_t *data, size_t size) override;
    void end(ish::FileStatus status) override;

  private:
    archcore::ExtractSession &session_;
};

// Why an entry failed, for the report.
const char *describeStatus(ish::FileStatus status);

} // namespace ish32
