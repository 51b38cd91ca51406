// Damage test for the archiver libraries: each fixture of a family is damaged
// many times (bytes changed, cut short, ranges zeroed), every copy is checked
// and extracted with the family's default options in a child process, and
// whatever must never happen is reported: a crash or sanitizer report, a hang,
// a result code outside the documented ones, anything made outside the
// destination, a file left under a temporary name, a link that leads out, and
// after a failed call a file whose content is not that of the intact archive.
//
//   damage_test --family lzh [--family zip ...] [--data tests/data] [--bin DIR]
//               [--out DIR] [--seconds S] [--rounds N] [--seed K]
//               [--only FIXTURE --first-round R]   (one damaged copy again)
//   damage_test --family lzh --replay FILE [--original FIXTURE [--minimise KIND]]
#include "fuzz/damage/case_runner.h"
#include "fuzz/damage/damage_maker.h"
#include "fuzz/damage/expected_codes.h"
#include "fuzz/damage/family_table.h"
#include "fuzz/damage/tree_audit.h"

#include "archivers/include/archiver_api.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace damage;

namespace {

// The command line after parsing. Runner keeps a reference to it instead of a copy, so it has to
// outlive the runs.
struct Options {
    std::vector<std::string> families;
    fs::path data = "tests/data";
    fs::path bin;
    // Receives the findings folder, the log and the work folders. A Runner empties its own work
    // folder below it when it is made.
    fs::path out = "damage-out";
    fs::path replay;
    fs::path original;
    // A finding kind as run() names it, such as "crash". It takes effect only together with a
    // replay file and an original, because the minimiser needs intact bytes to put back.
    std::string minimiseKind;
    // Counted for each family separately, from the moment its references are made.
    double seconds = 60;
    // The round at which to stop, not how many to run: a first round of 10 with rounds 12 runs
    // rounds 10 and 11. A single round R is repeated with first round R and rounds R + 1.
    uint64_t rounds = UINT64_MAX;
    uint64_t firstRound = 0;
    std::string only; // one fixture, by its name under the family's folder
    uint64_t seed = 1;
    int timeout = 60;
    int keep = 2; // reproducers kept per fixture and symptom
};

// One thing wrong with one case. The kind is more than a label: it groups the counts and the saved
// reproducers, and the minimiser compares it to decide whether the symptom is still there, so its
// spelling must stay the same across cases. The detail is free text for the reader.
struct Finding {
    std::string kind;
    std::string detail;
    bool note = false; // worth a look, but the format may not be able to tell
};

// What the undamaged fixture gave, as the measure for its damaged copies. The files map a path
// below the destination to a content hash; the hashes hold the same values without names, so that
// intact content under a damaged name is still recognised. With checked false only the comparison
// of contents is left out; the code is still judged.
struct Reference {
    int32_t code = 0;
    std::map<std::string, uint64_t> files;
    std::multiset<uint64_t> hashes;
    bool checked = true;
};

// A file that cannot be opened reads as an empty string, without an error.
std::string readFile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path &p, const std::string &bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string lower(std::string s) {
    // The character is taken as unsigned because tolower is undefined for negative values, which a
    // plain char gives for bytes above 0x7F.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Accepts 0 to 32767 (0x7FFF) as a whole and above that only the listed errors. compareContent
// draws its line at the same place: 0x8000 and up is a failed call. A new error constant has to be
// added to the list, or cases that return it are reported as "bad-code".
bool documentedCode(int32_t code) {
    if (code >= 0 && code <= 32767)
        return true;
    switch (code) {
    case ARC_ERROR_DISK_FULL:
    case ARC_ERROR_CANNOT_WRITE:
    case ARC_ERROR_BAD_COMMAND:
    case ARC_ERROR_CANNOT_OPEN:
    case ARC_ERROR_NOT_ARCHIVE:
    case ARC_ERROR_DAMAGED:
    case ARC_ERROR_UNSUPPORTED:
    case ARC_ERROR_ENCRYPTED:
    case ARC_ERROR_VOLUME:
    case ARC_ERROR_FILE_EXISTS:
    case ARC_ERROR_INTERNAL:
        return true;
    default:
        return false;
    }
}

// Fixtures are the archives of the family's folder; notes, manifests, expected
// trees and the scripts that made them are left out.
std::vector<fs::path> fixturesOf(const fs::path &dir) {
    std::vector<fs::path> list;
    std::error_code ec;
    // The error code overloads keep a missing or unreadable folder from throwing: the walk ends
    // and the list holds what was found so far, possibly nothing.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = it->path().lexically_relative(dir);
        // Only the first component below the family's folder is compared, so a folder called
        // "tools" deeper down is still walked. Switching off the recursion spares the walk the
        // whole excluded tree.
        const std::string top = rel.begin()->string();
        if (top == "expected" || top == "tools" || top == "regress") {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        const std::string ext = lower(it->path().extension().string());
        if (ext == ".tsv" || ext == ".md" || ext == ".py" || ext == ".java" || ext == ".txt" || ext == ".sh")
            continue;
        list.push_back(it->path());
    }
    // The order of a directory walk is unspecified; sorting gives runs the same order of fixtures.
    std::sort(list.begin(), list.end());
    return list;
}

// The base name a volume shares with the others of its set: the stem
// ("set.7z" of set.7z.001), without a ".partN" ("set" of set.part2.rar).
std::string setStem(const fs::path &file) {
    std::string stem = lower(file.stem().string());
    // For "set.part2.rar" the stem is "set.part2" and the dot is at 3; from position 8 on there
    // are only digits, so the stem is cut to "set". "set.part.rar" has nothing after ".part" and
    // keeps "set.part". The name is lower-cased first, so volumes that differ in letter case still
    // match.
    const size_t dot = stem.rfind(".part");
    if (dot != std::string::npos && dot + 5 < stem.size() &&
        stem.find_first_not_of("0123456789", dot + 5) == std::string::npos)
        stem.resize(dot);
    return stem;
}

// Other volumes of a set lie beside the archive under the same base name.
std::vector<fs::path> siblingsOf(const fs::path &fixture) {
    std::vector<fs::path> list;
    const std::string stem = setStem(fixture);
    for (const auto &e : fs::directory_iterator(fixture.parent_path()))
        if (e.is_regular_file() && e.path() != fixture && setStem(e.path()) == stem)
            list.push_back(e.path());
    return list;
}

// Runs one archive at a time through the library and turns what is seen afterwards into findings.
// The work folder holds "cwd", the child's working folder, "stderr.txt" and "case", which has the
// archive in "in" and the extracted files in "dest". The family, library and options are held by
// reference and must outlive the runner.
class Runner {
  public:
    Runner(const Family &family, const LoadedLibrary &lib, const Options &opt, fs::path work)
        : family_(family), lib_(lib), opt_(opt), work_(std::move(work)) {
        // The work folder is deleted with everything in it, so it must be one that belongs to this
        // runner alone. The later check of its names relies on this clean start.
        fs::remove_all(work_);
        fs::create_directories(work_ / "cwd");
    }

    struct Outcome {
        CaseResult result;
        std::vector<Finding> findings;
        TreeReport tree;
    };

    // Extracts `bytes` as the archive `fixture` (its volumes beside it) and
    // judges the result against `ref` (null: no content comparison) and,
    // when `kind` names the damage, the code against what it may give.
    Outcome run(const fs::path &fixture, const std::string &bytes, const Reference *ref,
                const std::string &kind = {}) {
        const fs::path caseDir = work_ / "case";
        // Removed before the run and not after it, so that files of an earlier case are not judged
        // again and those of the last case stay for inspection.
        fs::remove_all(caseDir);
        const fs::path in = caseDir / "in";
        const fs::path dest = caseDir / "dest";
        fs::create_directories(in);
        const fs::path archive = in / fixture.filename();
        writeFile(archive, bytes);
        // The names put beside the archive are remembered, because the folder must hold exactly
        // these after the call. A volume that the library deleted or renamed is noticed as well as
        // a file it added.
        std::set<std::string> inNames{fixture.filename().string()};
        for (const fs::path &s : siblingsOf(fixture)) {
            fs::copy_file(s, in / s.filename());
            inNames.insert(s.filename().string());
        }
        // A plan with an output file is for the single-file form, whose destination folder is made
        // here; otherwise making the destination is left to the library.
        const CallPlan plan = planCall(family_, archive, dest);
        if (!plan.outputFile.empty())
            fs::create_directories(dest);

        Outcome o;
        o.result = runCase(family_, lib_, archive, plan.commandLine, work_ / "cwd", work_ / "stderr.txt",
                           opt_.timeout);
        const CaseResult &r = o.result;
        // The diagnostics are searched even when the child finished, since a "runtime error:" line
        // need not end the process.
        const bool sanitizer = r.diagnostics.find("Sanitizer") != std::string::npos ||
                               r.diagnostics.find("runtime error:") != std::string::npos;
        // The order gives one cause one finding: a child that was stopped for time or ended by a
        // sanitizer did not finish either, and would otherwise be called a crash.
        if (r.timedOut)
            o.findings.push_back({"hang", "no result after " + std::to_string(opt_.timeout) + " s"});
        else if (sanitizer)
            o.findings.push_back({"sanitizer", firstLines(r.diagnostics)});
        else if (!r.finished)
            o.findings.push_back({"crash", "signal " + std::to_string(r.signal) + ", exit " +
                                               std::to_string(r.exitStatus) + ": " +
                                               firstLines(r.diagnostics)});
        // Codes and output mean something only when the child reported them. An undocumented code
        // is reported as such and not weighed against the damage as well; that second judgement
        // needs both a reference and a damage kind.
        if (r.finished) {
            if (!documentedCode(r.code))
                o.findings.push_back({"bad-code", "code " + std::to_string(r.code) + ": " + r.output});
            else if (ref && !kind.empty())
                if (const std::string why = codeProblem(kind, r.code, ref->code, family_.name); !why.empty())
                    o.findings.push_back({"wrong-code", "code " + std::to_string(r.code) + " after " + kind +
                                                            ": " + why + ": " + r.output});
            if (r.checkValue != 0 && r.checkValue != 1 && !family_.check.empty())
                o.findings.push_back({"bad-check", "check answered " + std::to_string(r.checkValue)});
            if (r.output.size() >= 4096)
                o.findings.push_back({"bad-output", "output area not terminated"});
        }
        // Nothing may appear beside the destination, in the archive's folder,
        // in the working folder or in the run's folder.
        if (listNames(work_) != std::set<std::string>{"case", "cwd", "stderr.txt"})
            o.findings.push_back({"outside", "run folder holds " + joined(listNames(work_))});
        const std::set<std::string> caseNames = listNames(caseDir);
        if (!std::includes(std::set<std::string>{"in", "dest"}.begin(),
                           std::set<std::string>{"in", "dest"}.end(), caseNames.begin(), caseNames.end()))
            o.findings.push_back({"outside", "parent holds " + joined(caseNames)});
        if (listNames(in) != inNames)
            o.findings.push_back({"outside", "archive folder holds " + joined(listNames(in))});
        if (!listNames(work_ / "cwd").empty())
            o.findings.push_back({"outside", "working folder holds " + joined(listNames(work_ / "cwd"))});
        if (!plan.outputFile.empty()) {
            const std::set<std::string> names = listNames(dest);
            if (!names.empty() && names != std::set<std::string>{plan.outputFile.filename().string()})
                o.findings.push_back({"outside", "single-file destination holds " + joined(names)});
        }
        // The kind is derived from the wording of the problem, so the texts of inspectTree and
        // these tests must change together. The start "temporary" is tested first: a text that
        // also mentions a link then counts as "temp-left".
        o.tree = inspectTree(dest);
        for (const std::string &p : o.tree.problems) {
            std::string kind = "special";
            if (p.rfind("temporary", 0) == 0)
                kind = "temp-left";
            else if (p.find("link") != std::string::npos)
                kind = "link-out";
            o.findings.push_back({kind, p});
        }
        // A child that hung or crashed gave no result code. CaseResult starts with code 0, and
        // comparing its half-made files by that value would treat the call as a success.
        if (ref && ref->checked && r.finished)
            compareContent(o, *ref);
        return o;
    }

  private:
    // Judges each extracted file by its hash. Suppose the intact archive gives a.txt with hash 1
    // and b.txt with hash 2. A file c.txt with hash 1 passes, as only its name changed; c.txt with
    // hash 9 is a "new-entry"; a.txt with hash 9 is "damaged-left" after a failed call and
    // "undetected" after a successful one. Only "damaged-left" counts as more than a note.
    void compareContent(Outcome &o, const Reference &ref) {
        const bool failed = o.result.code >= 0x8000;
        for (const auto &[rel, hash] : o.tree.files) {
            const auto same = ref.files.find(rel);
            if (same != ref.files.end() && same->second == hash)
                continue;
            if (ref.hashes.count(hash))
                continue; // the name was damaged, the content is intact
            const std::string what = "code " + std::to_string(o.result.code) + ", file " + rel;
            if (same == ref.files.end())
                // A damaged directory can name a new entry; what it holds
                // cannot be compared with anything.
                o.findings.push_back({"new-entry", what + " (no such entry)", true});
            else if (failed && o.result.output.find("unverified by the gzip CRC32") != std::string::npos)
                // Kept from a .tar.gz whose file ended before the trailer, and
                // said to be unverified: damage before the cut cannot be seen.
                o.findings.push_back({"unverified-left", what + " differs", true});
            else if (failed)
                o.findings.push_back({"damaged-left", what + " differs"});
            else
                o.findings.push_back({"undetected", what + " differs", true});
        }
        // A loss is silent only if the call claims full success, and it can be judged only if the
        // intact archive also gave 0. With a.txt (1) and b.txt (2) expected, getting a.txt (1) and
        // x.txt (2) loses nothing, while a.txt alone reports b.txt. One missing file is enough for
        // the finding, so the search stops there.
        if (o.result.code == 0 && ref.code == 0) {
            std::multiset<uint64_t> got;
            for (const auto &[rel, hash] : o.tree.files)
                got.insert(hash);
            // Missing: neither under its name (a changed content there is
            // "undetected") nor under another name.
            for (const auto &[rel, hash] : ref.files)
                if (!got.count(hash) && !o.tree.files.count(rel)) {
                    o.findings.push_back({"silent-loss", "code 0 but " + rel + " is missing"});
                    break;
                }
        }
    }

    static std::string joined(const std::set<std::string> &names) {
        std::string s;
        for (const std::string &n : names)
            s += (s.empty() ? "" : ", ") + n;
        return "{" + s + "}";
    }

    // Condenses a sanitizer report to at most eight lines joined with " | ". Lines that start with
    // four spaces and "#" are stack frames. If no line matches, the first 300 characters stand in
    // for the report.
    static std::string firstLines(const std::string &text) {
        // The error line and the top frames of the stack.
        std::istringstream in(text);
        std::string line, out;
        int kept = 0;
        while (std::getline(in, line) && kept < 8) {
            if (line.find("ERROR") != std::string::npos || line.find("runtime error") != std::string::npos ||
                line.find("    #") == 0) {
                out += (out.empty() ? "" : " | ") + line;
                ++kept;
            }
        }
        return out.empty() ? text.substr(0, 300) : out;
    }

    const Family &family_;
    const LoadedLibrary &lib_;
    const Options &opt_;
    fs::path work_;
};

Reference makeReference(Runner &runner, const Family &family, const fs::path &fixture, const fs::path &keep) {
    // The intact bytes go through the same run as the damaged ones, but without a reference or a
    // damage kind, so only the rules that hold for any archive are applied. Findings are printed
    // and do not enter the family's counts.
    Runner::Outcome o = runner.run(fixture, readFile(fixture), nullptr);
    Reference ref;
    ref.code = o.result.code;
    ref.files = o.tree.files;
    for (const auto &[rel, hash] : ref.files)
        ref.hashes.insert(hash);
    // A .tar.gz cut short as it stands keeps files that no CRC32 covers:
    // damage to them before the cut cannot be seen.
    ref.checked = contentIsChecked(family, fixture) &&
                  o.result.output.find("unverified by the gzip CRC32") == std::string::npos;
    if (!o.findings.empty()) {
        std::cout << "intact " << fixture.filename().string() << ":";
        for (const Finding &f : o.findings)
            std::cout << " [" << f.kind << "] " << f.detail;
        std::cout << "\n";
    }
    (void)keep;
    return ref;
}

bool hasKind(const std::vector<Finding> &findings, const std::string &kind) {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding &f) { return f.kind == kind; });
}

