/*
 * Registers the resource on the first call only, through a function outside the namespace because
 * Q_INIT_RESOURCE cannot be used inside one.
 */
#include "controls/resources.h"

#include <QtGlobal>

static void registerControlsResource() {
    Q_INIT_RESOURCE(controls);
}

namespace pelimoor {

void initControlResources() {
    static const bool done = (registerControlsResource(), true);
    Q_UNUSED(done);
}

} // namespace pelimoor
