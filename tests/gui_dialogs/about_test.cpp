// The About box through the main window's About menu: its labels, the version
// label of the program, the library lines, Enter and Esc, its place.
#include "dialogs/frmAbout.h"
#include "engine/app_settings.h"
#include "tests/gui_dialogs/dialog_driver.h"
#include "tests/support/window_fixture.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>

namespace pelimoor::testing {
namespace {

// Opens the About box from the main window's menu and checks what it shows, how it closes and
// where it stands. A test sets up what the box depends on (scripted libraries, program version,
// stored place), starts the main window, and hands open() a function that makes its checks while
// the box is up and ends by hiding or closing it. The OK button only hides the box, which stays
// loaded with its old texts, while the close box unloads it and stores its place, so the next
// opening builds it anew. Several tests rest on that difference.
class AboutTest : public WindowTest {
  protected:
    // The checks sit inside the function passed in, so callers assert the result: a box that was
    // not shown would otherwise check nothing and still pass.
    bool open(const std::function<void(frmAbout &)> &inside) {
        return whileShown<frmAbout>(window_->mnuAbout, inside);
    }
    // The scripted libraries: the families named are present with the version given.
    void librariesFound(std::initializer_list<std::pair<ArchiverFamily, uint16_t>> found) {
        // All families are marked absent first, so nothing found for an earlier case carries over
        // into the next one. The version of an absent family is left as it was.
        ScriptedArchivers &libs = scriptedLibraries();
        for (ArchiverFamily family : kAllFamilies)
            libs.library(family).present = false;
        for (auto [family, version] : found) {
            libs.library(family).present = true;
            libs.library(family).version = version;
        }
    }
    // Returns the text of every slot, the empty ones too, so a comparison pins down the order of
    // the lines and the blank slots after them.
    static QStringList lines(frmAbout &d) {
        QStringList texts;
        for (QLabel *line : d.lblVer)
            texts.append(line->text());
        return texts;
    }
};

// A version is a count of hundredths: 115 gives 1.15 and 5 gives 0.05. The negative cases are the
// delicate ones: -5 / 100 is 0 in C++, which loses the sign, and -32768 has no positive
// counterpart in 16 bits.
TEST(VerMake, HundredthsWithTwoDecimals) {
    const std::pair<int16_t, const char *> cases[] = {
        {98, "0.98"},  {115, "1.15"},     {5, "0.05"},   {1000, "10.00"},     {0, "0.00"},
        {100, "1.00"}, {32767, "327.67"}, {-5, "-0.05"}, {-32768, "-327.68"}, {199, "1.99"},
    };
    for (auto [version, text] : cases)
        EXPECT_EQ(VerMake(version), QString::fromLatin1(text)) << version;
}

TEST_F(AboutTest, LabelsColoursAndTheVersionLabelOfTheProgram) {
    const QString saved = QCoreApplication::applicationVersion();
    // The version label belongs to the whole process, so it is put back even when an ASSERT leaves
    // the test early.
    const auto restore = qScopeGuard([&] { QCoreApplication::setApplicationVersion(saved); });
    // Two labels, because a version text fixed in the box would pass with one of them.
    for (const char *label : {"1.15", "1.14"}) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(label));
        frmMain &w = startWindow();
        ASSERT_TRUE(open([label](frmAbout &d) {
            // Places are given in twips and turned into pixels at the box's own scale, so the
            // checks hold at other screen resolutions too.
            const double tpp = twipsPerPixel(&d);
            const auto at = [tpp](QWidget *widget, double left, double top, double width, double height) {
                EXPECT_EQ(widget->geometry(), twipsToPixels(TwipsRect{left, top, width, height}, tpp));
            };
            EXPECT_EQ(d.windowTitle(), QStringLiteral("About"));
            // Two lines taller than the six libraries would make it, for UN7ZIP32 and UNRAR32.
            EXPECT_EQ(d.size(), QSize(twipsToPixels(3375, tpp), twipsToPixels(3390 + 480, tpp)));
            // Equal minimum and maximum sizes mean that the user cannot resize the box.
            EXPECT_EQ(d.minimumSize(), d.maximumSize());
            EXPECT_EQ(d.lblAboutVersion->text(), QStringLiteral("Ver.") + QString::fromLatin1(label));
            EXPECT_EQ(d.lblAboutProgName->text(), QStringLiteral("Pelimoor for Win32"));
            EXPECT_EQ(d.lblAboutTitle->text(), QStringLiteral("圧縮ファイル連続解凍ﾌﾟﾛｸﾞﾗﾑ"));
            EXPECT_FALSE(d.lblAboutName->text().isEmpty());
            EXPECT_EQ(d.btnOK->text(), QStringLiteral("ＯＫ"));
            struct Colour {
                QLabel *label;
                QColor colour;
            };
            // The version lines are sampled at the first slot, the last of the original six and
            // the last of all eight.
            for (auto [l, colour] :
                 {Colour{d.lblAboutProgName, QColor(0, 0, 255)},
                  Colour{d.lblAboutVersion, QColor(255, 0, 255)},
                  Colour{d.lblAboutTitle, QColor(128, 64, 64)}, Colour{d.lblAboutName, QColor(255, 255, 0)},
                  Colour{d.lblVer[0], QColor(64, 64, 0)}, Colour{d.lblVer[5], QColor(64, 64, 0)},
                  Colour{d.lblVer[7], QColor(64, 64, 0)}}) {
                EXPECT_EQ(l->palette().color(QPalette::WindowText), colour) << l->text().toStdString();
                EXPECT_TRUE(l->alignment() & Qt::AlignHCenter);
                EXPECT_EQ(l->textFormat(), Qt::PlainText); // "&" shows as it is
                EXPECT_FALSE(l->autoFillBackground());
            }
            at(d.pnlAbout, 0, 0, 3375, 3375 + 480);
            at(d.lblAboutProgName, 120, 120, 3255, 255);
            at(d.lblAboutVersion, 120, 360, 3135, 255);
            at(d.lblAboutTitle, 120, 600, 3135, 255);
            at(d.imgAbout, 240, 840, 480, 480);
            at(d.lblAboutName, 960, 840, 2295, 255);
            // The lines step by 240 twips. The eighth starts at 1320 + 240 * 7 = 3000 and ends at
            // 3255, above the button at 2880 + 480 = 3360; another line would need the box, the
            // panel and the button moved by 240 more.
            for (int i = 0; i < 8; ++i)
                at(d.lblVer[i], 120, 1320 + 240 * i, 3135, 255);
            at(d.btnOK, 120, 2880 + 480, 3135, 375);
            EXPECT_FALSE(d.imgAbout->isEnabled());
            // The program's icon, not greyed although disabled.
            const QImage picture = d.imgAbout->grab().toImage();
            EXPECT_NE(picture.pixelColor(picture.width() / 2, picture.height() / 2),
                      d.pnlAbout->palette().color(QPalette::Window));
            // Every line takes the user's font, the empty ones too.
            for (QLabel *line : d.lblVer)
                EXPECT_EQ(line->font().pointSize(), 10);
            for (QWidget *control :
                 std::initializer_list<QWidget *>{d.lblAboutProgName, d.lblAboutVersion, d.lblAboutTitle,
                                                  d.lblAboutName, d.btnOK, d.imgAbout})
                EXPECT_FALSE(control->accessibleName().isEmpty());
            d.btnOK->click();
            EXPECT_FALSE(d.isVisible());
        }));
        (void)w;
    }
}

