// SPDX-License-Identifier: GPL-3.0-or-later
// make-atlas: draws the skin atlas and the program icon.
//
//   make-atlas [--fonts DIR] [--icon FILE.png] [--hicolor DIR] ATLAS.bmp
//
// The atlas is written as an uncompressed 24-bit bitmap; the same inputs always
// give the same bytes.

#include "skin/art/art.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

using namespace norvalis;

namespace {

QImage drawAtlas()
{
    // RGB888 gives the 24-bit pixels that the bitmap is written with.
    QImage out = art::drawAtlas(1).convertToFormat(QImage::Format_RGB888);
    // The resolution is set explicitly, so the bitmap's header fields do not vary between runs.
    out.setDotsPerMeterX(3780); // 96 dots per inch
    out.setDotsPerMeterY(3780);
    return out;
}

bool save(const QImage &image, const QString &path, const char *format)
{
    // Missing parent directories are created first. The result is not checked, so a failure here
    // shows up as the writer's error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        std::fprintf(stderr, "make-atlas: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The tool never shows a window; it needs the application only for fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the skin atlas and the program icon."));
    parser.addHelpOption();
    const QCommandLineOption fonts(QStringLiteral("fonts"), QStringLiteral("Directory of the bundled fonts."),
                                   QStringLiteral("dir"), QStringLiteral(NORVALIS_FONTS_DIR));
    const QCommandLineOption icon(QStringLiteral("icon"), QStringLiteral("Also write the 256 x 256 icon here."),
                                  QStringLiteral("file"));
    const QCommandLineOption hicolor(QStringLiteral("hicolor"),
                                     QStringLiteral("Also write the icon theme sizes under this directory."),
                                     QStringLiteral("dir"));
    parser.addOptions({fonts, icon, hicolor});
    parser.addPositionalArgument(QStringLiteral("atlas"), QStringLiteral("Output bitmap."));
    parser.process(app);
    // Zero or several outputs print the help and exit with status 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString font = QDir(parser.value(fonts)).filePath(QStringLiteral("LiberationSans-Bold.ttf"));
    // The font is loaded before anything is drawn; if it fails, no file is written.
    if (!art::loadWordMarkFont(font)) {
        std::fprintf(stderr, "make-atlas: cannot load the font %s\n", qPrintable(font));
        return 1;
    }
    // Each failed write stops the tool with status 1, leaving any files already written in place.
    if (!save(drawAtlas(), parser.positionalArguments().first(), "BMP"))
        return 1;
    if (parser.isSet(icon) && !save(art::renderIcon(256), parser.value(icon), "PNG"))
        return 1;
    if (parser.isSet(hicolor)) {
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QString path =
                QStringLiteral("%1/%2x%2/apps/norvalis-numbers.png").arg(parser.value(hicolor)).arg(size);
            if (!save(art::renderIcon(size), path, "PNG"))
                return 1;
        }
    }
    return 0;
}
