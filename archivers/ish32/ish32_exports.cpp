// The exported C functions of ISH32 (libish32.so): the ISH family on the core.
//
// Command line: [switches] ARCHIVE /F=DESTINATION (no quotes). Switches:
//   /m  decode every ish file of the text (the default; all files are decoded)
//   /o  replace existing files
// Every ish file found anywhere in the text is decoded, and every multi-volume
// set whose volumes stand in the text or in files beside it with the same base
// name (.ish, .log, .iNN).
#include "archivers/core/archive_core.h"
#include "archivers/ish32/ish_text_reader.h"

#include <string>

namespace {

std::optional<archcore::CallOptions> options(const std::vector<std::string> &tokens, std::string &why) {
    static const archcore::SwitchGrammar grammar{"mMoO", {}, false};
    const auto switches = archcore::parseSwitches(tokens, grammar, &why);
    if (!switches)
        return std::nullopt;
    archcore::CallOptions options;
    options.extract.overwrite = switches->has('o') || switches->has('O');
    return options;
}

archcore::Bid bid(const archcore::InputFile &file, const archcore::CallOptions &) {
    return ish32::bid(file);
}

std::unique_ptr<archcore::FamilyReader> reader(const archcore::InputFile &, const archcore::CallOptions &) {
    return std::make_unique<ish32::TextReader>();
}

constexpr archcore::ArchiveFamily kIsh{
    .kind = "an ish text",
    .form = archcore::CommandForm::Ish,
    .version = 100,
    .options = options,
    .bid = bid,
    .reader = reader,
};

} // namespace

ARCHCORE_EXPORT_LIBRARY(kIsh, Ish, ARCHIVER_EXPORTS_ISH32)
