// What every form shares: its place in the store (FormPlace) and Font_Set
// (Font_Apply).
#include "dialogs/form_font.h"
#include "dialogs/form_place.h"
#include "engine/app_settings.h"
#include "engine/window_geometry.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pelimoor::testing {
namespace {

using FormPlaceTest = WindowTest;

// Checks how a form's place is kept on its screen, how it travels to and from the store, and how
// the chosen font reaches the controls. The first two tests pass plain rectangles to static
// functions and need no window, while the later ones use real widgets in the window fixture. There
// restore() runs before show(), and store() is called on the same FormPlace afterwards, since that
// object is what lets an unmoved form write back the very texts it read.
TEST(FormPlaceScreens, APlaceOffEveryScreenMovesOntoTheNearest) {
    const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)};
    struct Case {
        const char *what;
        QRect frame;
        QPoint expected;
    };
    // A place changes only as far as it must. x = 5000 becomes 1904, the second screen's right
    // edge at 2304 less the width of 400, and y = 3000 becomes 724, which is 1024 less 300. At x =
    // 1200 the form crosses the first screen's edge and is left alone; at x = -395 only 5 pixels
    // of it would show, so it moves to 0.
    const Case cases[] = {
        {"on the first screen", QRect(100, 100, 400, 300), QPoint(100, 100)},
        {"on the second screen", QRect(1500, 200, 400, 300), QPoint(1500, 200)},
        {"partly off to the right, still reachable", QRect(1200, 100, 400, 300), QPoint(1200, 100)},
        {"top edge above the screen", QRect(100, -13, 400, 300), QPoint(100, 0)},
        {"a monitor that is gone, far right", QRect(5000, 100, 400, 300), QPoint(1904, 100)},
        {"far left and far down", QRect(-3000, 3000, 400, 300), QPoint(0, 724)},
        {"below the second screen", QRect(1500, 900, 400, 300), QPoint(1500, 468)},
        {"only the left border on screen", QRect(-395, 100, 400, 300), QPoint(0, 100)},
        {"larger than the screen", QRect(-100, -100, 3000, 3000), QPoint(0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormPlace::keptOnScreen(c.frame, screens).topLeft(), c.expected) << c.what;
    // With no screen to measure against, the frame comes back as it was given.
    EXPECT_EQ(FormPlace::keptOnScreen(QRect(7, 7, 10, 10), {}), QRect(7, 7, 10, 10));
}

TEST(FormPlaceScreens, AFormLargerThanItsScreenIsMadeToFit) {
    const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 512, 384)};
    struct Case {
        const char *what;
        QRect frame;
        QRect expected;
    };
    // Size and position can both change. The 500 by 460 frame is cut to the screen's height of 384
    // and its top goes to 0, while x = 1290 stays because 1290 + 500 = 1790 is inside the edge at
    // 1792. The 400 by 380 frame fits, but 10 + 380 passes 384, so only its top moves, to 4.
    const Case cases[] = {
        {"fits", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"too tall for the small screen", QRect(1290, 10, 500, 460), QRect(1290, 0, 500, 384)},
        {"too wide and too tall", QRect(1400, 0, 900, 900), QRect(1280, 0, 512, 384)},
        {"too tall for the large one", QRect(0, 7, 800, 1100), QRect(0, 0, 800, 1024)},
        {"fits but runs off the bottom", QRect(1300, 10, 400, 380), QRect(1300, 4, 400, 380)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormPlace::fittedToScreen(c.frame, screens), c.expected) << c.what;
    EXPECT_EQ(FormPlace::fittedToScreen(QRect(7, 7, 10, 10), {}), QRect(7, 7, 10, 10));
}

