/*
 * Paints the program icon in code rather than loading it from a file. drawAppIcon draws onto a
 * transparent square image in a 32-unit coordinate space scaled to the requested size. appIcon
 * gathers six such renderings into one QIcon, so Qt can pick the closest size wherever the icon
 * appears.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlane {

QImage drawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 32 × 32 grid; at size 64 the scale is 2, so the page's corner
    // at (27, 30) lands at (54, 60).
    painter.scale(size / 32.0, size / 32.0);

    // The page, with its top-right corner folded over.
    QPainterPath page;
    page.moveTo(6, 2);
    page.lineTo(21, 2);
    page.lineTo(27, 8);
    page.lineTo(27, 30);
    page.lineTo(6, 30);
    page.closeSubpath();
    QLinearGradient fill(0, 2, 0, 30);
    fill.setColorAt(0, QColor(92, 160, 232));
    fill.setColorAt(1, QColor(38, 98, 186));
    painter.setPen(QPen(QColor(20, 62, 130), 1));
    painter.setBrush(fill);
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(21, 2);
    fold.lineTo(21, 8);
    fold.lineTo(27, 8);
    fold.closeSubpath();
    painter.setBrush(QColor(186, 216, 250));
    painter.drawPath(fold);

    // Lines of text.
    painter.setPen(QPen(QColor(255, 255, 255, 235), 1.6, Qt::SolidLine, Qt::RoundCap));
    const int widths[] = {10, 14, 15, 12, 15, 9};
    for (int line = 0; line < 6; ++line) {
        // Lines start at 11.5 and sit 3.2 units apart, so the sixth is at 11.5 + 5 × 3.2 = 27.5,
        // just inside the page's bottom edge at 30.
        const double y = 11.5 + line * 3.2;
        painter.drawLine(QPointF(9.5, y), QPointF(9.5 + widths[line], y));
    }
    painter.end();
    return image;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(drawAppIcon(size)));
    }
    return icon;
}

}  // namespace vorlane
