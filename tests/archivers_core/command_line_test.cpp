#include "archivers/include/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using archcore::parseIshCommandLine;
using archcore::parseStandardCommandLine;

namespace {

struct Parsed {
    const char *text;
    std::vector<std::string> switches;
    const char *archive;
    const char *destination;
};

const Parsed kStandardOk[] = {
    {R"(x -+ "/in/a.lzh" "/out/a/")", {"x", "-+"}, "/in/a.lzh", "/out/a/"},
    {R"(-x "C:\IN\A.ZIP" "C:\OUT\A\")", {"-x"}, R"(C:\IN\A.ZIP)", R"(C:\OUT\A\)"},
    {R"(-xfo "/in/my file.tar" "/out/my file/")", {"-xfo"}, "/in/my file.tar", "/out/my file/"},
    {R"(-Gxf "/in/readme.txt.gz" "/out/readme/readme.txt")",
     {"-Gxf"},
     "/in/readme.txt.gz",
     "/out/readme/readme.txt"},
    {R"(-x  -n "/a.cab" "/o/")", {"-x", "-n"}, "/a.cab", "/o/"},
    {R"( "/a.zip" "/o/")", {}, "/a.zip", "/o/"},
    {R"("/a.zip" "/o/")", {}, "/a.zip", "/o/"},
    {"-x \"/in/\xe8\xa1\xa8.zip\" \"/o/\"", {"-x"}, "/in/\xe8\xa1\xa8.zip", "/o/"},
};

TEST(CommandLine, StandardFormsParse) {
    for (const Parsed &c : kStandardOk) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto line = parseStandardCommandLine(c.text, &error);
        ASSERT_TRUE(line) << error;
        EXPECT_EQ(line->switches, c.switches);
        EXPECT_EQ(line->archive, c.archive);
        EXPECT_EQ(line->destination, c.destination);
    }
}

// Lines the engine could build from names that hold a double quote, and lines
// that are malformed: each must fail rather than name another file.
const char *const kStandardBad[] = {
    R"(-x "/in/a" "/etc/" "/out/")",      // archive named: a" "/etc/
    R"(-x "/in/a.zip" "/out/x" "/etc/")", // destination with a quote
    R"(-x "/in/a.zip" "/out/"extra)",     // text after the destination
    R"(-x "/in/a.zip"  "/out/")",         // two spaces between operands
    R"(-x "/in/a.zip""/out/")",           // no space between operands
    R"(-x"/in/a.zip" "/out/")",           // option glued to the archive
    R"(-x "" "/out/")",                   // empty archive
    R"(-x "/in/a.zip" "")",               // empty destination
    R"(-x /in/a.zip /out/)",              // no quotes at all
    R"(-x "/in/a.zip")",                  // no destination
    "",
};

TEST(CommandLine, StandardFormsRefused) {
    for (const char *text : kStandardBad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(parseStandardCommandLine(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, QuoteInNameCannotRedirect) {
    // The engine builds P "A" "D" without escaping; an archive name holding
    // a quote must never parse to a different archive or destination.
    const std::string archive = R"(/in/x" "/etc)";
    const std::string text = "-x \"" + archive + "\" \"/out/x/\"";
    auto line = parseStandardCommandLine(text);
    EXPECT_FALSE(line);
}

const Parsed kIshOk[] = {
    {"/m /in/a.ish /F=/out/a/", {"/m"}, "/in/a.ish", "/out/a/"},
    {R"(/m C:\IN\A.ISH /F=C:\OUT\A\)", {"/m"}, R"(C:\IN\A.ISH)", R"(C:\OUT\A\)"},
    {"/m /in/my file.ish /F=/out/my file/", {"/m"}, "/in/my file.ish", "/out/my file/"},
    {"/m -q /in/a.ish /F=/out/", {"/m", "-q"}, "/in/a.ish", "/out/"},
    {" /in/a.ish /F=/out/", {}, "/in/a.ish", "/out/"},
    {"/m /in/a /F=b.ish /F=/out/", {"/m"}, "/in/a /F=b.ish", "/out/"},
    {"/m /in/x -y.ish /F=/out/", {"/m"}, "/in/x -y.ish", "/out/"},
    // Archives in the POSIX root are never switches.
    {"/m /rootlevel.ish /F=/out/rootlevel/", {"/m"}, "/rootlevel.ish", "/out/rootlevel/"},
    {"/m /ROOT.LOG /F=/out/", {"/m"}, "/ROOT.LOG", "/out/"},
    {"/m -o /a.ish /F=/out/", {"/m", "-o"}, "/a.ish", "/out/"},
    {"/m /my file.ish /F=/out/", {"/m", "/my"}, "file.ish", "/out/"},
};

TEST(CommandLine, IshFormsParse) {
    for (const Parsed &c : kIshOk) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto line = parseIshCommandLine(c.text, &error);
        ASSERT_TRUE(line) << error;
        EXPECT_EQ(line->switches, c.switches);
        EXPECT_EQ(line->archive, c.archive);
        EXPECT_EQ(line->destination, c.destination);
    }
}

const char *const kIshBad[] = {
    "/m /in/a.ish /out/", // no /F=
    "/m /F=/out/",        // no archive
    "/m /in/a.ish /F=",   // empty destination
    "",
};

TEST(CommandLine, IshFormsRefused) {
    for (const char *text : kIshBad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(parseIshCommandLine(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

// A file in the root whose first word looks like a switch is still the archive
// (root only: nobody else may make files there).
TEST(CommandLine, IshRootFileWithASwitchLikeWordIsTheArchive) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file in /";
    const std::string path = "/pmroot " + std::to_string(::getpid()) + ".ish";
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        GTEST_SKIP() << "the root folder cannot be written here";
    std::fclose(f);
    const auto line = parseIshCommandLine("/m " + path + " /F=/out/");
    std::remove(path.c_str());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->switches, std::vector<std::string>{"/m"});
    EXPECT_EQ(line->archive, path);
}

} // namespace
