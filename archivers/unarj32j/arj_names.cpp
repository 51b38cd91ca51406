/*
 * Picks the stored string that names an entry and gathers the non-ASCII ones, so that one decoder
 * can be chosen for the whole archive after its entries are added.
 */
#include "archivers/unarj32j/arj_names.h"

namespace archcore::arjlib {

const std::string &storedName(const arj::MainHeader &main, const arj::LocalHeader &entry) {
    if ((main.flags & arj::kMainDualName) && !entry.comment.empty())
        return entry.comment;
    return entry.name;
}

void ArchiveCharset::add(const arj::MainHeader &main, const arj::LocalHeader &entry) {
    const std::string &name = storedName(main, entry);
    if (isAscii(name) && isAscii(entry.specialData))
        return;
    // Reached only with non-ASCII text, so a DOS entry with a plain ASCII name does not force
    // CP932.
    if (!arj::hostIsUnix(entry.hostOs))
        allUnix_ = false;
    names_.push_back(name);
    if (!entry.specialData.empty())
        names_.push_back(entry.specialData);
}

NameDecoder ArchiveCharset::decoder() const {
    if (!allUnix_)
        return NameDecoder(NameCharset::Cp932);
    NameDecoder decoder;
    decoder.decideFrom(names_);
    return decoder;
}

} // namespace archcore::arjlib
