/* An archiver library with a version export but no extraction export. */
#include <stdint.h>

__attribute__((visibility("default"))) uint16_t UnlhaGetVersion(void) { return 123; }
__attribute__((visibility("default"))) int32_t UnlhaSetBackGroundMode(int32_t on) { return on; }
