// The stored Windows faces resolve to their stand-ins, and the voiced marks of
// the lists' font stay visible at every size the font choice offers.
#include "controls/font_fallback.h"
#include "tests/support/window_fixture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace pelimoor::testing {
namespace {

QImage render(const QFont &font, const QString &text) {
    const QFontMetrics metrics(font);
    // A margin of 4 pixels on each side keeps strokes that reach past the font's metrics inside
    // the image. The baseline below is shifted by the same 4.
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, 4 + metrics.ascent(), text);
    return image;
}

int darkPixels(const QImage &image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// Pixels dark in one image and near white in the other: a faint grey
// difference does not count.
int clearlyDifferingDarkPixels(const QImage &a, const QImage &b) {
    int differing = 0;
    // The images can differ in size, so only the area both have is compared.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const int ga = qGray(a.pixel(x, y));
            const int gb = qGray(b.pixel(x, y));
            // One grey must be below 128 and the other at least 192. A pair of 120 and 200 counts;
            // 120 and 150 does not, as smoothing alone could cause it.
            differing += std::min(ga, gb) < 128 && std::max(ga, gb) >= 192;
        }
    return differing;
}

TEST(FontFallback, TheWindowsFacesResolveToTheirStandIns) {
    const std::pair<const char *, const char *> faces[] = {
        {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},     {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS PMincho", "IPAPMincho"},      {"ＭＳ ゴシック", "IPAGothic"}, {"MS Gothic", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},   {"MS UI Gothic", "IPAPGothic"},
    };
    for (auto [face, standIn] : faces) {
        const QFont font = formFont(QString::fromUtf8(face), 10, false, false);
        EXPECT_EQ(font.family(), QString::fromUtf8(face)) << "the stored name stays";
        // family() on the QFont returns the requested name; QFontInfo reports the font really used
        // for drawing.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(standIn)) << face;
    }
}

// The parameter is the font size in points.
class Legibility : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(Legibility, VoicedMarksStayVisibleInTheLists) {
    // The size is stored before the window starts, so that the lists are built with it.
    storeWrite(QStringLiteral("Font_Size"), QString::number(GetParam()));
    frmMain &window = startWindow();
    const QFont font = window.lstExec->font();
    EXPECT_EQ(font.family(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(QFontInfo(font).pointSize(), GetParam());
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAMincho"));

    // The two texts are the same but for the voiced mark on the first character, so the pixels
    // that differ come from that mark.
    const QImage voiced = render(font, QStringLiteral("です"));
    const QImage plain = render(font, QStringLiteral("てす"));
    // Two blank images would also show no difference; this guard tells a missing glyph from a lost
    // mark.
    ASSERT_GT(darkPixels(plain), 20) << "the text itself is drawn";
    EXPECT_GE(clearlyDifferingDarkPixels(voiced, plain), 3) << GetParam() << " pt";
    EXPECT_EQ(window.ltbKaitouIn->font(), font);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Legibility, ::testing::Values(8, 9, 10));

} // namespace
} // namespace pelimoor::testing