// Puts back as many of the changed bytes as possible while the symptom stays.
std::string minimise(Runner &runner, const fs::path &fixture, const std::string &original, std::string bytes,
                     const Reference &ref, const std::string &kind, const std::string &damageKind) {
    // Only offsets that both versions have are compared. A tail that was cut off is therefore not
    // restored, and a copy that was merely truncated has no differences and comes back as it is.
    std::vector<size_t> diffs;
    for (size_t i = 0; i < bytes.size() && i < original.size(); ++i)
        if (bytes[i] != original[i])
            diffs.push_back(i);
    // Each trial is a complete extraction in a child process, so their number is limited to 200;
    // what has been reached by then is returned.
    int budget = 200;
    // Works by halving. With 8 differences it first tries to restore 4 at a time; a pass that
    // gains nothing halves the chunk to 2 and then 1, and a fruitless pass at 1 ends the search. A
    // pass that gained something is repeated at the same size, because bytes needed before may
    // have become dispensable.
    for (size_t chunk = std::max<size_t>(1, diffs.size() / 2); budget > 0 && !diffs.empty();) {
        bool progress = false;
        for (size_t start = 0; start < diffs.size() && budget > 0;) {
            const size_t end = std::min(diffs.size(), start + chunk);
            std::string trial = bytes;
            for (size_t k = start; k < end; ++k)
                trial[diffs[k]] = original[diffs[k]];
            --budget;
            // A trial replaces the copy only after the same kind of finding has been seen again,
            // so the result shows the symptom whenever the starting copy did. After the erase,
            // start already points at the next untried difference and must not advance.
            if (hasKind(runner.run(fixture, trial, &ref, damageKind).findings, kind)) {
                bytes = trial;
                diffs.erase(diffs.begin() + static_cast<std::ptrdiff_t>(start),
                            diffs.begin() + static_cast<std::ptrdiff_t>(end));
                progress = true;
            } else {
                start = end;
            }
        }
        if (!progress) {
            if (chunk == 1)
                break;
            chunk = std::max<size_t>(1, chunk / 2);
        }
    }
    return bytes;
}

