// FreeSpace_Make: the free-space suffix of a drive label, in 64-bit arithmetic.
#include "engine/names/file_names.h"
#include "engine/path_rules.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/statvfs.h>
#endif

namespace pelimoor {

namespace {

// The pattern "###,###": decimal digits, the locale's group separator between
// groups of three, no leading zeros.
QString groupedThousands(uint64_t value, const QLocale &locale) {
    const QString digits = QString::number(value);
    const QString separator = locale.groupSeparator();
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// S x Y x C, held at the largest 64-bit value should the product exceed it.
uint64_t saturatedProduct(uint64_t a, uint64_t b) {
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

uint64_t freeBytes(const FreeSpaceFigures &f) {
    return saturatedProduct(saturatedProduct(f.sectorsPerCluster, f.bytesPerSector), f.freeClusters);
}

#ifdef Q_OS_WIN
std::optional<FreeSpaceFigures> queryFreeSpace(const QString &root) {
    DWORD sectors = 0, bytes = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceW(reinterpret_cast<const wchar_t *>(root.utf16()), &sectors, &bytes, &freeClusters,
                           &totalClusters))
        return std::nullopt;
    return FreeSpaceFigures{sectors, bytes, freeClusters};
}
#else
// statvfs reports blocks of f_frsize bytes; the blocks free to an ordinary
// user (f_bavail) stand for the clusters, one "sector" of f_frsize bytes each.
std::optional<FreeSpaceFigures> queryFreeSpace(const QString &root) {
    struct statvfs info {};
    if (statvfs(Path_Encode(root).constData(), &info) != 0)
        return std::nullopt;
    const uint64_t blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
    return FreeSpaceFigures{1, blockSize, static_cast<uint64_t>(info.f_bavail)};
}
#endif

} // namespace

FreeSpaceQuery platformFreeSpaceQuery() {
    return queryFreeSpace;
}

QString FreeSpace_Root(const QString &drive, const PathSyntax &syntax) {
    if (syntax.kind == PathSyntax::Kind::Windows)
        return drive.left(2) + u'\\';
    // Strip a trailing " [label]", matching the brackets from the end so that
    // a label holding brackets of its own stays whole.
    if (drive.endsWith(u']')) {
        int depth = 0;
        for (qsizetype i = drive.size() - 1; i >= 0; --i) {
            if (drive[i] == u']')
                ++depth;
            else if (drive[i] == u'[' && --depth == 0) {
                if (i >= 1 && drive[i - 1] == u' ')
                    return drive.left(i - 1);
                break;
            }
        }
    }
    return drive;
}

QString FreeSpace_Make(const QString &drive, const PathSyntax &syntax, const FreeSpaceQuery &query,
                       const QLocale &locale) {
    const QString root = FreeSpace_Root(drive, syntax);
    if (syntax.kind == PathSyntax::Kind::Posix && syntax.rootLength(root) == 0)
        return {};
    const std::optional<FreeSpaceFigures> figures = query ? query(root) : std::nullopt;
    if (!figures || figures->sectorsPerCluster == 0 || figures->bytesPerSector == 0 ||
        figures->freeClusters == 0)
        return {};
    const uint64_t tenths = freeBytes(*figures) / 100000; // tenths of a megabyte of 10^6 bytes
    const uint64_t megabytes = tenths / 10;
    const uint64_t digit = tenths - 10 * megabytes;
    const QString tenth = digit ? u'.' + QString::number(digit) : QString();
    const QString whole = megabytes ? groupedThousands(megabytes, locale) : QStringLiteral("0");
    return u" ("_qs + whole + tenth + u"M Free)"_qs;
}

} // namespace pelimoor