TEST_F(FormPlaceTest, AnUnmovedFormWritesBackExactlyWhatItRead) {
    const FormPlaceKeys keys{GeometryKey::DefaultLeft, GeometryKey::DefaultTop, GeometryKey::DefaultWidth,
                             GeometryKey::DefaultHeight};
    // Values like these would not survive a trip through whole pixels. At 15 twips to the pixel,
    // 1007 is a little over 67 pixels, and 67 pixels give back 1005, so writing 1007 again means
    // keeping the text that was read.
    storeWrite(keys.left, QStringLiteral("1234.5"));
    storeWrite(keys.top, QStringLiteral("1007"));
    storeWrite(keys.width, QStringLiteral("5003"));
    storeWrite(keys.height, QStringLiteral("4999.25"));
    {
        QWidget form;
        FormPlace place(keys);
        place.restore(&form);
        form.show();
        const double tpp = twipsPerPixel(&form);
        // The stored size is that of the frame with its decorations, hence the comparison with
        // frameGeometry() and not with size().
        const QRect aimed(twipsToPixels(1234.5, tpp), twipsToPixels(1007, tpp), twipsToPixels(5003, tpp),
                          twipsToPixels(4999.25, tpp));
        // The frame is settled once the platform reports it, shortly after the show.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() == aimed; }, 3000));
        // Repeats the condition of the wait because a mismatch here prints both rectangles.
        EXPECT_EQ(form.frameGeometry(), aimed);
        place.store(&form);
        EXPECT_EQ(storeValue(keys.left), QStringLiteral("1234.5"));
        EXPECT_EQ(storeValue(keys.top), QStringLiteral("1007"));
        EXPECT_EQ(storeValue(keys.width), QStringLiteral("5003"));
        EXPECT_EQ(storeValue(keys.height), QStringLiteral("4999.25"));

        // Moved and resized: the frame's own values.
        form.move(form.frameGeometry().topLeft() + QPoint(10, 20));
        form.resize(form.size() + QSize(6, 4));
        QApplication::processEvents();
        place.store(&form);
        // Read back from the window, not computed from the move, since the platform has the last
        // word on where a frame ends up.
        const QRect frame = form.frameGeometry();
        EXPECT_EQ(storeValue(keys.left), QString::number(pixelsToTwips(frame.x(), tpp)));
        EXPECT_EQ(storeValue(keys.top), QString::number(pixelsToTwips(frame.y(), tpp)));
        EXPECT_EQ(storeValue(keys.width), QString::number(pixelsToTwips(frame.width(), tpp)));
        EXPECT_EQ(storeValue(keys.height), QString::number(pixelsToTwips(frame.height(), tpp)));
    }
}

TEST_F(FormPlaceTest, AFormWithoutSizeKeysKeepsItsSizeAndStoresOnlyItsPlace) {
    // Empty width and height keys mark a form that has no stored size, so restore() must leave the
    // fixed size alone.
    const FormPlaceKeys keys{GeometryKey::OptionLeft, GeometryKey::OptionTop, {}, {}};
    QWidget form;
    form.setFixedSize(300, 200);
    FormPlace place(keys);
    place.restore(&form);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(300, 200));
    // Nothing is stored for this form, so it opens at the default of 100 twips from the left and
    // the top.
    const int p = twipsToPixels(100, twipsPerPixel(&form));
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(p, p));
    place.store(&form);
    EXPECT_EQ(storeValue(keys.left), QStringLiteral("100"));
    EXPECT_EQ(storeValue(keys.top), QStringLiteral("100"));
    EXPECT_FALSE(storeHas(GeometryKey::DefaultWidth));
}

TEST_F(FormPlaceTest, FontApplyTakesTheFourFieldsInOrderAndKeepsTheRest) {
    AppSettings &s = appSettings();
    s.fontName = QStringLiteral("ＭＳ ゴシック");
    s.fontSize = 9;
    s.fontBold = true;
    s.fontItalic = true;
    QWidget form;
    auto *label = new QLabel(QStringLiteral("名前"), &form);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    auto *untouched = new QPushButton(QStringLiteral("x"), &form);
    // A child takes over its parent's font only for attributes it has not set itself. The explicit
    // 9.75 therefore has to survive when the parent form is changed to 9.
    QFont design(QStringLiteral("ＭＳ 明朝"));
    design.setPointSizeF(9.75);
    untouched->setFont(design);
    // A null entry in the list has to be passed over, and the label after it must still get its
    // font.
    Font_Apply({&form, nullptr, label});
    for (QWidget *target : {&form, static_cast<QWidget *>(label)}) {
        EXPECT_EQ(target->font().family(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(target->font().pointSize(), 9);
        EXPECT_TRUE(target->font().bold());
        EXPECT_TRUE(target->font().italic());
    }
    EXPECT_TRUE(label->font().underline()); // not one of the four fields
    EXPECT_EQ(untouched->font().pointSizeF(), 9.75);

    // A size that cannot be set is skipped; the other steps still run.
    s.fontSize = 0;
    // QFont ignores a point size of zero, so the label keeps the 9 from the first call while bold
    // is still cleared.
    s.fontBold = false;
    Font_Apply({label});
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_FALSE(label->font().bold());
}

} // namespace
} // namespace pelimoor::testing
