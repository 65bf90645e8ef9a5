// Draws the program's SVG pictures to PNG files ahead of time, for a build of the program that has no SVG renderer
// of its own (see prerendered/QSvgRenderer).
//
//     prerender_art <scale> <output folder> <picture.svg>...
//
// writes <output folder>/<picture>.png for every picture, <scale> times its drawn size, noting the scale in the file.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool ok = false;
    const int scale = args.size() >= 4 ? args.at(1).toInt(&ok) : 0;
    if (!ok || scale < 1 || scale > 8) {
        std::fprintf(stderr, "usage: prerender_art <scale 1-8> <output folder> <picture.svg>...\n");
        return 2;
    }
    const QDir out(args.at(2));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "prerender_art: cannot make %s\n", qPrintable(args.at(2)));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        QSvgRenderer renderer(args.at(i));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "prerender_art: cannot read %s\n", qPrintable(args.at(i)));
            return 1;
        }
        QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
        }
        image.setText(QStringLiteral("Scale"), QString::number(scale));
        const QString file = out.filePath(QFileInfo(args.at(i)).completeBaseName() + QStringLiteral(".png"));
        QImageWriter writer(file, "png");
        if (!writer.write(image)) {
            std::fprintf(stderr, "prerender_art: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
