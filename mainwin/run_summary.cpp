/*
 * Tallies a batch run's results, adds up the tallies of several runs and words them as one line of
 * text.
 */
#include "mainwin/run_summary.h"

namespace pelimoor {

RunCounts RunCounts_Of(const BatchRun &run, int archives) {
    RunCounts counts;
    counts.archives = archives;
    // Only archives with a result are counted, so extracted plus failed stays below archives when
    // results() holds fewer entries.
    for (const ExtractResult &result : run.results())
        ++(result.code == 0 ? counts.extracted : counts.failed);
    counts.stopped = run.stopRequested();
    return counts;
}

RunCounts &operator+=(RunCounts &sum, const RunCounts &more) {
    sum.archives += more.archives;
    sum.extracted += more.extracted;
    sum.failed += more.failed;
    sum.stopped = sum.stopped || more.stopped;
    return sum;
}

// Notes appear only when they apply: 10 archives, 9 extracted, 1 failed and stopped end in （1
// 件失敗、中断）.
QString RunSummary_Text(const RunCounts &c) {
    QString text = QStringLiteral("%1 件中 %2 件を解凍しました").arg(c.archives).arg(c.extracted);
    QStringList notes;
    if (c.failed > 0)
        notes.append(QStringLiteral("%1 件失敗").arg(c.failed));
    if (c.stopped)
        notes.append(QStringLiteral("中断"));
    if (!notes.isEmpty())
        text += QStringLiteral("（") + notes.join(QStringLiteral("、")) + QStringLiteral("）");
    return text;
}

} // namespace pelimoor
