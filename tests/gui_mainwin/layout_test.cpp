// The layout rules on twips, and the real window following its size.
#include "mainwin/main_layout.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QToolTip>

namespace pelimoor::testing {
namespace {

// The design geometry with the heights the rules' own example uses.
MainLayout exampleGeometry() {
    MainLayout g = MainLayout_Design();
    g.lblDriveIn.height = 195;
    g.lblDriveOut.height = 195;
    g.dlbDriveIn.height = 315;
    g.dlbDriveOut.height = 315;
    g.txbDirOutPath.height = 375;
    return g;
}

TEST(MainLayout, DesignSizeGivesHalfWidthsAndThreeEqualInputLists) {
    const MainLayout g = MainLayout_Apply(exampleGeometry(), 6240, 4965);
    EXPECT_EQ(g.pnlLeft.width, 3120);
    EXPECT_EQ(g.pnlRight.width, 3120);
    EXPECT_EQ(g.pnlRight.left, 3120);
    EXPECT_EQ(g.pnlLeft.height, 4335);
    for (const TwipsRect &list : {g.dlbDriveIn, g.dlbDirIn, g.flbFileIn, g.ltbKaitouIn, g.dlbDriveOut,
                                  g.dlbDirOut, g.txbDirOutPath, g.lstExec}) {
        EXPECT_EQ(list.width, 2880);
        EXPECT_EQ(list.left, 120);
    }
    // r = (4335 - 350 - 195 - 315 - 375) / 3 = 1033 (1033.33 rounded)
    EXPECT_EQ(g.lblDriveIn.top, 50);
    EXPECT_EQ(g.dlbDriveIn.top, 295);
    EXPECT_EQ(g.dlbDirIn.top, 660);
    EXPECT_EQ(g.dlbDirIn.height, 1033);
    EXPECT_EQ(g.flbFileIn.top, 1743);
    EXPECT_EQ(g.flbFileIn.height, 1033);
    for (const TwipsRect &button : {g.btnOneAdd, g.btnAllAdd, g.btnOneDel, g.btnAllDel, g.btnDirCopy})
        EXPECT_EQ(button.top, 2826);
    EXPECT_EQ(g.ltbKaitouIn.top, 3251);
    EXPECT_EQ(g.ltbKaitouIn.height, 1033);
    // s = (4335 - 300 - 195 - 315 - 375) / 2 = 1575
    EXPECT_EQ(g.lblDriveOut.top, 50);
    EXPECT_EQ(g.dlbDriveOut.top, 295);
    EXPECT_EQ(g.dlbDirOut.top, 660);
    EXPECT_EQ(g.dlbDirOut.height, 1575);
    EXPECT_EQ(g.txbDirOutPath.top, 2285);
    EXPECT_EQ(g.lstExec.top, 2710);
    EXPECT_EQ(g.lstExec.height, 1575);
    // The small buttons line up with the lists' right edge; the cancel button
    // sits at the right end of the bar; the rest keep their design places.
    EXPECT_EQ(g.btnDirOutCopy.left, 2625);
    EXPECT_EQ(g.btnDirCopy.left, 2625);
    EXPECT_EQ(g.btnCancel.left, 4920);
    EXPECT_EQ(g.btnTrivo[3], MainLayout_Design().btnTrivo[3]);
    EXPECT_EQ(g.lblDriveOut.left, 600);
    EXPECT_EQ(g.btnDirInCopy, MainLayout_Design().btnDirInCopy);
}

TEST(MainLayout, PanesEndAboutFiftyTwipsAboveTheBottom) {
    // Larger fonts: taller labels and drive lists, shorter lists.
    MainLayout start = exampleGeometry();
    start.lblDriveIn.height = start.lblDriveOut.height = 285;
    start.dlbDriveIn.height = start.dlbDriveOut.height = 420;
    start.txbDirOutPath.height = 405;
    const MainLayout g = MainLayout_Apply(start, 6240, 4965);
    const double H = g.pnlLeft.height;
    EXPECT_NEAR(H - (g.ltbKaitouIn.top + g.ltbKaitouIn.height), 50, 2);
    EXPECT_NEAR(H - (g.lstExec.top + g.lstExec.height), 50, 1);
    EXPECT_LT(g.dlbDirIn.height, 1033);
}

struct NarrowCase {
    double clientWidth;
    double panelWidth;
    bool listsResized;
};

TEST(MainLayout, NarrowWindowKeepsListWidthsButHalvesPanels) {
    const NarrowCase cases[] = {
        {481, 240, false}, // 240.5 rounds to the even 240: W - 240 is 0
        {480, 240, false},
        {100, 50, false},
        {483, 242, true}, // 241.5 rounds to 242
    };
    for (const NarrowCase &c : cases) {
        const MainLayout before = MainLayout_Apply(exampleGeometry(), 6240, 4965);
        const MainLayout g = MainLayout_Apply(before, c.clientWidth, 4965);
        SCOPED_TRACE(c.clientWidth);
        EXPECT_EQ(g.pnlLeft.width, c.panelWidth);
        EXPECT_EQ(g.pnlRight.width, c.panelWidth);
        if (c.listsResized) {
            EXPECT_EQ(g.dlbDirIn.width, c.panelWidth - 240);
        } else {
            EXPECT_EQ(g.dlbDirIn.width, 2880);
            EXPECT_EQ(g.lstExec.width, 2880);
            EXPECT_EQ(g.btnDirOutCopy.left, before.btnDirOutCopy.left);
        }
    }
}

TEST(MainLayout, LowWindowLeavesEachPaneAsItWasWhenItsListsWouldVanish) {
    const MainLayout before = MainLayout_Apply(exampleGeometry(), 6240, 4965);
    // H = 1200: r = (1200 - 1235) / 3 < 0, s = (1200 - 1185) / 2 = 7.5 -> 8.
    const MainLayout g = MainLayout_Apply(before, 6240, 630 + 1200);
    EXPECT_EQ(g.dlbDirIn, before.dlbDirIn);
    EXPECT_EQ(g.flbFileIn, before.flbFileIn);
    EXPECT_EQ(g.ltbKaitouIn, before.ltbKaitouIn);
    EXPECT_EQ(g.btnOneAdd, before.btnOneAdd);
    EXPECT_EQ(g.dlbDirOut.height, 8);
    EXPECT_EQ(g.lstExec.height, 8);
    // Both too low: nothing vertical changes.
    const MainLayout tiny = MainLayout_Apply(before, 6240, 630 + 900);
    EXPECT_EQ(tiny.dlbDirIn, before.dlbDirIn);
    EXPECT_EQ(tiny.lstExec, before.lstExec);
}

TEST(MainLayout, MinimiseAndRestoreGiveTheLayoutBack) {
    const MainLayout normal = MainLayout_Apply(exampleGeometry(), 7000, 5600);
    // A minimised window has no client area: the free height falls back to
    // the panels' own, so no list moves.
    const MainLayout minimised = MainLayout_Apply(normal, 0, 0);
    EXPECT_EQ(minimised.pnlLeft.height, normal.pnlLeft.height);
    EXPECT_EQ(minimised.dlbDirIn, normal.dlbDirIn);
    EXPECT_EQ(minimised.lstExec, normal.lstExec);
    EXPECT_EQ(MainLayout_Apply(minimised, 7000, 5600), normal);
}

// The run's progress bar moves nothing: in the gap between the last run
// button and the cancel button once that is wide enough, else a thin strip
// below the buttons across the bar.
TEST(MainLayout, ProgressBarTakesTheFreePartOfTheButtonBar) {
    struct Case {
        double clientWidth;
        TwipsRect bar;
    };
    const Case cases[] = {
        {6240, {120, 510, 6000, 90}},    // design: no gap
        {7379, {120, 510, 7139, 90}},    // a gap of 899 (cancel at 7379 - 1320)
        {7380, {5040, 120, 900, 375}},   // a gap of 900
        {12000, {5040, 120, 5520, 375}}, // wide
        {3000, {120, 510, 2760, 90}},    // narrower than the buttons
    };
    for (const Case &c : cases) {
        const MainLayout g = MainLayout_Apply(exampleGeometry(), c.clientWidth, 4965);
        EXPECT_EQ(g.prgRun, c.bar) << c.clientWidth;
        for (const TwipsRect &button :
             {g.btnTrivo[0], g.btnTrivo[1], g.btnTrivo[2], g.btnTrivo[3], g.btnCancel}) {
            const bool apart = g.prgRun.left >= button.left + button.width ||
                               button.left >= g.prgRun.left + g.prgRun.width ||
                               g.prgRun.top >= button.top + button.height ||
                               button.top >= g.prgRun.top + g.prgRun.height;
            EXPECT_TRUE(apart) << c.clientWidth;
        }
        EXPECT_EQ(g.btnTrivo, MainLayout_Design().btnTrivo);
        EXPECT_LE(g.prgRun.top + g.prgRun.height, g.pnlDown.height);
    }
}

// The headings keep the width of their text where it fits; otherwise the
// input heading ends at the button beside it and the output heading at the
// lists' right edge. Too narrow for the lists, they keep their text width.
TEST(MainLayout, HeadingsEndWhereThePaneLeavesNoRoom) {
    struct Case {
        double clientWidth;
        double inputText, outputText;
        double inputWidth, outputWidth;
    };
    const Case cases[] = {
        {6240, 1365, 1560, 1365, 1560}, // design texts fit
        {6240, 3000, 3300, 2505, 2400}, // long texts: 2625 - 120, 3000 - 600
        {8000, 1365, 3300, 1365, 3280}, // wider window, more room: 3880 - 600
        {2400, 1365, 1560, 585, 480},   // narrow: (705 - 120), (1080 - 600)
        {1400, 1365, 1560, 85, 1560},   // input: 205 - 120; output: no room, as it was
        {481, 1365, 1560, 1365, 1560},  // the lists keep their widths too
    };
    for (const Case &c : cases) {
        MainLayout start = exampleGeometry();
        start.lblDriveIn.width = c.inputText;
        start.lblDriveOut.width = c.outputText;
        const MainLayout g = MainLayout_Apply(start, c.clientWidth, 4965);
        SCOPED_TRACE(c.clientWidth);
        EXPECT_EQ(g.lblDriveIn.width, c.inputWidth);
        EXPECT_EQ(g.lblDriveOut.width, c.outputWidth);
        EXPECT_EQ(g.lblDriveIn.left, 120);
        EXPECT_EQ(g.lblDriveOut.left, 600);
    }
}

TEST(MainLayout, RoundingTakesHalvesToTheEvenNeighbour) {
    const std::pair<double, double> cases[] = {{0.5, 0},        {1.5, 2},      {2.5, 2}, {240.5, 240},
                                               {1033.33, 1033}, {-11.67, -12}, {7.5, 8}};
    for (auto [in, out] : cases)
        EXPECT_EQ(roundHalfEven(in), out) << in;
}

// ---- the real window ---------------------------------------------------------

class WindowLayoutTest : public WindowTest {
  protected:
    void resizeClient(double widthTwips, double heightTwips) {
        frmMain &w = *window_;
        const double tpp = twipsPerPixel(&w);
        w.resize(twipsToPixels(widthTwips, tpp),
                 twipsToPixels(heightTwips, tpp) + (w.height() - w.centralWidget()->height()));
        QApplication::processEvents();
    }
};

TEST_F(WindowLayoutTest, WindowAtDesignSizeFollowsTheRulesWithItsOwnFontHeights) {
    frmMain &w = startWindow();
    resizeClient(designClientWidth, designClientHeight);
    ASSERT_EQ(w.clientWidthTwips(), 6240);
    const MainLayout &g = w.layoutTwips();
    EXPECT_EQ(g.pnlLeft.width, 3120);
    EXPECT_EQ(g.dlbDirIn.width, 2880);
    EXPECT_EQ(g.btnCancel.left, 4920);
    const double tpp = twipsPerPixel(&w);
    // The heights the rules read are the controls' own.
    EXPECT_EQ(g.lblDriveIn.height, w.lblDriveIn->sizeHint().height() * tpp);
    EXPECT_EQ(g.dlbDriveIn.height, w.dlbDriveIn->sizeHint().height() * tpp);
    const double r =
        roundHalfEven((g.pnlLeft.height - 350 - g.lblDriveIn.height - g.dlbDriveIn.height - 375) / 3);
    EXPECT_EQ(g.dlbDirIn.height, r);
    EXPECT_EQ(g.ltbKaitouIn.top, 300 + g.lblDriveIn.height + g.dlbDriveIn.height + 2 * r + 375);
    // Converted to pixels in one place: 15 twips to the pixel at 96 dpi.
    EXPECT_EQ(w.pnlLeft->width(), twipsToPixels(3120, tpp));
    EXPECT_EQ(w.dlbDirIn->geometry(), twipsToPixels(g.dlbDirIn, tpp));
    EXPECT_EQ(w.lstExec->geometry(), twipsToPixels(g.lstExec, tpp));
}

TEST_F(WindowLayoutTest, NarrowAndLowWindowsAndMinimiseRestore) {
    frmMain &w = startWindow();
    resizeClient(designClientWidth, designClientHeight);
    const MainLayout design = w.layoutTwips();

    resizeClient(480, designClientHeight);
    EXPECT_EQ(w.layoutTwips().pnlLeft.width, 240);
    EXPECT_EQ(w.layoutTwips().dlbDirIn.width, design.dlbDirIn.width);

    resizeClient(designClientWidth, 630 + 600);
    EXPECT_EQ(w.layoutTwips().dlbDirIn, design.dlbDirIn);
    EXPECT_EQ(w.layoutTwips().lstExec, design.lstExec);

    resizeClient(designClientWidth, designClientHeight);
    EXPECT_EQ(w.layoutTwips(), design);
    w.showMinimized();
    QApplication::processEvents();
    w.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w.layoutTwips(), design);
}

// The output heading with a free-space text longer than its pane has room
// for: it ends in "…" at the lists' right edge, the whole text is its tooltip
// and stays its text. The input heading likewise in a narrow window.
TEST_F(WindowLayoutTest, LongHeadingsEndInAnEllipsisWithTheWholeTextAsTooltip) {
    frmMain &w = startWindow();
    resizeClient(designClientWidth, designClientHeight);
    const QString heading = QStringLiteral("解凍先フォルダ名");
    EXPECT_TRUE(w.lblDriveOut->text().startsWith(heading));
    EXPECT_FALSE(w.lblDriveIn->elided());

    const auto tooltipOf = [](QLabel *label) {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    struct Case {
        const char *what;
        double clientWidth;
        ElidedLabel *label;
        QString text;
        int roomRight; // the label's right edge, in pixels within its panel
    };
    const double tpp = twipsPerPixel(&w);
    const Case cases[] = {
        {"large disk at the design size", designClientWidth, w.lblDriveOut,
         heading + QStringLiteral(" (71,975.9M Free)"), twipsToPixels(designClientWidth / 2 - 120, tpp)},
        {"very large disk", designClientWidth, w.lblDriveOut,
         heading + QStringLiteral(" (12,345,678.9M Free)"), twipsToPixels(designClientWidth / 2 - 120, tpp)},
        {"input heading, narrow window", 2400, w.lblDriveIn, QStringLiteral("圧縮ファイル名"),
         twipsToPixels(1200 - 120 - 375, tpp)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resizeClient(c.clientWidth, designClientHeight);
        c.label->setText(c.text);
        w.Form_Resize();
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_TRUE(c.label->elided());
        EXPECT_TRUE(c.label->shownText().endsWith(QChar(0x2026)));
        EXPECT_LE(c.label->geometry().right() + 1, c.roomRight);
        EXPECT_LT(c.label->width(), c.label->sizeHint().width());
        EXPECT_EQ(tooltipOf(c.label), c.text);
    }

    // Back at the design size the input heading shows whole.
    resizeClient(designClientWidth, designClientHeight);
    EXPECT_FALSE(w.lblDriveIn->elided());
    EXPECT_EQ(w.lblDriveIn->width(), w.lblDriveIn->sizeHint().width());
    // FreeSpace_Show keeps the heading within the pane too.
    w.FreeSpace_Show();
    EXPECT_TRUE(w.lblDriveOut->text().startsWith(heading));
    EXPECT_LE(w.lblDriveOut->geometry().right() + 1, twipsToPixels(designClientWidth / 2 - 120, tpp));
}

} // namespace
} // namespace pelimoor::testing
