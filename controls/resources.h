// Registers the icons resource of the controls library (needed once, because
// the library is linked statically).
#pragma once

namespace pelimoor {

void initControlResources();

} // namespace pelimoor