// Gives the text for the reproducer's note, for example "2 byte(s) changed: 0x10:50->4b
// 0x1f:00->80". Twelve changes are listed at most, but the total counts the rest too. The casts to
// unsigned char keep bytes from 0x80 up from being printed sign-extended.
std::string describeChange(const std::string &original, const std::string &bytes) {
    std::ostringstream s;
    if (bytes.size() < original.size())
        s << "cut to " << bytes.size() << " of " << original.size() << " bytes";
    int listed = 0, total = 0;
    std::ostringstream offsets;
    for (size_t i = 0; i < bytes.size() && i < original.size(); ++i)
        if (bytes[i] != original[i]) {
            if (listed < 12) {
                char b[48];
                std::snprintf(b, sizeof b, "%s0x%zx:%02x->%02x", listed ? " " : "", i,
                              static_cast<unsigned char>(original[i]), static_cast<unsigned char>(bytes[i]));
                offsets << b;
                ++listed;
            }
            ++total;
        }
    if (total)
        s << (bytes.size() < original.size() ? "; " : "") << total << " byte(s) changed: " << offsets.str()
          << (total > listed ? " ..." : "");
    return s.str();
}

// Runs one saved copy again. Without an original there is neither a reference nor a damage kind,
// so content and expected codes are not judged, and volumes are looked for beside the copy itself.
// Returns 1 when a finding that is not a note remains.
int replay(const Family &family, const LoadedLibrary &lib, const Options &opt) {
    Runner runner(family, lib, opt, opt.out / ("replay-" + family.name));
    const fs::path fixture = opt.original.empty() ? opt.replay : opt.original;
    Reference ref;
    const Reference *refp = nullptr;
    if (!opt.original.empty()) {
        ref = makeReference(runner, family, opt.original, {});
        refp = &ref;
    }
    std::string bytes = readFile(opt.replay);
    // A copy shorter than its original was cut short; any other had bytes changed.
    const std::string damageKind =
        refp ? (bytes.size() < fs::file_size(opt.original) ? "trunc" : "flip") : std::string();
    if (refp && !opt.minimiseKind.empty()) {
        const std::string original = readFile(opt.original);
        bytes = minimise(runner, opt.original, original, bytes, ref, opt.minimiseKind, damageKind);
        const fs::path smaller = opt.out / ("min-" + opt.replay.filename().string());
        writeFile(smaller, bytes);
        std::cout << smaller.string() << ": " << describeChange(original, bytes) << "\n";
    }
    // The copy is extracted under the fixture's name, as in the run that found it.
    Runner::Outcome o = runner.run(fixture, bytes, refp, damageKind);
    std::cout << "code " << o.result.code << " check " << o.result.checkValue << "\n"
              << o.result.output << "\n";
    for (const Finding &f : o.findings)
        std::cout << "[" << f.kind << "] " << f.detail << "\n";
    if (!o.result.diagnostics.empty())
        std::cout << o.result.diagnostics;
    return std::any_of(o.findings.begin(), o.findings.end(), [](const Finding &f) { return !f.note; }) ? 1
                                                                                                       : 0;
}

