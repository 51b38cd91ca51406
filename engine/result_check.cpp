// Result_Check: library result code to outcome, with its log line.
#include "engine/result_check.h"

#include "archivers/include/archiver_api.h"

namespace pelimoor {

int16_t Result_Check(int32_t code, LogSink &log) {
    if (code == ARC_OK)
        return 0;
    if (code >= 1 && code <= 32767) {
        log.AddExec(QStringLiteral("　スキップされたファイルが %1あります").arg(code));
        return 0;
    }
    if (code == ARC_ERROR_DISK_FULL) {
        log.AddExec(QStringLiteral("　解凍する為のディスクの空きが足りません"));
        return -1;
    }
    if (code == ARC_ERROR_CANNOT_WRITE) {
        log.AddExec(QStringLiteral("　解凍先が書き込みできません"));
        return -1;
    }
    return 1;
}

} // namespace pelimoor
