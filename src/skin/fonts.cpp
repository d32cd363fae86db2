// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/fonts.h"

#include <QFontDatabase>
#include <QResource>

namespace norvalis::fonts {

namespace {
const QString TahomaFamily = QStringLiteral("Tahoma");
const QString ArialFamily = QStringLiteral("Liberation Sans");

QFont make(const QString &family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
} // namespace

void registerBundledFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char *file : {":/fonts/tahoma.ttf", ":/fonts/tahomabd.ttf", ":/fonts/LiberationSans-Regular.ttf",
                             ":/fonts/LiberationSans-Bold.ttf"}) {
        // The fonts are embedded uncompressed; the font engine reads them in
        // place instead of from a copy on the heap.
        const QResource resource(QString::fromLatin1(file));
        const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : resource.uncompressedData();
        QFontDatabase::addApplicationFontFromData(bytes);
    }
    QFont::insertSubstitution(QStringLiteral("Arial"), ArialFamily);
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
