#include "fuzz/damage/family_table.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace damage {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A single compressed file rather than a compressed tar, judged by name as
// the program does.
bool isSingleFile(const std::string &lowerName) {
    for (const char *ext : {".gz", ".z", ".bz2", ".xz", ".lzma", ".zst"})
        if (endsWith(lowerName, ext))
            return !endsWith(lowerName, std::string(".tar") + ext);
    return false;
}

// A zstd frame carries a checksum of its content when its header says so
// (the content-checksum bit of the frame header descriptor).
bool zstdChecksummed(const std::filesystem::path &fixture) {
    std::ifstream in(fixture, std::ios::binary);
    char header[5] = {};
    return in.read(header, sizeof header) && (static_cast<unsigned char>(header[4]) & 0x04) != 0;
}

} // namespace

const std::vector<Family> &families() {
    static const std::vector<Family> table = {
        {"lzh", "libunlha32.so", "Unlha", "UnlhaCheckArchive", false, false},
        {"zip", "libunzip32.so", "UnZip", "UnZipCheckArchive", false, false},
        {"cab", "libcab32.so", "Cab", "CabCheckArchive", false, false},
        {"tar", "libtar32.so", "Tar", "", false, false},
        {"arj", "libunarj32j.so", "Unarj", "UnarjCheckArchive", false, false},
        {"ish", "libish32.so", "IshEx", "IshCheckArchive", true, true},
        {"7z", "libun7zip32.so", "Un7Zip", "Un7ZipCheckArchive", false, false},
        {"rar", "libunrar32.so", "Unrar", "UnrarCheckArchive", false, false},
    };
    return table;
}

const Family *findFamily(const std::string &name) {
    for (const Family &f : families())
        if (f.name == name)
            return &f;
    return nullptr;
}

CallPlan planCall(const Family &family, const std::filesystem::path &archive,
                  const std::filesystem::path &dest) {
    const std::string a = archive.string();
    const std::string d = dest.string() + "/";
    CallPlan plan;
    if (family.name == "lzh" || family.name == "arj") {
        plan.commandLine = "x -+ \"" + a + "\" \"" + d + "\"";
    } else if (family.name == "7z" || family.name == "rar") {
        plan.commandLine = "x \"" + a + "\" \"" + d + "\"";
    } else if (family.name == "zip") {
        plan.commandLine = "-x \"" + a + "\" \"" + d + "\"";
    } else if (family.name == "cab") {
        plan.commandLine = "-x -n \"" + a + "\" \"" + d + "\"";
    } else if (family.name == "ish") {
        plan.commandLine = "/m " + a + " /F=" + d;
    } else if (isSingleFile(lower(archive.filename().string()))) {
        plan.outputFile = dest / archive.stem();
        plan.commandLine = "-Gxf \"" + a + "\" \"" + plan.outputFile.string() + "\"";
    } else {
        plan.commandLine = "-xfo \"" + a + "\" \"" + d + "\"";
    }
    return plan;
}

bool contentIsChecked(const Family &family, const std::filesystem::path &fixture) {
    const std::string n = lower(fixture.filename().string());
    // Archives that hold one name twice (an updated tar, repeated ZIP names):
    // when the later copy is damaged, the earlier one stays, a whole entry
    // that the intact archive's final tree does not show.
    if (n.rfind("duplicate_names", 0) == 0 || n.rfind("updated", 0) == 0)
        return false;
    if (family.name != "tar")
        return true;
    // gzip, bzip2 and xz check their data; lzma (LZMA-alone), compress and
    // a plain tar do not, zstd only when its frame says so.
    for (const char *ext : {".gz", ".tgz", ".bz2", ".tbz", ".tbz2", ".xz", ".txz"})
        if (endsWith(n, ext))
            return true;
    return (endsWith(n, ".zst") || endsWith(n, ".tzst")) && zstdChecksummed(fixture);
}

} // namespace damage
