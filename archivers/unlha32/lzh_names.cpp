#include "archivers/unlha32/lzh_names.h"

namespace archcore::lzh {

namespace {

// MS-DOS, Windows 95 and Windows NT in the header's OS byte.
bool fromWindows(const Header &h) {
    return h.osId == 'M' || h.osId == 'w' || h.osId == 'W';
}

} // namespace

void NameEvidence::add(const Header &h) {
    any_ = true;
    windows_ = windows_ && fromWindows(h);
    fromUnix_ = fromUnix_ && h.osId == 'U';
    if (declared_)
        return;
    if (h.codePage == 65001u)
        declared_ = NameCharset::Utf8;
    else if (h.codePage == 932u)
        declared_ = NameCharset::Cp932;
    else {
        for (const std::string &part : h.rawFolder)
            names_.add(part);
        names_.add(h.rawName);
        return;
    }
    names_ = RawNames(); // the declaration decides
}

NameDecoder NameEvidence::decoder() const {
    if (declared_)
        return NameDecoder(*declared_);
    NameDecoder decoder;
    decoder.decideFrom(names_, any_ && windows_    ? NameOrigin::Windows
                               : any_ && fromUnix_ ? NameOrigin::Unix
                                                   : NameOrigin::Unknown);
    return decoder;
}

bool backslashSeparates(const Header &h) {
    return h.osId != 'U' || h.level == 0;
}

std::string entryPath(const Header &h, const NameDecoder &decoder) {
    const bool separates = backslashSeparates(h);
    std::string path;
    for (size_t i = 0; i < h.rawFolder.size(); ++i) {
        if (i > 0)
            path += '/';
        path += decoder.decode(h.rawFolder[i], separates);
    }
    if (!h.rawFolder.empty() && !h.rawName.empty())
        path += '/';
    path += decoder.decode(h.rawName, separates);
    return path;
}

std::string rawEntryPath(const Header &h) {
    std::string path;
    for (const std::string &part : h.rawFolder)
        path += part + "\\";
    return path + h.rawName;
}

} // namespace archcore::lzh
