// A library's or the engine's report in the user's language: Japanese under a
// Japanese locale, as written (English) otherwise. The report's form stays:
// its summary line, then one line per detail; the result codes, the counts
// and the entry names are kept as they are. Every phrase the reports use that
// has a Japanese form is in one table (report_text.cpp); a phrase missing
// from it is shown as written.
#pragma once

#include <QLocale>
#include <QString>

namespace pelimoor {

QString Report_Text(const QString &report, const QLocale &locale = QLocale());

} // namespace pelimoor
