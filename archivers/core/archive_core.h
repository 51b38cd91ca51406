// The shared archiver core: everything the six libraries have in common.
//
// Guide for reader authors
// ------------------------
// A library is a thin front-end: it describes its family once, an
// ArchiveFamily (archive_family.h), and exports its six C functions from it
// with ARCHCORE_EXPORT_LIBRARY (library_exports.h). The core runs every call:
// it parses the command line, opens the input, answers what is the same for
// every family (ARC_ERROR_BAD_COMMAND, ARC_ERROR_CANNOT_OPEN, a zero-byte
// file and an input the bid refuses: ARC_ERROR_NOT_ARCHIVE), makes the
// session, opens it on the destination, finishes it and returns the code.
// The family supplies:
//   1. options(switches, why): the option tokens as CallOptions. Parse them
//      with parseSwitches() (switches.h) and the family's SwitchGrammar; a
//      family with an "x"/"e" command word and "-+"/"-o" takes its
//      ExtractOptions from parseWordCommand() (word_command.h). Nothing (with
//      why) is a bad command line. CallOptions::singleFile: the destination
//      names the one output file (the core checks that it names a file).
//   2. bid(input, options): a look at the headers of the opened, non-empty
//      input. Bid::Yes is of the family (the check export accepts it),
//      Bid::No is not (the call fails with ARC_ERROR_NOT_ARCHIVE and nothing
//      is made), Bid::Maybe leaves it to the reader (found but damaged, or
//      not to be told without reading it all); the check refuses it.
//   3. reader(input, options): a FamilyReader for this call, holding what
//      the call's reading needs, with
//      - readHeaders(options, outcome): what must be known before anything
//        is written. Decide the name charset once (NameDecoder,
//        name_decoder.h) from every raw name when the headers can be read
//        first, and call decoder.report(outcome); announce the entries'
//        bytes with expectTotal() (progress.h) when known. Set
//        ExtractOptions::deferCommit when a checksum covers a whole stream
//        (gzip), namesOnce when every path comes once. Return false to
//        refuse the archive after all (outcome.failed(ARC_ERROR_NOT_ARCHIVE,
//        ...), damaged headers, a volume part): the destination is not made.
//      - readEntries(call): the session is open on call.destination. For
//        each entry fill an Entry (entry.h) with the raw name, the decoded
//        name (and link target), kind, size, mtime, mode or DOS attributes,
//        then
//          if (call.session.beginEntry(e) == ExtractSession::Begin::WriteData) {
//              ... session.writeData(p, n) for each chunk (false: give up) ...
//              session.endEntry(ok ? 0 : ARC_ERROR_DAMAGED, "CRC error");
//          }
//        and skip the entry's data otherwise. Stop when session.stopped().
//        Verify each entry's checksum before endEntry(0); with deferCommit,
//        call commitPending() or discardPending() at the stream's end. Names
//        not decided in readHeaders are observe()d as they come.
//        Entries the reader itself must refuse go to call.outcome: encrypted
//        ARC_ERROR_ENCRYPTED, unknown method ARC_ERROR_UNSUPPORTED, volume
//        parts ARC_ERROR_VOLUME (outcome.failed(code, name, why)); so does
//        damage between entries. Do not call session.finish(): the core does.
//        Entries decoded independently of each other may go to several
//        workers: the parallel runner (parallel_runner.h) plans them
//        (planParallel) and runs them (runParallel with call.session,
//        call.options and call.outcome), each worker with a session of its
//        own on the folder call.session opened, the results merged in
//        archive order.
// The session never writes outside the destination and applies every rule of
// extract_session.h; the reader never touches the disk itself. Readers on
// libarchive can use libarchive_bridge.h (target archiver_core_libarchive):
// extractEntries() is the whole loop of readEntries, OrderedEntryReader
// serves readers that walk the headers themselves.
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
