// The counts of a finished batch run as one line, for the desktop notice and
// the end of an extract-here run: 「10 件中 9 件を解凍しました（1 件失敗）」.
#pragma once

#include "engine/batch_run.h"

#include <QString>

namespace pelimoor {

struct RunCounts {
    int archives = 0;  // how many the run was given
    int extracted = 0; // result 0
    int failed = 0;    // tried and not extracted
    bool stopped = false;
};

RunCounts RunCounts_Of(const BatchRun &run, int archives);
// Adds the counts of a later run over other archives.
RunCounts &operator+=(RunCounts &sum, const RunCounts &more);
QString RunSummary_Text(const RunCounts &counts);

} // namespace pelimoor