int damageFamily(const Family &family, const LoadedLibrary &lib, const Options &opt) {
    std::vector<fs::path> fixtures = fixturesOf(opt.data / family.name);
    if (!opt.only.empty())
        std::erase_if(fixtures, [&](const fs::path &f) {
            return f.lexically_relative(opt.data / family.name).string() != opt.only;
        });
    const fs::path findingsDir = opt.out / "findings" / family.name;
    fs::create_directories(findingsDir);
    Runner runner(family, lib, opt, opt.out / ("work-" + family.name));
    // Both lists run parallel to the fixtures and are read by the same index; the fixtures must
    // not be reordered or filtered after this point.
    std::vector<std::string> originals;
    std::vector<Reference> refs;
    for (const fs::path &f : fixtures) {
        originals.push_back(readFile(f));
        refs.push_back(makeReference(runner, family, f, {}));
    }
    // Opened for appending, so a later run with the same output folder adds its lines to the
    // earlier ones. The columns are fixture, round, damage kind, finding kind, code and detail.
    std::ofstream log(opt.out / ("findings-" + family.name + ".tsv"), std::ios::app);
    std::map<std::string, int> kept;        // fixture + kind -> reproducers saved
    std::map<std::string, uint64_t> byKind; // kind -> cases
    std::map<int32_t, uint64_t> codes;
    uint64_t cases = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double nextReport = 60;
    // Rounds are the outer loop so that a time limit is shared among the fixtures: each gets its
    // first damage before any gets its second.
    for (uint64_t round = opt.firstRound; round < opt.rounds && elapsed() < opt.seconds; ++round) {
        for (size_t i = 0; i < fixtures.size() && elapsed() < opt.seconds; ++i) {
            const std::string name = fixtures[i].lexically_relative(opt.data / family.name).string();
            // The copy depends only on the original, its name, the seed and the round, so the
            // logged fixture and round, with the same seed, bring it back without the rest of the
            // run.
            const Damage d = makeDamage(originals[i], name, opt.seed, round);
            if (d.kind == "none")
                continue;
            Runner::Outcome o = runner.run(fixtures[i], d.bytes, &refs[i], d.kind);
            ++cases;
            ++codes[o.result.code];
            // Several files of one case can show the same symptom. Only the first of a kind is
            // counted and logged, so the totals are cases and not files.
            std::set<std::string> seen;
            for (const Finding &f : o.findings) {
                if (!seen.insert(f.kind).second)
                    continue;
                ++byKind[f.kind];
                log << name << '\t' << round << '\t' << d.kind << '\t' << f.kind << '\t' << o.result.code
                    << '\t' << f.detail << '\n';
                // Counted per fixture and kind: one copy is kept for a note, up to the keep option
                // for anything else. Later cases are still logged and counted.
                int &n = kept[name + "/" + f.kind];
                if (n >= (f.note ? 1 : opt.keep))
                    continue;
                ++n;
                std::string bytes = d.bytes;
                // A hang is saved as it is, because a trial that hangs again waits out the
                // timeout: 200 trials of 60 seconds would take over three hours. Notes are not
                // worth the trials either.
                if (!f.note && f.kind != "hang")
                    bytes = minimise(runner, fixtures[i], originals[i], bytes, refs[i], f.kind, d.kind);
                const std::string base =
                    f.kind + "-r" + std::to_string(round) + "-" + fixtures[i].filename().string();
                writeFile(findingsDir / base, bytes);
                std::ofstream txt(findingsDir / (base + ".txt"));
                // The changes described are those of the saved, possibly smaller copy, whereas the
                // detail still comes from the copy as it was first found.
                txt << family.name << " " << name << " (" << d.kind << " damage, round " << round
                    << "): " << describeChange(originals[i], bytes) << " -> [" << f.kind << "] " << f.detail
                    << "\n";
            }
            // Flushed after each case so that the findings so far are on disk if the test itself
            // is stopped.
            log.flush();
        }
        if (elapsed() > nextReport) {
            nextReport += 60;
            std::cout << family.name << ": " << cases << " cases, round " << round << ", " << int(elapsed())
                      << " s";
            for (const auto &[k, n] : byKind)
                std::cout << ", " << k << " " << n;
            std::cout << std::endl;
        }
    }
    std::cout << family.name << " done: " << fixtures.size() << " fixtures, " << cases
              << " damaged copies in " << int(elapsed()) << " s\n  codes:";
    for (const auto &[c, n] : codes)
        std::cout << " " << c << "x" << n;
    std::cout << "\n  findings:";
    if (byKind.empty())
        std::cout << " none";
    for (const auto &[k, n] : byKind)
        std::cout << " " << k << " " << n;
    std::cout << std::endl;
    // A family whose only kinds are "undetected" and "new-entry" still returns 0, as the format
    // may be unable to reveal such damage.
    return std::any_of(byKind.begin(), byKind.end(),
                       [](const auto &kv) { return kv.first != "undetected" && kv.first != "new-entry"; })
               ? 1
               : 0;
}

