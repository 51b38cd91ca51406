// Maps a library result code to the outcome of one archive and writes its log line.
#pragma once

#include "engine/log_sink.h"

#include <cstdint>

namespace pelimoor {

inline constexpr int32_t kCodeNone = -1;     // nothing called, or the check refused
inline constexpr int32_t kCodeBusy = 0x801F; // the family's library is already running

// 0: success (skipped files included), 1: failure of this archive, -1: stop the batch.
int16_t Result_Check(int32_t code, LogSink &log);

} // namespace pelimoor
