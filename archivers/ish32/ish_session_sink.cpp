/*
 * Passes each decoded ish file on to the extraction session: begin() opens an entry under its
 * cleaned name, write() forwards the data, and end() closes it with success or a damage report.
 * The session is shared by all entries and holds the state between these calls.
 */
#include "archivers/ish32/ish_session_sink.h"

#include "archivers/include/archiver_api.h"
#include "archivers/ish32/ish_entry_names.h"

namespace ish32 {

const char *describeStatus(ish::FileStatus status) {
    switch (status) {
    case ish::FileStatus::Ok:
        return "ok";
    case ish::FileStatus::Unrecoverable:
        return "more lost lines in a block than the check lines can restore";
    case ish::FileStatus::Truncated:
        return "the text ends before the last block";
    case ish::FileStatus::CrcMismatch:
        return "CRC error";
    case ish::FileStatus::Stopped:
        return "not written";
    }
    // Reached only by a value outside the cases above.
    return "damaged";
}

bool SessionSink::begin(const ish::Entry &entry) {
    // Once the session has stopped, no further entry is opened and no name is decoded.
    if (session_.stopped())
        return false;
    archcore::Entry e;
    e.rawName = entry.name;
    e.name = fileNameOf(entry, &session_.outcome());
    e.kind = archcore::EntryKind::File;
    e.size = entry.size;
    e.mtime = modificationTimeOf(entry);
    // True only when the session wants the data; its other answers make the decoder see a refusal.
    return session_.beginEntry(e) == archcore::ExtractSession::Begin::WriteData;
}

bool SessionSink::write(const uint8_t *data, size_t size) {
    return session_.writeData(data, size);
}

void SessionSink::end(ish::FileStatus status) {
    if (status == ish::FileStatus::Ok)
        session_.endEntry(0);
    else
        session_.endEntry(ARC_ERROR_DAMAGED, describeStatus(status));
}

} // namespace ish32
