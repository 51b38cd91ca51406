/*
 * Appends each weighed name to one buffer and records its end, where the next one begins.
 */
#include "archivers/core/raw_names.h"

#include "archivers/core/name_charset.h"

namespace archcore {

bool RawNames::weighs(std::string_view name) {
    return !isAscii(name) || hasEscape(name);
}

void RawNames::add(std::string_view name) {
    if (!weighs(name))
        return;
    bytes_.append(name);
    ends_.push_back(bytes_.size());
}

} // namespace archcore
