// Renders the window's own icon (the same drawing the window uses at run time) into an
// icon theme tree: OUT-DIR/<N>x<N>/apps/vorlane.png for every size N given.
// Usage: vorlane_icon OUT-DIR SIZE...
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

#include "app/AppIcon.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT-DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
        // Icon themes stop at 512; a size past that is a typing slip, not an icon.
        if (!number || size < 16 || size > 512) {
            std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + QStringLiteral("/vorlane.png");
        if (!QDir().mkpath(folder) || !vorlane::drawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