// Uses the link that Linux keeps to the running program; where it cannot be read, the current
// folder is taken.
fs::path executableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

} // namespace

// Returns 0 when nothing counted was found, 1 when a family reported something and 2 for a wrong
// argument, an unknown family or a library that does not load. The last two are noticed only when
// their turn comes, after the families before them have run.
int main(int argc, char **argv) {
    Options opt;
    opt.bin = executableFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves the loop's index past it, so it must be called
        // once per option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--family")
            opt.families.push_back(value());
        else if (a == "--data")
            opt.data = value();
        else if (a == "--bin")
            opt.bin = value();
        else if (a == "--out")
            opt.out = value();
        else if (a == "--seconds")
            opt.seconds = std::stod(value());
        else if (a == "--rounds")
            opt.rounds = std::stoull(value());
        else if (a == "--first-round")
            opt.firstRound = std::stoull(value());
        else if (a == "--only")
            opt.only = value();
        else if (a == "--seed")
            opt.seed = std::stoull(value());
        else if (a == "--timeout")
            opt.timeout = std::stoi(value());
        else if (a == "--keep")
            opt.keep = std::stoi(value());
        else if (a == "--replay")
            opt.replay = value();
        else if (a == "--original")
            opt.original = value();
        else if (a == "--minimise")
            opt.minimiseKind = value();
        else {
            std::cerr << "unknown argument " << a << "\n";
            return 2;
        }
    }
    if (opt.families.empty())
        for (const Family &f : families())
            opt.families.push_back(f.name);
    opt.data = fs::absolute(opt.data);
    // The archive and destination paths are built from this folder and used by a child with
    // another working folder, where a relative path would lead elsewhere.
    opt.out = fs::absolute(opt.out);
    fs::create_directories(opt.out);
    int status = 0;
    for (const std::string &name : opt.families) {
        const Family *family = findFamily(name);
        if (!family) {
            std::cerr << "unknown family " << name << "\n";
            return 2;
        }
        LoadedLibrary lib;
        const std::string error = loadLibrary(*family, opt.bin, lib);
        if (!error.empty()) {
            std::cerr << error << "\n";
            return 2;
        }
        status |= opt.replay.empty() ? damageFamily(*family, lib, opt) : replay(*family, lib, opt);
    }
    return status;
}
