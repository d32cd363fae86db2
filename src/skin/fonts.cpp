// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <QResource>
#include <QtEndian>

#include <cmath>

#include <dlfcn.h>

namespace norvalis::fonts {

namespace {
const QString TahomaFamily = QStringLiteral("Tahoma");
const QString ArialFamily = QStringLiteral("Liberation Sans");

// fontconfig, through which Qt finds and draws fonts on Linux, would read the
// system's configuration and the templates beside it (some seventy files) and
// the lists of every installed font when it first starts, which lengthens
// the program's start (bench/startup measures it) for faces it never draws with. It gets this
// configuration instead and knows only the faces registered below. Its
// rendering settings are those the system gives by default: slight hinting,
// antialiasing, the default LCD filter; the sub-pixel order is left to the
// desktop, as before. A family the program does not name resolves to Tahoma.
constexpr char OwnConfiguration[] = R"(<fontconfig>
  <match target="pattern">
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
    <edit name="family" mode="append_last"><string>Tahoma</string></edit>
  </match>
</fontconfig>)";

/// Makes OwnConfiguration fontconfig's current configuration; run before
/// anything uses a font, so that the system's is never loaded. The functions
/// are looked up in the copy of fontconfig that Qt has loaded; where there is
/// none, or it lacks one of them, nothing changes.
void useOwnConfiguration()
{
    using Create = void *(*)();
    using ParseFromMemory = int (*)(void *config, const unsigned char *text, int complain);
    using SetCurrent = int (*)(void *config);
    const auto create = reinterpret_cast<Create>(dlsym(RTLD_DEFAULT, "FcConfigCreate"));
    const auto parse = reinterpret_cast<ParseFromMemory>(dlsym(RTLD_DEFAULT, "FcConfigParseAndLoadFromMemory"));
    const auto setCurrent = reinterpret_cast<SetCurrent>(dlsym(RTLD_DEFAULT, "FcConfigSetCurrent"));
    if (!create || !parse || !setCurrent)
        return;
    // Kept for the life of the program: as the current configuration it is
    // never let go, and how fontconfig counts references to it has changed
    // between its versions.
    if (void *config = create())
        if (parse(config, reinterpret_cast<const unsigned char *>(OwnConfiguration), 1))
            setCurrent(config);
}

// The folders of the installed faces, given by the build when the fonts are
// not embedded.
#if defined(NORVALIS_TAHOMA_DIR) && defined(NORVALIS_LIBERATION_DIR)
constexpr bool Embedded = false;
#else
constexpr bool Embedded = true;
#define NORVALIS_TAHOMA_DIR ":/fonts"
#define NORVALIS_LIBERATION_DIR ":/fonts"
#endif

QFont make(const QString &family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
} // namespace

QString faceFile(Face face)
{
    switch (face) {
    case Face::Tahoma:
        return QStringLiteral(NORVALIS_TAHOMA_DIR "/tahoma.ttf");
    case Face::TahomaBold:
        return QStringLiteral(NORVALIS_TAHOMA_DIR "/tahomabd.ttf");
    case Face::LiberationSans:
        return QStringLiteral(NORVALIS_LIBERATION_DIR "/LiberationSans-Regular.ttf");
    case Face::LiberationSansBold:
        return QStringLiteral(NORVALIS_LIBERATION_DIR "/LiberationSans-Bold.ttf");
    }
    return {};
}

void registerBundledFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    useOwnConfiguration();
    for (const Face face : {Face::Tahoma, Face::TahomaBold, Face::LiberationSans, Face::LiberationSansBold}) {
        const QString file = faceFile(face);
        if constexpr (!Embedded) {
            // Given by name, the font engine maps the file and reads it in place.
            QFontDatabase::addApplicationFont(file);
            continue;
        }
        // The fonts are embedded uncompressed; the font engine reads them in
        // place instead of from a copy on the heap.
        const QResource resource(file);
        const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : resource.uncompressedData();
        QFontDatabase::addApplicationFontFromData(bytes);
    }
    QFont::insertSubstitution(QStringLiteral("Arial"), ArialFamily);
}

LineMetrics windowsLineMetrics(const QFont &font)
{
    // Windows asks for the nearest whole pixel size (points x 96 / 72, halves up).
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(std::floor(font.pointSizeF() * 96 / 72 + 0.5));
    const QString key = font.key() + QLatin1Char('/') + QString::number(pixels);
    static QHash<QString, LineMetrics> known;
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;

    QFont sized(font);
    sized.setPixelSize(pixels);
    const QRawFont raw = QRawFont::fromFont(sized);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    LineMetrics metrics;
    if (os2.size() >= 78 && raw.unitsPerEm() > 0) {
        const auto *table = reinterpret_cast<const uchar *>(os2.constData());
        const qreal scale = pixels / raw.unitsPerEm();
        metrics.ascent = int(std::lround(qFromBigEndian<quint16>(table + 74) * scale));
        metrics.descent = int(std::lround(qFromBigEndian<quint16>(table + 76) * scale));
    } else {
        const QFontMetrics qt(sized);
        metrics = {qt.ascent(), qt.descent()};
    }
    known.insert(key, metrics);
    return metrics;
}

QFont tahoma(qreal points, bool bold)
{
    return make(TahomaFamily, points, bold);
}

QFont arial(qreal points, bool bold)
{
    return make(ArialFamily, points, bold);
}

} // namespace norvalis::fonts
