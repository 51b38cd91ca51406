#include "archivers/core/raw_names.h"

#include "archivers/core/name_charset.h"

namespace archcore {

void RawNames::add(std::string_view name) {
    if (isAscii(name) && !hasEscape(name))
        return;
    bytes_.append(name);
    ends_.push_back(bytes_.size());
}

} // namespace archcore
