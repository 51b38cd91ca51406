// Classification of an archive by its upper-cased extension: which families
// are asked, in which order, with which option text and command form.
#pragma once

#include "engine/app_settings.h"
#include "engine/archiver_family.h"

#include <QList>
#include <QString>

namespace pelimoor {

enum class CommandForm { Standard, Ish, SingleFile };

struct ExtractRoute {
    ArchiverFamily family;
    bool check;     // ask the family's check before extracting
    QString option; // option text at the front of the command line
    CommandForm form;
};

// The routes whose gates are open, in the order they are tried; empty when
// no row matches or its gate is closed. Only ".EXE" gives more than one.
QList<ExtractRoute> extractRoutes(const QString &upperExtension, const ExtractSettings &settings);

} // namespace pelimoor
