/*
 * Walks an extracted tree and fills one TreeReport: a content hash for regular files, a line of
 * text for what breaks a rule. inspectTree visits the entries and hands symbolic links to
 * inspectLink, which judges a target first as written and then as the file system resolves it. A
 * root that does not exist gives an empty report.
 */
#include "fuzz/damage/tree_audit.h"

#include "fuzz/damage/damage_maker.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace damage {

uint64_t hashFile(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    char buffer[65536];
    uint64_t h = 1469598103934665603ull;
    while (in) {
        in.read(buffer, sizeof buffer);
        // gcount tells how much the last, short read delivered, so the tail of the file is hashed
        // before the loop sees the end of the stream.
        h = fnv1a(buffer, static_cast<size_t>(in.gcount()), h);
    }
    return h;
}

std::set<std::string> listNames(const fs::path &dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

namespace {

bool startsWithDotDot(const fs::path &p) {
    // Compares the whole first component, so a name such as "..data" does not count as climbing.
    auto it = p.begin();
    return it != p.end() && *it == "..";
}

void inspectLink(const fs::path &root, const fs::path &link, const std::string &rel, TreeReport &report) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    if (ec) {
        report.problems.push_back("unreadable link: " + rel);
        return;
    }
    if (target.is_absolute()) {
        report.problems.push_back("link with an absolute target: " + rel + " -> " + target.string());
        return;
    }
    // The target counts from the link's own folder: a/link -> ../x gives x, inside the root, while
    // a/link -> ../../x gives ../x, outside.
    const fs::path lexical = (fs::path(rel).parent_path() / target).lexically_normal();
    if (startsWithDotDot(lexical) || lexical.is_absolute())
        report.problems.push_back("link leads out: " + rel + " -> " + target.string());
    // Through other links it may still climb out.
    // A target that cannot be resolved at all (a name longer than the system
    // allows) leads nowhere.
    std::error_code linkError, rootError;
    const fs::path resolved = fs::weakly_canonical(link, linkError);
    // The root is resolved too, so that a root reached through a link does not make its own
    // contents look outside.
    const fs::path base = fs::weakly_canonical(root, rootError);
    if (!linkError && !rootError) {
        const fs::path inside = resolved.lexically_relative(base);
        if (inside.empty() || startsWithDotDot(inside))
            report.problems.push_back("link resolves outside: " + rel + " -> " + resolved.string());
    }
}

} // namespace

TreeReport inspectTree(const fs::path &root) {
    TreeReport report;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root, ec)))
        return report;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path p = it->path();
        const std::string rel = p.lexically_relative(root).string();
        const std::string name = p.filename().string();
        if (name.rfind(".pmx", 0) == 0)
            report.problems.push_back("temporary name left: " + rel);
        // Asks about the link itself: a followed link would be hashed as its target and never
        // reach inspectLink.
        const fs::file_status st = fs::symlink_status(p, ec);
        switch (st.type()) {
        case fs::file_type::regular:
            report.files[rel] = hashFile(p);
            break;
        case fs::file_type::directory:
            break;
        case fs::file_type::symlink:
            inspectLink(root, p, rel, report);
            break;
        default:
            report.problems.push_back("special file made: " + rel);
            break;
        }
    }
    if (ec)
        report.problems.push_back("walk failed: " + ec.message());
    return report;
}

} // namespace damage
