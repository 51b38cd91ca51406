// Extraction of one queued archive: target folder per mode, classification by
// extension, the family's command line, the library call, the result, the
// folder made in vain removed again, and the post action. Every step is
// written to host.log; the busy message goes to host.messageBox. Reads
// appSettings().extract and changes nothing in it.
//
// Before a library is called, the built command line is parsed back with the
// libraries' own parser; when it does not name exactly the archive and the
// target folder (a name holding a double quote), no library is called and the
// archive fails.
#pragma once

#include "engine/extract_host.h"

#include <QString>
#include <cstdint>

namespace pelimoor {

// Modes: 0 a new folder named with the base name, 1 the output folder itself,
// 2 the base name cut before its first digit, 3 the whole file name; any other value is 0.
enum ExtractMode : int16_t { ModeTrivo = 0, ModeNormal = 1, ModeDigitCut = 2, ModeFileName = 3 };

// What became of one archive.
struct ExtractResult {
    int16_t code = 1; // 0 extracted, 1 this archive failed, -1 stop the batch
    QString report;   // what the library left in its output area (which entry
                      // failed and why), trimmed; or, when the engine failed the
                      // archive before a library extracted it, the reason
                      // (engine/extract_reasons.h)
    // Extracted, but the move or delete asked for was not done: some entry
    // (named in the report) was skipped and exists only in the archive.
    bool kept = false;
};

// archive: the full path as queued; outDir: the output folder ending in the
// path separator.
ExtractResult Archive_Extract(const QString &archive, const QString &outDir, int16_t mode,
                              const ExtractHost &host);

// The engine's shared 256-character output area, as the last call left it.
const QString &strArcOutput();

} // namespace pelimoor