// Esc is tried first, while the box is still up, because Return hides it.
TEST_F(AboutTest, EnterClosesAndEscDoesNothing) {
    startWindow();
    ASSERT_TRUE(open([](frmAbout &d) {
        EXPECT_TRUE(d.btnOK->isDefault());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    }));
    // Hidden, still loaded.
    EXPECT_NE(window_->dialogs().loaded(DialogKind::About), nullptr);
}

TEST_F(AboutTest, LibraryLinesInTheFixedOrderWithThoseNotFoundLeftOut) {
    struct Case {
        const char *name;
        // These lists do not own their elements. The elements live as long as the
        // brace-initialised local array below; copying the cases into a container such as
        // std::vector would leave the lists dangling.
        std::initializer_list<std::pair<ArchiverFamily, uint16_t>> found;
        QStringList lines;
    };
    // Names are padded to 13 characters so that the versions line up. Presence decides whether a
    // line appears, not the version: TAR with version 0 still shows Ver.0.00. Lines close up over
    // absent families, so ARJ and CAB alone take slots 0 and 1. In the RAR and ZIP case RAR is
    // named first yet comes second, so the order is the box's own.
    const Case cases[] = {
        {"all six",
         {{ArchiverFamily::Lzh, 98},
          {ArchiverFamily::Zip, 115},
          {ArchiverFamily::Ish, 5},
          {ArchiverFamily::Arj, 1000},
          {ArchiverFamily::Tar, 0},
          {ArchiverFamily::Cab, 260}},
         {"UNLHA32.DLL  Ver.0.98", "UNZIP32.DLL  Ver.1.15", "ISH32.DLL    Ver.0.05", "UNARJ32J.DLL Ver.10.00",
          "TAR32.DLL    Ver.0.00", "CAB32.DLL    Ver.2.60", "", ""}},
        {"all eight",
         {{ArchiverFamily::Lzh, 98},
          {ArchiverFamily::Zip, 115},
          {ArchiverFamily::Ish, 5},
          {ArchiverFamily::Arj, 1000},
          {ArchiverFamily::Tar, 0},
          {ArchiverFamily::Cab, 260},
          {ArchiverFamily::SevenZip, 100},
          {ArchiverFamily::Rar, 101}},
         {"UNLHA32.DLL  Ver.0.98", "UNZIP32.DLL  Ver.1.15", "ISH32.DLL    Ver.0.05", "UNARJ32J.DLL Ver.10.00",
          "TAR32.DLL    Ver.0.00", "CAB32.DLL    Ver.2.60", "UN7ZIP32.DLL Ver.1.00",
          "UNRAR32.DLL  Ver.1.01"}},
        {"ARJ and CAB only",
         {{ArchiverFamily::Arj, 102}, {ArchiverFamily::Cab, 98}},
         {"UNARJ32J.DLL Ver.1.02", "CAB32.DLL    Ver.0.98", "", "", "", "", "", ""}},
        {"RAR and ZIP: RAR after the six",
         {{ArchiverFamily::Rar, 100}, {ArchiverFamily::Zip, 230}},
         {"UNZIP32.DLL  Ver.2.30", "UNRAR32.DLL  Ver.1.00", "", "", "", "", "", ""}},
        {"none", {}, {"", "", "", "", "", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        librariesFound(c.found);
        startWindow();
        ASSERT_TRUE(open([&c](frmAbout &d) {
            EXPECT_EQ(lines(d), c.lines);
            EXPECT_EQ(d.lblAboutProgName->text(), QStringLiteral("Pelimoor for Win32"));
            EXPECT_FALSE(d.lblAboutTitle->text().isEmpty());
            d.btnOK->click();
        }));
        // A loaded box keeps its texts, so each case needs a new window.
        dropWindow();
    }
}

TEST_F(AboutTest, TextsAreBuiltAtLoadAndAgainOnlyAfterTheCloseBox) {
    librariesFound({{ArchiverFamily::Zip, 230}});
    frmMain &w = startWindow();
    ASSERT_TRUE(open([](frmAbout &d) { d.btnOK->click(); }));
    // The setting is changed directly, behind the back of the box, which is hidden but still
    // loaded.
    appSettings().extract.cab.available = true; // as if found since
    appSettings().extract.cab.version = 100;
    ASSERT_TRUE(open([](frmAbout &d) {
        // ZIP holds slot 0, so a CAB line would appear in slot 1.
        EXPECT_EQ(lines(d).value(1), QString()); // hidden and shown again: the load's texts
        d.close();
    }));
    // The close box has unloaded it, so the next opening builds the texts again and picks up CAB.
    EXPECT_EQ(w.dialogs().loaded(DialogKind::About), nullptr);
    EXPECT_TRUE(storeHas(QStringLiteral("About_Left")));
    ASSERT_TRUE(open([](frmAbout &d) {
        EXPECT_EQ(lines(d).value(1), QStringLiteral("CAB32.DLL    Ver.1.00"));
        d.btnOK->click();
    }));
}

TEST_F(AboutTest, CloseBoxThenReopenRestoresThePlace) {
    frmMain &w = startWindow();
    QPoint place;
    ASSERT_TRUE(open([&](frmAbout &d) {
        d.move(150, 90);
        // Lets the move take effect before the frame's place is read.
        QApplication::processEvents();
        place = d.frameGeometry().topLeft();
        d.close();
    }));
    const double tpp = twipsPerPixel(&w);
    // The place is stored in twips and is that of the window frame, not of the area inside it.
    EXPECT_EQ(storeValue(QStringLiteral("About_Left")), QString::number(pixelsToTwips(place.x(), tpp)));
    EXPECT_EQ(storeValue(QStringLiteral("About_Top")), QString::number(pixelsToTwips(place.y(), tpp)));
    ASSERT_TRUE(open([&](frmAbout &d) {
        EXPECT_EQ(d.frameGeometry().topLeft(), place);
        d.btnOK->click();
    }));
    // Shut-down unloads the hidden box, which writes its place again.
    storeWrite(QStringLiteral("About_Left"), QStringLiteral("1"));
    // The 1 just written would still be there if shut-down stored nothing, so the real place
    // coming back proves the write.
    closeWindow();
    EXPECT_EQ(storeValue(QStringLiteral("About_Left")), QString::number(pixelsToTwips(place.x(), tpp)));
}

TEST_F(AboutTest, StoredPlacesThatAreNoNumberOrOffEveryScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *left, *top;
    };
    // One pair that is no number, one far to the left, one far below, and one that parses as a
    // number but is much too large for an int.
    for (auto [left, top] :
         {Case{"abc", ""}, Case{"-90000", "1500"}, Case{"3000", "99999"}, Case{"1e30", "-1e30"}}) {
        SCOPED_TRACE(std::string(left) + "," + top);
        storeWrite(QStringLiteral("About_Left"), QString::fromLatin1(left));
        storeWrite(QStringLiteral("About_Top"), QString::fromLatin1(top));
        startWindow();
        ASSERT_TRUE(open([&](frmAbout &d) {
            const QRect frame = d.frameGeometry();
            // One shared pixel is enough here; the check on the top edge also keeps the title bar
            // from lying above the screen.
            EXPECT_TRUE(screen.intersects(frame)) << frame.x() << "," << frame.y();
            EXPECT_GE(frame.top(), screen.top());
            d.btnOK->click();
        }));
        dropWindow();
    }
    // A value that is no number takes the default.
    storeWrite(QStringLiteral("About_Left"), QStringLiteral("abc"));
    storeWrite(QStringLiteral("About_Top"), QStringLiteral("x"));
    startWindow();
    ASSERT_TRUE(open([](frmAbout &d) {
        // The default place is 100 twips from the left and from the top.
        const int p = twipsToPixels(100, twipsPerPixel(&d));
        EXPECT_EQ(d.frameGeometry().topLeft(), QPoint(p, p));
        d.btnOK->click();
    }));
}

} // namespace
} // namespace pelimoor::testing
