// Writes the program's icon as PNG files of the desktop's icon theme:
// <folder>/hicolor/<n>x<n>/apps/kubNEWSLETTER.png for each size n given.
// Usage: ProgramIconWriter FOLDER SIZE...

#include "core/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    // Built and run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: ProgramIconWriter FOLDER SIZE...\n");
        return 2;
    }
    for (const QString& sizeText : args.mid(2)) {
        const int size = sizeText.toInt();
        const QString folder = args.at(1) + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        if (size <= 0 || !QDir().mkpath(folder) ||
            !Artwork::image(Artwork::ImgProgram, size).save(folder + QStringLiteral("/kubNEWSLETTER.png"))) {
            std::fprintf(stderr, "ProgramIconWriter: cannot write the %s pixel icon\n", qPrintable(sizeText));
            return 1;
        }
    }
    return 0;
}
