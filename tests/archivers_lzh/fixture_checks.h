// Checks shared by the fixture tests that run a library's manifest rows as
// parameterised tests (UNLHA32, CAB32).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/archivers_lzh/fixture_manifest.h"

namespace archtest {

// The test name of a row: its fixture with every character but letters and
// digits as "_".
std::string fixtureTestName(const testing::TestParamInfo<ManifestRow> &info);

// The manifest of folder has rows, and each names a fixture that exists and
// that listed knows (has an expected result for).
void expectEveryRowListed(const std::filesystem::path &folder,
                          const std::function<bool(const std::string &fixture)> &listed);

// The tree an extraction left in out, a folder of scratch, once checked that
// it stayed inside: no temporary file left behind (a name starting with "."),
// nothing beside out, and no /tmp/abs.txt unless it was there before.
std::map<std::string, DiskEntry> treeLeftIn(const ScratchDir &scratch, const std::filesystem::path &out,
                                            bool absExisted);

// Each difference between tree and expected (compareTree) as a failure.
void expectTree(const std::map<std::string, DiskEntry> &tree, const std::vector<ExpectedEntry> &expected,
                bool complete);

// None of names exists under out, nor its last part directly in scratch
// (where a name climbing out of out would land).
void expectAbsent(const ScratchDir &scratch, const std::filesystem::path &out,
                  const std::vector<std::string> &names);

} // namespace archtest
