/*
 * Turns an English report into Japanese, line by line, when the locale's language is Japanese, and
 * hands it back unchanged otherwise. Each line is first tried against the whole-line patterns for
 * summaries and notes, then against the "placed" form, and what is left goes to the detail rule,
 * which swaps a leading keyword and looks for a known reason after it. Reasons, both in the
 * failure summary and in details, go through one phrase table that is sorted on first use and only
 * read afterwards. A line that no rule recognises comes out as it went in.
 */
#include "engine/report_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace pelimoor {

namespace {

// Both texts are decoded as UTF-8 when the table is built, so this source has to stay in UTF-8.
struct Phrase {
    const char *english;
    const char *japanese;
};

// The reasons of the reports. A phrase ending in ": " or " " leads a text
// that follows it (a system error, a name, a number) and is matched as the
// start of a reason; the others are matched as a whole reason or its start.
const Phrase kPhrases[] = {
    // The result codes' names.
    {"no room on the disk", "ディスクに空きがありません"},
    {"the destination cannot be written", "解凍先に書き込めません"},
    {"bad command line", "コマンドラインが正しくありません"},
    {"the archive cannot be opened", "圧縮ファイルを開けません"},
    {"not an archive of this kind", "この形式の圧縮ファイルではありません"},
    {"damaged data", "データが壊れています"},
    {"unsupported method", "対応していない圧縮方式です"},
    {"encrypted entry", "暗号化されています"},
    {"volume part or missing volume", "分割書庫の一部か、続きの書庫がありません"},
    {"a different file exists and was kept", "別の内容のファイルがあるため残しました"},
    {"internal failure", "内部エラー"},
    {"stopped at the caller's request", "中断しました"},
    {"already running", "実行中です"},
    // Entries.
    {"a different file of that name exists and was kept", "同じ名前の別のファイルがあるため残しました"},
    {"another entry of the archive was written to this path and was kept",
     "書庫内の別の項目を先にこの名前で解凍したため、そちらを残しました"},
    {"a file of that name from another folder was extracted before and was kept",
     "別のフォルダの同じ名前のファイルを先に解凍したため残しました"},
    {"a file of that name is in the way of its folder", "同じ名前のファイルがあるためフォルダを作れません"},
    {"a file of that name is in the way", "同じ名前のファイルがあります"},
    {"a folder of that name is in the way", "同じ名前のフォルダがあります"},
    {"a hard link must name an entry extracted before it", "ハードリンクの参照先がその前にありません"},
    {"a hard link to itself", "自分自身へのハードリンクです"},
    {"a part of a split ZIP archive", "分割された ZIP 書庫の一部です"},
    {"a symbolic link in the destination is in the way of its folder",
     "解凍先のシンボリックリンクがあるためフォルダを作れません"},
    {"a symbolic link in the destination is in the way", "解凍先にシンボリックリンクがあります"},
    {"a symbolic link of the archive is in the way", "書庫内のシンボリックリンクが妨げています"},
    {"already there with the same content", "同じ内容のファイルが既にあります"},
    {"devices, FIFOs and sockets are not made", "デバイス・FIFO・ソケットは作りません"},
    {"encrypted entry (no passphrase is asked)", "暗号化されています (パスワードは尋ねません)"},
    {"encrypted with ARJ's GOST scheme; not supported", "ARJ の GOST 方式の暗号には対応していません"},
    {"it would be written through a symbolic link of the archive",
     "書庫内のシンボリックリンクを通して書き込むことになります"},
    {"its target is not the file extracted before it", "リンク先がその前に解凍したファイルではありません"},
    {"its target is not there", "リンク先がありません"},
    {"its target was not extracted", "リンク先が解凍されていません"},
    {"out of reach behind damaged data of another folder",
     "別のフォルダの壊れたデータの後ろにあり読めません"},
    {"the symbolic link points outside the destination", "シンボリックリンクが解凍先の外を指しています"},
    {"the entry has no usable name", "使える名前がありません"},
    {"the name holds a NUL byte", "名前に NUL 文字があります"},
    {"the name is longer than the system allows", "名前がシステムの上限より長すぎます"},
    {"unsupported compression (Quantum or unknown)", "対応していない圧縮方式です (Quantum または不明)"},
    {"continued in another cabinet of the set", "続きが別のキャビネットにあります"},
    {"cannot create the file: ", "ファイルを作れません: "},
    {"cannot give the file its name: ", "ファイルに名前を付けられません: "},
    {"cannot make its folder: ", "フォルダを作れません: "},
    {"cannot make the folder: ", "フォルダを作れません: "},
    {"cannot make the hard link: ", "ハードリンクを作れません: "},
    {"cannot make the symbolic link: ", "シンボリックリンクを作れません: "},
    {"cannot open the destination: ", "解凍先を開けません: "},
    {"cannot read the archive: ", "圧縮ファイルを読めません: "},
    {"cannot read the next entry: ", "次の項目を読めません: "},
    {"cannot write: ", "書き込めません: "},
    {"unsupported method ", "対応していない圧縮方式 "},
    // The archive as a whole.
    {"damaged archive", "圧縮ファイルが壊れています"},
    {"damaged header after ", "壊れたヘッダ (位置) "},
    {"damaged header before ", "壊れたヘッダ (位置) "},
    {"no entry can be read", "読める項目がありません"},
    {"no ish header found", "ish のヘッダが見つかりません"},
    {"not a ZIP archive", "ZIP 書庫ではありません"},
    {"not a cabinet", "キャビネットではありません"},
    {"not an LZH archive", "LZH 書庫ではありません"},
    {"read error", "読み込みエラー"},
    {"the Zip64 extra field is missing or too short", "Zip64 拡張フィールドがないか短すぎます"},
    {"the archive could not be read to its end", "圧縮ファイルを最後まで読めませんでした"},
    {"the archive ends inside a header", "ヘッダの途中で圧縮ファイルが終わっています"},
    {"the archive ends inside the local header", "ローカルヘッダの途中で圧縮ファイルが終わっています"},
    {"the archive is damaged: ", "圧縮ファイルが壊れています: "},
    {"the archive is truncated", "圧縮ファイルが途中で切れています"},
    {"the cabinet ends inside its file records", "ファイル情報の途中でキャビネットが終わっています"},
    {"the compressed data cannot be read", "圧縮データを読めません"},
    {"the local header cannot be read", "ローカルヘッダを読めません"},
    {"invalid block type", "不正なブロック種別"},
    {"does not match the archive", "圧縮ファイルと一致しません"},
    // Before any library is called.
    {"the archive name is empty", "圧縮ファイル名が空です"},
    {"the destination is empty", "解凍先が空です"},
    {"the destination leads through a symbolic link that belongs to another user",
     "解凍先の途中に他のユーザーのシンボリックリンクがあります"},
    {"bad command line: ", "コマンドラインが正しくありません: "},
};

// The table longest phrase first, so that a phrase wins over its own start.
const QList<std::pair<QString, QString>> &phrases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Initialisation of a local static is thread-safe in C++, and nothing changes the table
    // later.
    static const QList<std::pair<QString, QString>> table = [] {
        QList<std::pair<QString, QString>> t;
        for (const Phrase &p : kPhrases)
            t.append({QString::fromUtf8(p.english), QString::fromUtf8(p.japanese)});
        // translateReason takes the first phrase that fits, so order decides. "encrypted entry (no
        // passphrase is asked)" has to come before "encrypted entry", or the bracketed part would
        // be left in English.
        std::stable_sort(t.begin(), t.end(),
                         [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        return t;
    }();
    return table;
}

// The reason at the start of `text` in Japanese, the phrases one after the
// other; false when no phrase starts it.
bool translateReason(const QString &text, QString &out) {
    // Phrases are peeled off the front until none fits. "cannot write: no room on the disk" first
    // loses "cannot write: ", then the rest matches as a phrase of its own, giving "書き込めません:
    // ディスクに空きがありません". `out` is appended to, and stays untouched when the result is false.
    QString rest = text;
    bool any = false;
    for (;;) {
        bool matched = false;
        for (const auto &[english, japanese] : phrases()) {
            if (rest.startsWith(english)) {
                out += japanese;
                // The loop ends because each match shortens `rest`. An empty phrase in the table
                // would match without shortening it and never finish.
                rest = rest.mid(english.size());
                matched = any = true;
                break;
            }
        }
        if (!matched || rest.isEmpty())
            break;
    }
    // What follows the last known phrase is kept as written, such as a system error or a number:
    // "unsupported method 99" becomes "対応していない圧縮方式 99".
    if (any)
        out += rest;
    return any;
}

// "error NAME: REASON", "skipped NAME: REASON", "error: REASON": the keyword
// and the reason in Japanese; the name as it is, even when it holds ": ".
QString translateDetail(const QString &line) {
    QString keyword, japanese;
    if (line.startsWith(QLatin1String("error"))) {
        keyword = QStringLiteral("error");
        japanese = QStringLiteral("エラー");
    } else if (line.startsWith(QLatin1String("skipped"))) {
        keyword = QStringLiteral("skipped");
        japanese = QStringLiteral("スキップ");
    } else {
        // Without a keyword the whole line is tried as a reason, and an unknown one is returned
        // unchanged.
        QString out;
        return translateReason(line, out) ? out : line;
    }
    // `rest` keeps what directly follows the keyword: " NAME: REASON" with its leading space, or
    // ": REASON" when there is no name. In the second case the colon is at 0 and the name part is
    // empty, so "error: read error" gives "エラー: 読み込みエラー".
    const QString rest = line.mid(keyword.size());
    // The name may hold ": " itself, so the split is at the first colon whose following text
    // starts with a known phrase. In "skipped a: b.txt: read error" the first try, "b.txt: read
    // error", fits nothing; the second, "read error", does, and " a: b.txt" is kept as the name.
    // Going from the left also keeps a reason such as "cannot write: ..." in one piece.
    for (qsizetype colon = rest.indexOf(QLatin1String(": ")); colon >= 0;
         colon = rest.indexOf(QLatin1String(": "), colon + 1)) {
        QString reason;
        if (translateReason(rest.mid(colon + 2), reason))
            return japanese + rest.left(colon) + QStringLiteral(": ") + reason;
    }
    // No known reason anywhere: only the keyword is translated.
    return japanese + rest;
}

QString translateLine(const QString &line) {
    // The reason group is greedy, so a reason may hold brackets of its own. In "failed (5,
    // unsupported compression (Quantum or unknown)): 0 extracted, 1 skipped" it runs up to the
    // last "): " that the counts follow. The patterns are compiled once and anchored at both ends,
    // so a line with extra text falls through to the later rules.
    static const QRegularExpression failed(QStringLiteral(
        "^failed \\((\\d+), (.*)\\): (\\d+) extracted, (\\d+) skipped(?:, (\\d+) already there)?$"));
    static const QRegularExpression done(
        QStringLiteral("^done: (\\d+) extracted, (\\d+) skipped(?:, (\\d+) already there)?$"));
    static const QRegularExpression names(QStringLiteral("^names read as (.*)$"));
    static const QRegularExpression kept(QStringLiteral(
        "^kept: (\\d+) (?:entry is|entries are) not on disk, so the archive was not removed$"));
    // The count of files already there, when the summary has one.
    auto there = [](const QRegularExpressionMatch &m, int group) {
        // A group that took no part in the match is captured as empty, which drops the suffix. A
        // written "0 already there" captures "0" and is still shown.
        return m.captured(group).isEmpty() ? QString()
                                           : QStringLiteral("、既にあり %1 件").arg(m.captured(group));
    };
    if (const QRegularExpressionMatch m = failed.match(line); m.hasMatch()) {
        // A reason missing from the table stays in English inside the Japanese summary.
        QString reason;
        if (!translateReason(m.captured(2), reason))
            reason = m.captured(2);
        // All values go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%1" inside the reason would be taken for a marker.
        return QStringLiteral("失敗 (%1, %2): 解凍 %3 件、スキップ %4 件")
                   .arg(m.captured(1), reason, m.captured(3), m.captured(4)) +
               there(m, 5);
    }
    if (const QRegularExpressionMatch m = done.match(line); m.hasMatch())
        return QStringLiteral("完了: 解凍 %1 件、スキップ %2 件").arg(m.captured(1), m.captured(2)) +
               there(m, 3);
    if (const QRegularExpressionMatch m = names.match(line); m.hasMatch())
        return QStringLiteral("名前の文字コード: %1").arg(m.captured(1));
    if (const QRegularExpressionMatch m = kept.match(line); m.hasMatch())
        return QStringLiteral("残しました: %1 件が解凍先に無いため、圧縮ファイルを消していません")
            .arg(m.captured(1));
    // "placed NAME as PATH": the names as they are (the last " as " parts them).
    if (line.startsWith(QLatin1String("placed "))) {
        const qsizetype as = line.lastIndexOf(QLatin1String(" as "));
        // "placed " is 7 characters long, so the name starts at 7 and " as " has to lie beyond
        // that for the name not to be empty. In "placed ../a as a" it is found at 11: mid(7, 4) is
        // "../a" and mid(15) is "a". Otherwise the line goes on to translateDetail.
        if (as > 7)
            return QStringLiteral("置き場所 %1 → %2 (「..」を除いて解凍先の中へ)")
                .arg(line.mid(7, as - 7), line.mid(as + 4));
    }
    return translateDetail(line);
}

} // namespace

QString Report_Text(const QString &report, const QLocale &locale) {
    // Only the language is compared, so the locale's territory plays no part.
    if (locale.language() != QLocale::Japanese)
        return report;
    // Empty parts are kept by the split, and an empty line translates to itself, so joining
    // restores the same number of lines and a final line break.
    QStringList lines = report.split(u'\n');
    for (QString &line : lines)
        line = translateLine(line);
    return lines.join(u'\n');
}

} // namespace pelimoor
