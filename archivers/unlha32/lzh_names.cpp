#include "archivers/unlha32/lzh_names.h"

namespace archcore::lzh {

namespace {

// MS-DOS, Windows 95 and Windows NT in the header's OS byte.
bool fromWindows(const Header &h) {
    return h.osId == 'M' || h.osId == 'w' || h.osId == 'W';
}

} // namespace

NameDecoder nameDecoderFor(const std::vector<Header> &entries) {
    std::vector<std::string> raw;
    size_t parts = 0;
    for (const Header &h : entries)
        parts += h.rawFolder.size() + 1;
    raw.reserve(parts); // no copy of them all while the list grows
    bool windows = !entries.empty(), fromUnix = !entries.empty();
    for (const Header &h : entries) {
        windows = windows && fromWindows(h);
        fromUnix = fromUnix && h.osId == 'U';
        if (h.codePage == 65001u)
            return NameDecoder(NameCharset::Utf8);
        if (h.codePage == 932u)
            return NameDecoder(NameCharset::Cp932);
        for (const std::string &part : h.rawFolder)
            raw.push_back(part);
        raw.push_back(h.rawName);
    }
    NameDecoder decoder;
    decoder.decideFrom(raw, windows    ? NameOrigin::Windows
                            : fromUnix ? NameOrigin::Unix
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
