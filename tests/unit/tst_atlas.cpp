// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/mainlook.h"
#include "skin/atlas.h"
#include "skin/atlasregions.h"
#include "skin/colours.h"
#include "skin/tiling.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

using namespace norvalis;

namespace {

/// Columns first..last of `r`, all its rows.
QRect cols(const QRect &r, int first, int last)
{
    // Both ends are inclusive: `cols(r, 15, 15)` is the single, one-pixel-wide column at r.x() +
    // 15.
    return {r.x() + first, r.y(), last - first + 1, r.height()};
}
/// Rows first..last of `r`, all its columns.
QRect rows(const QRect &r, int first, int last)
{
    // Both ends are inclusive, as in `cols`: `rows(r, 24, 24)` is one row at r.y() + 24.
    return {r.x(), r.y() + first, r.width(), last - first + 1};
}
/// The part of `r` from column x, row y on, w by h.
QRect part(const QRect &r, int x, int y, int w, int h)
{
    // Offsets are from r's top-left corner and are not clipped to r.
    return {r.x() + x, r.y() + y, w, h};
}

// Each channel is checked on its own and alpha is ignored. For example, (160, 180, 230) is near
// (155, 184, 224) with tolerance 10, since the differences 5, 4 and 6 all fall within it.
bool near(QColor c, QColor want, int tolerance)
{
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance
        && std::abs(c.blue() - want.blue()) <= tolerance;
}

bool nearWhite(QColor c)
{
    // A colour counts as near white only when even its weakest channel reaches 235.
    return std::min({c.red(), c.green(), c.blue()}) >= 235;
}

/// The looks the region table describes, by name.
bool hasLook(const QString &look, QColor c)
{
    // The border colour is kept by itself because "mid-tone" uses it as a lower bound as well as a
    // look of its own.
    static const QColor border(138, 154, 177);
    // The look names must match the strings used in `areasHaveTheirLook_data` and the glyph
    // checks.
    if (look == "outer blue")
        return near(c, {155, 184, 224}, 10);
    if (look == "panel") // exactly the screens' background, so the pieces meet it without a step
        return c == colours::ScreenBackground;
    if (look == "border")
        return near(c, border, 8);
    // Mid-tone must lie strictly between the border colour and the screen background in red and in
    // blue. Green is not checked.
    if (look == "mid-tone")
        return c.red() > border.red() && c.red() < colours::ScreenBackground.red() && c.blue() > border.blue()
            && c.blue() < colours::ScreenBackground.blue();
    if (look == "near-white")
        return nearWhite(c);
    if (look == "light band")
        return near(c, {214, 229, 248}, 10);
    if (look == "dark line")
        return near(c, {134, 149, 170}, 8);
    if (look == "screen")
        return c == colours::ScreenBackground;
    if (look == "frame dark")
        return near(c, {119, 123, 124}, 8);
    if (look == "frame light grey")
        return near(c, {195, 196, 191}, 10);
    // Pale blue needs every channel at 200 or above and blue ahead of red by at least 8.
    if (look == "pale blue")
        return std::min({c.red(), c.green(), c.blue()}) >= 200 && c.blue() >= c.red() + 8;
    // These three tints compare channels against each other rather than against a fixed colour, so
    // a face passes at any brightness as long as the hue dominates.
    if (look == "bluish")
        return c.blue() > c.red() + 40 && c.blue() > c.green() + 10;
    if (look == "yellowish")
        return c.red() > c.blue() + 40 && c.green() > c.blue() + 40;
    if (look == "greenish")
        return c.green() > c.red() + 20 && c.green() > c.blue() + 20;
    // `qFatal` ends the whole test process, so a misspelt look in a data row cannot silently pass.
    qFatal("unknown look %s", qPrintable(look));
}

/// Dark blue glyph ink, as opposed to the light backgrounds of the cells.
bool isInk(QColor c)
{
    // Both conditions are needed: dark alone would also match the grey frame lines, and blue over
    // red alone would match the light blue backgrounds.
    return c.lightness() < 100 && c.blue() > c.red();
}

QString describe(QColor c)
{
    // Used only in failure messages, so a wrong pixel is reported with its channel values.
    return QStringLiteral("RGB(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

/// The skin atlas as the program embeds it: format, the colours of every piece,
/// and that neighbouring pieces meet without a seam.
class TestAtlas : public QObject {
    Q_OBJECT

    QByteArray m_file;
    // Loaded once by `initTestCase` and read by every test slot. `m_file` keeps the raw bytes for
    // the header checks, which the decoded image cannot show.
    QImage m_atlas;

    // Every pixel check reads through this accessor, in the picture's own coordinates.
    QColor at(int x, int y) const { return m_atlas.pixelColor(x, y); }

    /// Compares two same-sized areas of the atlas pixel by pixel.
    void compareAreas(const QRect &a, const QRect &b) const
    {
        // On failure `QCOMPARE` returns from this helper only, not from the calling slot. The
        // pixel loop therefore runs only for equal sizes.
        QCOMPARE(a.size(), b.size());
        // The first differing pixel ends the comparison through `QFAIL`, with both coordinates and
        // colours in the message.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (at(a.x() + x, a.y() + y) != at(b.x() + x, b.y() + y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3 but (%4, %5) is %6")
                                         .arg(a.x() + x)
                                         .arg(a.y() + y)
                                         .arg(describe(at(a.x() + x, a.y() + y)))
                                         .arg(b.x() + x)
                                         .arg(b.y() + y)
                                         .arg(describe(at(b.x() + x, b.y() + y)))));
    }

private slots:
    // Runs once before the other slots. If it fails, Qt Test skips the remaining slots, so they
    // can assume the picture is loaded.
    void initTestCase()
    {
        // The picture is read from the source tree, independently of the copy the program embeds,
        // so the two can be compared.
        QFile file(QStringLiteral(NORVALIS_SOURCE_DIR "/assets/skin/atlas.bmp"));
        QVERIFY2(file.open(QIODevice::ReadOnly), "the atlas picture is in the assets");
        m_file = file.readAll();
        QVERIFY(m_atlas.loadFromData(m_file, "BMP"));
    }

    void isAnUncompressed24BitBitmapOfTheAtlasSize()
    {
        // 54 bytes is the BMP file header (14) plus the info header (40). The reads below stay
        // inside them.
        QVERIFY(m_file.size() >= 54);
        QCOMPARE(m_file.left(2), QByteArray("BM"));
        const auto *header = reinterpret_cast<const uchar *>(m_file.constData());
        // Width sits at offset 18 of the file and height at 22. The height is compared as an
        // absolute value because a negative BMP height only means the rows are stored top to
        // bottom.
        QCOMPARE(qFromLittleEndian<qint32>(header + 18), atlas::Width);
        QCOMPARE(std::abs(qFromLittleEndian<qint32>(header + 22)), atlas::Height);
        QCOMPARE(qFromLittleEndian<quint16>(header + 28), quint16(24)); // bits per pixel
        QCOMPARE(qFromLittleEndian<quint32>(header + 30), quint32(0));  // BI_RGB: no compression
        QCOMPARE(m_atlas.size(), QSize(atlas::Width, atlas::Height));
        // A 24-bit picture carries no alpha, and the decoded image must not gain one.
        QVERIFY(!m_atlas.hasAlphaChannel());
    }

    void programHoldsEveryPieceItCopies_data()
    {
        using namespace atlas;
        QTest::addColumn<CopyPlan>("plan");
        // Each plan is the list of copies the program would make at the given size. Idle and
        // running main windows are both listed because they may copy different pieces.
        QTest::newRow("main window, idle") << mainWindowPlan({1280, 800}, false, 45);
        QTest::newRow("main window, running") << mainWindowPlan({1280, 800}, true, 45);
        QTest::newRow("phase screen") << phaseChromePlan({1280, 775});
        QTest::newRow("control frame") << controlFramePlan({100, 100, 300, 200});
        // The three face rows are joined into one data row so that every face's pieces are checked
        // under a single name.
        CopyPlan faces, glyphs;
        for (const FaceRow row : {FaceRow::Normal, FaceRow::Hover, FaceRow::Pressed}) {
            const CopyPlan face = buttonFacePlan(180, row);
            faces.insert(faces.end(), face.begin(), face.end());
        }
        for (const Glyph g :
             {Glyph::UpDown, Glyph::Minimise, Glyph::Restore, Glyph::Maximise, Glyph::Close, Glyph::Greyed})
            for (const GlyphLook look : {GlyphLook::Normal, GlyphLook::Hover, GlyphLook::Pressed})
                glyphs.push_back({glyph(g, look), {0, 0}});
        QTest::newRow("button faces") << faces;
        QTest::newRow("window-control glyphs") << glyphs;
    }
    void programHoldsEveryPieceItCopies()
    {
        // The program embeds only the regions it copies from; each piece it
        // copies must be among them, pixel for pixel as in the picture.
        QFETCH(CopyPlan, plan);
        // The program's embedded atlas, checked against the picture read from the assets.
        const Atlas atlas;
        // The picture is converted to the format the embedded pieces must have, so the image
        // comparison compares like with like.
        const QImage picture = m_atlas.convertToFormat(QImage::Format_RGB32);
        for (const Copy &copy : plan) {
            // A null image from `piece` means the requested source rectangle is not among the
            // embedded regions.
            const Atlas::Piece piece = atlas.piece(copy.from);
            QVERIFY2(!piece.image.isNull(),
                     qPrintable(QStringLiteral("(%1, %2) %3 x %4 is not embedded")
                                    .arg(copy.from.x())
                                    .arg(copy.from.y())
                                    .arg(copy.from.width())
                                    .arg(copy.from.height())));
            QCOMPARE(piece.image.format(), QImage::Format_RGB32);
            QCOMPARE(atlas.copy(copy.from), picture.copy(copy.from));
        }
    }

    void areasHaveTheirLook_data()
    {
        using namespace atlas;
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("look");

        // Each data row names an area by offsets inside a region, plus the look every pixel there
        // must have. The left edge runs outer band (columns 0–14), border (15), mid-tone (16),
        // then panel (17–19).
        QTest::newRow("edgeLeft: outer band") << cols(edgeLeft, 0, 14) << "outer blue";
        QTest::newRow("edgeLeft: border line") << cols(edgeLeft, 15, 15) << "border";
        QTest::newRow("edgeLeft: mid-tone column") << cols(edgeLeft, 16, 16) << "mid-tone";
        QTest::newRow("edgeLeft: panel") << cols(edgeLeft, 17, 19) << "panel";
        // The right and bottom edges run the other way: panel first, then a near-white highlight,
        // the border line and the outer band.
        QTest::newRow("edgeRight: panel") << cols(edgeRight, 0, 3) << "panel";
        QTest::newRow("edgeRight: highlight") << cols(edgeRight, 4, 4) << "near-white";
        QTest::newRow("edgeRight: border line") << cols(edgeRight, 5, 5) << "border";
        QTest::newRow("edgeRight: outer band") << cols(edgeRight, 6, 19) << "outer blue";
        QTest::newRow("edgeBottom: panel") << rows(edgeBottom, 0, 3) << "panel";
        QTest::newRow("edgeBottom: highlight") << rows(edgeBottom, 4, 4) << "near-white";
        QTest::newRow("edgeBottom: border line") << rows(edgeBottom, 5, 5) << "border";
        QTest::newRow("edgeBottom: outer band") << rows(edgeBottom, 6, 19) << "outer blue";
        QTest::newRow("edgeTopPlain: outer band") << rows(edgeTopPlain, 0, 23) << "outer blue";
        QTest::newRow("edgeTopPlain: border line") << rows(edgeTopPlain, 24, 24) << "border";
        QTest::newRow("edgeTopPlain: panel") << rows(edgeTopPlain, 25, 96) << "panel";
        QTest::newRow("tabBarTile: outer band") << rows(tabBarTile, 0, 23) << "outer blue";
        QTest::newRow("tabBarTile: thin line") << rows(tabBarTile, 24, 24) << "border";
        QTest::newRow("tabBarTile: light band") << rows(tabBarTile, 25, 50) << "light band";
        QTest::newRow("tabBarTile: dark line") << rows(tabBarTile, 51, 51) << "dark line";
        QTest::newRow("tabBarTile: panel") << rows(tabBarTile, 52, 96) << "panel";

        // Where a piece meets the cleared screen rather than another piece.
        QTest::newRow("cornerBottomLeft: panel beside it") << part(cornerBottomLeft, 20, 0, 20, 10) << "panel";
        QTest::newRow("cornerBottomRight: panel beside it") << part(cornerBottomRight, 0, 0, 20, 10) << "panel";
        QTest::newRow("tabBarEndShort: panel below the band") << part(tabBarEndShort, 0, 27, 10, 19) << "panel";
        QTest::newRow("logoTab: outer band at its left") << cols(logoTab, 0, 14) << "outer blue";
        QTest::newRow("productLogo: top-left on panel") << part(productLogo, 0, 0, 8, 8) << "panel";
        QTest::newRow("productLogo: bottom-right on panel") << part(productLogo, 427, 292, 8, 8) << "panel";

        // The frame's edge pieces: four lines from the dark one outwards or inwards.
        const char *lines[] = {"frame dark", "frame light grey", "near-white", "pale blue"};
        for (int i = 0; i < 4; ++i) {
            QTest::addRow("frameEdgeTop: row %d", i) << rows(frameEdgeTop, i, i) << lines[i];
            QTest::addRow("frameEdgeBottom: row %d", i) << rows(frameEdgeBottom, i, i) << lines[i];
            QTest::addRow("frameEdgeLeft: column %d", i) << cols(frameEdgeLeft, i, i) << lines[i];
            QTest::addRow("frameEdgeRight: column %d", i) << cols(frameEdgeRight, i, i) << lines[i];
        }
        // Each corner's fill is a 6×6 block inset past the corner's frame lines, on the side away
        // from the outer edge.
        QTest::newRow("frameCornerTopLeft: fill") << part(frameCornerTopLeft, 4, 4, 6, 6) << "bluish";
        QTest::newRow("frameCornerTopRight: fill") << part(frameCornerTopRight, 0, 4, 6, 6) << "bluish";
        QTest::newRow("frameCornerBottomLeft: fill") << part(frameCornerBottomLeft, 4, 0, 6, 6) << "bluish";
        QTest::newRow("frameCornerBottomRight: fill") << part(frameCornerBottomRight, 0, 0, 6, 6) << "bluish";

        const std::pair<FaceRow, const char *> faces[] = {
            {FaceRow::Normal, "bluish"}, {FaceRow::Hover, "yellowish"}, {FaceRow::Pressed, "greenish"}};
        for (const auto &[row, look] : faces) {
            // The `FaceRow` value is used directly as the face's top row in the atlas, and the
            // same number labels the data row.
            const int y = static_cast<int>(row);
            QTest::addRow("face %d: middle strip", y) << rows(buttonMiddle(row), 25, 25) << look;
            // The faces' 2×2 corners must show the screen colour, so a drawn button keeps rounded
            // corners on the screen background.
            QTest::addRow("face %d: top-left corner", y) << QRect(buttonFaces.x(), y, 2, 2) << "screen";
            QTest::addRow("face %d: bottom-right corner", y)
                << QRect(buttonFaces.right() - 1, y + FaceHeight - 2, 2, 2) << "screen";
        }
    }
    void areasHaveTheirLook()
    {
        QFETCH(QRect, area);
        QFETCH(QString, look);
        // `right()` and `bottom()` are inclusive, hence `<=`.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!hasLook(look, at(x, y)))
                    QFAIL(qPrintable(
                        QStringLiteral("(%1, %2) is %3, not %4").arg(x).arg(y).arg(describe(at(x, y)), look)));
    }

    void tilesRepeatWithoutASeam_data()
    {
        using namespace atlas;
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("alongRows"); // true: every row equals the first; false: every column
        // Vertical edges repeat downwards, so every row must equal the first. Horizontal edges
        // repeat sideways and are checked column by column.
        QTest::newRow("edgeLeft") << edgeLeft << true;
        QTest::newRow("edgeRight") << edgeRight << true;
        QTest::newRow("edgeBottom") << edgeBottom << false;
        QTest::newRow("edgeTopPlain") << edgeTopPlain << false;
        QTest::newRow("tabBarTile") << tabBarTile << false;
        QTest::newRow("frameEdgeTop") << frameEdgeTop << false;
        QTest::newRow("frameEdgeBottom") << frameEdgeBottom << false;
        QTest::newRow("frameEdgeLeft") << frameEdgeLeft << true;
        QTest::newRow("frameEdgeRight") << frameEdgeRight << true;
        // From the left cap's last column to the right cap's first, a face is the
        // same in every column, so the middle strip joins the caps at any width.
        for (FaceRow row : {FaceRow::Normal, FaceRow::Hover, FaceRow::Pressed}) {
            // The strip runs from the left cap's last column to the right cap's first, both
            // included. For example, caps ending at 10 and starting at 20 give a strip 11 wide.
            const int left = buttonLeftCap(row).right(), right = buttonRightCap(row).left();
            QTest::addRow("face %d", int(row)) << QRect(left, int(row), right - left + 1, FaceHeight) << false;
        }
    }
    void tilesRepeatWithoutASeam()
    {
        QFETCH(QRect, area);
        QFETCH(bool, alongRows);
        // Slice 0 is the reference, and each later row or column is compared with it.
        const int count = alongRows ? area.height() : area.width();
        for (int i = 1; i < count; ++i) {
            if (alongRows)
                compareAreas(rows(area, i, i), rows(area, 0, 0));
            else
                compareAreas(cols(area, i, i), cols(area, 0, 0));
            // `compareAreas` fails only out of itself, so this return stops the loop at the first
            // bad slice instead of reporting one failure per slice.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void shortPiecesAreTheLowerRowsOfTheLongOnes_data()
    {
        using namespace atlas;
        QTest::addColumn<QRect>("shortPart");
        QTest::addColumn<QRect>("longPart");
        // Row 25 of the long tab pieces is where their outer band (rows 0–23) and thin line (row
        // 24) end. The short pieces must equal the long ones from there down.
        QTest::newRow("tabBarTileShort") << tabBarTileShort << part(tabBarTile, 0, 25, 10, 35);
        QTest::newRow("tabBarEndShort") << tabBarEndShort << part(tabBarEnd, 0, 25, 30, 46);
        QTest::newRow("logoTabShort") << part(logoTabShort, 0, 0, 195, 72) << part(logoTab, 0, 25, 195, 72);
        // `logoTabShort` is 5 columns wider than the 195 it shares with `logoTab`. Those extra
        // columns must match the start of the tab bar's band.
        QTest::newRow("logoTabShort: 5 more columns of band")
            << part(logoTabShort, 195, 0, 5, 72) << part(tabBarTile, 0, 25, 5, 72);
    }
    void shortPiecesAreTheLowerRowsOfTheLongOnes()
    {
        QFETCH(QRect, shortPart);
        QFETCH(QRect, longPart);
        compareAreas(shortPart, longPart);
    }

    void neighbouringPiecesMeetWithoutASeam_data()
    {
        using namespace atlas;
        QTest::addColumn<QRect>("edgeOfPiece");
        QTest::addColumn<QRect>("edgeOfNeighbour");
        // Screen borders: each corner's last row or column against the slice it meets.
        QTest::newRow("cornerTopLeftPlain | edgeTopPlain")
            << part(cornerTopLeftPlain, 49, 0, 1, 50) << part(edgeTopPlain, 0, 0, 1, 50);
        QTest::newRow("cornerTopLeftPlain / edgeLeft")
            << part(cornerTopLeftPlain, 0, 49, 20, 1) << rows(edgeLeft, 0, 0);
        QTest::newRow("edgeTopPlain | cornerTopRightPlain")
            << part(cornerTopRightPlain, 0, 0, 1, 60) << part(edgeTopPlain, 9, 0, 1, 60);
        QTest::newRow("cornerTopRightPlain / edgeRight")
            << part(cornerTopRightPlain, 10, 59, 20, 1) << rows(edgeRight, 0, 0);
        QTest::newRow("edgeLeft / cornerBottomLeft") << part(cornerBottomLeft, 0, 0, 20, 1) << rows(edgeLeft, 9, 9);
        // Only rows 20–39 of the corner's last column are compared, matching the 20-row height of
        // `edgeBottom`.
        QTest::newRow("cornerBottomLeft | edgeBottom")
            << part(cornerBottomLeft, 39, 20, 1, 20) << cols(edgeBottom, 0, 0);
        QTest::newRow("edgeRight / cornerBottomRight")
            << part(cornerBottomRight, 20, 0, 20, 1) << rows(edgeRight, 9, 9);
        QTest::newRow("edgeBottom | cornerBottomRight")
            << part(cornerBottomRight, 0, 20, 1, 20) << cols(edgeBottom, 9, 9);
        // Title tab of the running look and of the phase screens.
        QTest::newRow("logoTab | tabBarTile") << cols(logoTab, 194, 194) << cols(tabBarTile, 0, 0);
        QTest::newRow("logoTab / edgeLeft") << part(logoTab, 0, 96, 20, 1) << rows(edgeLeft, 0, 0);
        QTest::newRow("tabBarTile | tabBarEnd") << cols(tabBarEnd, 0, 0) << cols(tabBarTile, 9, 9);
        QTest::newRow("tabBarEnd / edgeRight") << part(tabBarEnd, 10, 96, 20, 1) << rows(edgeRight, 0, 0);
        // The short tab-bar end has its own bottom row, 45, which is checked against `edgeRight`'s
        // top row just as the full end's row 96 is.
        QTest::newRow("tabBarEndShort / edgeRight") << part(tabBarEndShort, 10, 45, 20, 1) << rows(edgeRight, 0, 0);
        // Control frame: each corner piece continues the edge pieces under it.
        QTest::newRow("frameCornerTopLeft | frameEdgeTop")
            << part(frameCornerTopLeft, 9, 0, 1, 4) << cols(frameEdgeTop, 0, 0);
        QTest::newRow("frameCornerTopLeft / frameEdgeLeft")
            << part(frameCornerTopLeft, 0, 9, 4, 1) << rows(frameEdgeLeft, 0, 0);
        QTest::newRow("frameEdgeTop | frameCornerTopRight")
            << part(frameCornerTopRight, 0, 0, 1, 4) << cols(frameEdgeTop, 3, 3);
        QTest::newRow("frameCornerTopRight / frameEdgeRight")
            << part(frameCornerTopRight, 6, 9, 4, 1) << rows(frameEdgeRight, 0, 0);
        QTest::newRow("frameEdgeLeft / frameCornerBottomLeft")
            << part(frameCornerBottomLeft, 0, 0, 4, 1) << rows(frameEdgeLeft, 3, 3);
        QTest::newRow("frameCornerBottomLeft | frameEdgeBottom")
            << part(frameCornerBottomLeft, 9, 6, 1, 4) << cols(frameEdgeBottom, 0, 0);
        QTest::newRow("frameEdgeRight / frameCornerBottomRight")
            << part(frameCornerBottomRight, 6, 0, 4, 1) << rows(frameEdgeRight, 3, 3);
        QTest::newRow("frameEdgeBottom | frameCornerBottomRight")
            << part(frameCornerBottomRight, 0, 6, 1, 4) << cols(frameEdgeBottom, 3, 3);
    }
    void neighbouringPiecesMeetWithoutASeam()
    {
        QFETCH(QRect, edgeOfPiece);
        QFETCH(QRect, edgeOfNeighbour);
        compareAreas(edgeOfPiece, edgeOfNeighbour);
    }

    void glyphCellsShowTheirLook_data()
    {
        using atlas::Glyph;
        using atlas::GlyphLook;
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<int>("topMinusBottom"); // sign of the background's lightness from top to bottom
        const std::pair<Glyph, const char *> glyphs[] = {{Glyph::UpDown, "up-down"},
                                                         {Glyph::Minimise, "minimise"},
                                                         {Glyph::Restore, "restore"},
                                                         {Glyph::Maximise, "maximise"},
                                                         {Glyph::Close, "close"}};
        for (const auto &[g, name] : glyphs) {
            // The sign selects the check in `glyphCellsShowTheirLook`. With 0 the background must
            // be outer blue. With 1 the top must be lighter than the bottom, and with -1 the
            // bottom lighter than the top.
            QTest::addRow("%s normal", name) << atlas::glyph(g, GlyphLook::Normal) << 0;
            QTest::addRow("%s hover", name) << atlas::glyph(g, GlyphLook::Hover) << 1;
            QTest::addRow("%s pressed", name) << atlas::glyph(g, GlyphLook::Pressed) << -1;
        }
    }
    void glyphCellsShowTheirLook()
    {
        QFETCH(QRect, cell);
        QFETCH(int, topMinusBottom);
        int ink = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ink += isInk(at(x, y));
        // At least 6 ink pixels must appear anywhere in the cell.
        QVERIFY2(ink >= 6, "a dark blue glyph is drawn in the cell");

        // Column 2 holds no glyph: it shows the cell's background.
        const QColor top = at(cell.x() + 2, cell.y() + 2), bottom = at(cell.x() + 2, cell.bottom() - 2);
        if (topMinusBottom == 0) {
            QVERIFY2(hasLook("outer blue", top) && hasLook("outer blue", bottom),
                     "normal glyphs sit on the outer blue");
        } else {
            const int difference = top.lightness() - bottom.lightness();
            // The signed difference must exceed 10. For example, a hover cell with top lightness
            // 200 over 180 gives 20 × 1 = 20 and passes, while the same cell checked as pressed
            // gives -20 and fails.
            QVERIFY2(difference * topMinusBottom > 10, qPrintable(describe(top) + " over " + describe(bottom)));
            QVERIFY2(top.blue() > top.red() + 20 && bottom.blue() > bottom.red() + 20, "a blue-to-cyan gradient");
        }
    }

    void greyedGlyphIsNotInkedLikeTheOthers()
    {
        // Only the normal look of the greyed glyph is examined.
        const QRect cell = atlas::glyph(atlas::Glyph::Greyed, atlas::GlyphLook::Normal);
        int drawn = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                QVERIFY2(!isInk(at(x, y)), "no dark blue in the greyed outline");
                // Any pixel that is not outer blue counts as part of the drawn outline.
                drawn += !hasLook("outer blue", at(x, y));
            }
        }
        QVERIFY2(drawn >= 20, "a window outline is drawn");
    }
};

// Creates a `QGuiApplication` without widgets, which is enough for `QImage` and `QColor` work.
QTEST_GUILESS_MAIN(TestAtlas)
#include "tst_atlas.moc"
