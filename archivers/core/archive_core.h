// The shared archiver core: everything the six libraries have in common.
//
// Guide for reader authors
// ------------------------
// A library is a thin front-end: it exports its five C functions with the
// macros of library_exports.h and supplies one handler
//     int32_t extract(const archcore::CommandLine &line, archcore::Outcome &outcome)
// that does this:
//   1. Parse line.switches with parseSwitches() (switches.h) and the family's
//      SwitchGrammar; an unknown switch: outcome.failed(ARC_ERROR_BAD_COMMAND, "",
//      error) and return outcome.code(). Map the switches to ExtractOptions.
//      A family with an "x"/"e" command word and "-+"/"-o" takes its
//      ExtractOptions from parseWordCommand() (word_command.h) instead.
//   2. Open the archive (InputFile, input_file.h); failures give
//      ARC_ERROR_CANNOT_OPEN, a file that is not of the family (a zero-byte
//      file included) ARC_ERROR_NOT_ARCHIVE.
//   3. Decide the name charset once (NameDecoder, name_decoder.h) from every
//      raw name when the headers can be read first, else observe() names as
//      they come; decoder.report(outcome) names an unusual charset.
//   4. ExtractSession session(outcome, options); session.openDestination(
//      line.destination). For each entry fill an Entry (entry.h) with the raw
//      name, the decoded name (and link target), kind, size, mtime, mode or DOS
//      attributes, then
//          if (session.beginEntry(e) == ExtractSession::Begin::WriteData) {
//              ... session.writeData(p, n) for each chunk (false: give up) ...
//              session.endEntry(ok ? 0 : ARC_ERROR_DAMAGED, "CRC error");
//          }
//      and skip the entry's data otherwise. Stop when session.stopped().
//      Verify each entry's checksum before endEntry(0); when the checksum
//      covers a whole stream (gzip), use ExtractOptions::deferCommit and call
//      commitPending() or discardPending() at its end.
//      Entries the reader itself must refuse go to the outcome: encrypted
//      ARC_ERROR_ENCRYPTED, unknown method ARC_ERROR_UNSUPPORTED, volume parts
//      ARC_ERROR_VOLUME (outcome.failed(code, name, why)).
//   5. session.finish(); return outcome.code().
// The session never writes outside the destination and applies every rule of
// extract_session.h; the reader never touches the disk itself. Readers on
// libarchive can use libarchive_bridge.h (target archiver_core_libarchive):
// extractEntries() is the whole loop of step 4.
// Result codes are the ARC_ERROR_* of archivers/include/archiver_api.h; the
// priority between them is Outcome::code() (outcome.h).
#pragma once

#include "archivers/core/archive_family.h"
#include "archivers/core/entry.h"
#include "archivers/core/extract_session.h"
#include "archivers/core/input_file.h"
#include "archivers/core/library_exports.h"
#include "archivers/core/name_decoder.h"
#include "archivers/core/outcome.h"
#include "archivers/core/switches.h"
#include "archivers/core/word_command.h"
#include "archivers/include/archiver_api.h"
#include "archivers/include/command_line.h"
