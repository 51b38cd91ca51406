#include "engine/startup_log.h"

namespace pelimoor {

// Warnings and above are enabled by default; info and debug messages need a logging rule.
Q_LOGGING_CATEGORY(lcStartup, "pelimoor.startup", QtWarningMsg)

} // namespace pelimoor
