// Once per process, before any thread starts.
#pragma once

namespace pelimoor {

// Without TZ the C library checks /etc/localtime again at every local-time
// conversion (twice for every ZIP entry the libraries read). Names that same
// zone file in TZ, so that it is read once; a TZ the user set is kept.
void cacheLocalTimeZone();

} // namespace pelimoor
