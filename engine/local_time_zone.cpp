/*
 * Sets TZ on Linux unless it exists already, even as empty text.
 */
#include "engine/local_time_zone.h"

#include <QtGlobal>

#include <cstdlib>

namespace pelimoor {

void cacheLocalTimeZone() {
#if defined(Q_OS_LINUX)
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
#endif
}

} // namespace pelimoor
