// The folder that holds the archiver libraries: the folder of the running
// executable (in the build tree and when installed), without a trailing separator.
#pragma once

#include <QString>

namespace pelimoor {

QString SysDir_Get();

} // namespace pelimoor
