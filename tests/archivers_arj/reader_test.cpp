// The ARJ reader on the real fixtures, without any writing to disk: every
// entry's decoded bytes against the expected SHA-256, and the damaged ones.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "archivers/arj/archive_reader.h"
#include "archivers/arj/entry_policy.h"
#include "fixture_table.h"

namespace {

// Decodes ARJ fixtures in memory and checks what the reader reports about them. walk opens a
// fixture, takes the main header, then steps through the entries with next, classifies them and
// decodes those classified as ExtractFile. The tests compare the resulting Walk with the wanted
// statuses, actions, sizes and hashes, except the last one, which calls checkArchive on an opened
// source. The reader must be opened with Ok before its main header or entries are read.
struct Decoded {
    arj::LocalHeader header;
    arj::EntryAction action;
    arj::DecodeStatus status = arj::DecodeStatus::Ok;
    QByteArray data;
};

struct Walk {
    arj::ReadStatus opened;
    arj::ReadStatus ended;
    uint64_t mainOffset = 0;
    std::vector<Decoded> entries;
};

Walk walk(const QString &fixture) {
    Walk result;
    arj::FileSource source;
    if (!source.open((arjDataDir() + "/" + fixture).toStdString())) {
        result.opened = arj::ReadStatus::NotArchive;
        return result;
    }
    arj::ArchiveReader reader(source);
    result.opened = reader.open();
    // If the reader refuses the archive, both statuses are the same; otherwise the loop below
    // replaces this Ok with the status that stopped it.
    result.ended = result.opened;
    if (result.opened != arj::ReadStatus::Ok)
        return result;
    result.mainOffset = reader.mainHeader().offset;
    for (;;) {
        Decoded d;
        const arj::ReadStatus status = reader.next(d.header);
        // A normal End and a damaged archive leave the loop the same way, so ended is what tells
        // them apart. The entry being read is dropped.
        if (status != arj::ReadStatus::Ok) {
            result.ended = status;
            break;
        }
        d.action = arj::classifyEntry(reader.mainHeader(), d.header);
        // Entries with another action are not decoded and keep the default status Ok, so Ok alone
        // does not mean that data was produced.
        if (d.action == arj::EntryAction::ExtractFile) {
            d.status = reader.extract(d.header, [&](const uint8_t *p, size_t n) {
                d.data.append(reinterpret_cast<const char *>(p), static_cast<qsizetype>(n));
                return true;
            });
        }
        result.entries.push_back(std::move(d));
    }
    return result;
}

// toHex gives lowercase digits and the comparison is case-sensitive, so the expected hashes must
// be lowercase too.
QString sha256(const QByteArray &data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Raw names of this reader are bytes; the fixtures list decoded paths, so
// compare by size and hash, which identify every expected file.
TEST(ArjReader, EveryGoodFileDecodesToItsExpectedBytes) {
    const auto expected = loadExpectedEntries();
    // With an empty table the loop would check nothing and the test would pass.
    ASSERT_FALSE(expected.isEmpty());
    for (const ExpectedEntry &e : expected) {
        if (e.kind != "file" || e.outcome != "ok")
            continue;
        SCOPED_TRACE((e.fixture + " " + e.path).toStdString());
        const Walk w = walk(e.fixture);
        ASSERT_EQ(w.opened, arj::ReadStatus::Ok);
        EXPECT_EQ(w.ended, arj::ReadStatus::End);
        bool found = false;
        for (const Decoded &d : w.entries) {
            if (d.action == arj::EntryAction::ExtractFile && d.status == arj::DecodeStatus::Ok &&
                d.data.size() == e.size && sha256(d.data) == e.sha256)
                found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST(ArjReader, RefusalsAndDamageAreReportedPerEntry) {
    struct Case {
        const char *fixture;
        arj::EntryAction action;
        arj::DecodeStatus status;
        arj::ReadStatus end;
    };
    // The garbled and volume rows expect Ok because walk does not decode such entries. The
    // crc_flip.arj row expects End as well as CrcMismatch: a bad checksum belongs to its entry and
    // does not stop the walk.
    const Case cases[] = {
        {"garbled.arj", arj::EntryAction::ExtractGarbled, arj::DecodeStatus::Ok, arj::ReadStatus::End},
        {"multivol.arj", arj::EntryAction::RefuseVolume, arj::DecodeStatus::Ok, arj::ReadStatus::End},
        {"multivol.a01", arj::EntryAction::RefuseVolume, arj::DecodeStatus::Ok, arj::ReadStatus::End},
        {"crc_flip.arj", arj::EntryAction::ExtractFile, arj::DecodeStatus::CrcMismatch, arj::ReadStatus::End},
        {"tree_unix.arj", arj::EntryAction::Special, arj::DecodeStatus::Ok, arj::ReadStatus::End},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Walk w = walk(c.fixture);
        ASSERT_EQ(w.opened, arj::ReadStatus::Ok);
        EXPECT_EQ(w.ended, c.end);
        bool found = false;
        for (const Decoded &d : w.entries)
            if (d.action == c.action && d.status == c.status)
                found = true;
        EXPECT_TRUE(found);
    }
}

TEST(ArjReader, TruncatedDataEndsTheWalk) {
    const Walk w = walk("truncated.arj");
    ASSERT_EQ(w.opened, arj::ReadStatus::Ok);
    EXPECT_EQ(w.ended, arj::ReadStatus::Truncated);
    // next fails before the entry is stored, so the file with cut data does not appear at all.
    EXPECT_TRUE(w.entries.empty());
}

TEST(ArjReader, FindsTheMainHeaderBehindAStubWithDecoys) {
    const Walk w = walk("sfx.exe");
    ASSERT_EQ(w.opened, arj::ReadStatus::Ok);
    // Stopping at anything earlier in the stub would give a smaller offset.
    EXPECT_EQ(w.mainOffset, 6139u);
    EXPECT_EQ(w.entries.size(), 2u);
}

TEST(ArjReader, SymlinkEntryCarriesItsTarget) {
    const Walk w = walk("tree_unix.arj");
    bool found = false;
    for (const Decoded &d : w.entries) {
        if (d.header.fileType == arj::kTypeUnixSpecial) {
            ASSERT_TRUE(d.header.specialKind.has_value());
            EXPECT_EQ(*d.header.specialKind, 2);
            EXPECT_EQ(d.header.specialData, "readme.txt");
            found = true;
        }
    }
    // Without this, a walk that yields no special entry would pass unnoticed.
    EXPECT_TRUE(found);
}

TEST(ArjReader, CheckAcceptsArchivesBehindAnyStub) {
    struct Case {
        const char *file;
        bool accepted;
    };
    // multivol.a01 is accepted here although its walk yields a RefuseVolume entry: the check tells
    // whether a file is an archive, not whether its entries can be extracted.
    const Case cases[] = {{"m1.arj", true},       {"sfx.exe", true},       {"elf_sfx.exe", true},
                          {"multivol.a01", true}, {"MANIFEST.tsv", false}, {"README.md", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        arj::FileSource source;
        // A file that cannot be opened must fail here, or it could pass for a rejected one.
        ASSERT_TRUE(source.open((arjDataDir() + "/" + c.file).toStdString()));
        EXPECT_EQ(arj::checkArchive(source), c.accepted);
    }
}

} // namespace
