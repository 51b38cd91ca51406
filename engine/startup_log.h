// What start-up found, for diagnosis: where the archiver libraries were looked
// for, which were bound, and when the main window was shown. Silent unless
// asked for with QT_LOGGING_RULES="pelimoor.startup.info=true".
#pragma once

#include <QLoggingCategory>

namespace pelimoor {

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

} // namespace pelimoor
