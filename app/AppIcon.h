#pragma once

#include <QIcon>
#include <QImage>

namespace vorlane {

// The program's icon, a blue page with lines of text, drawn at any size.
QImage drawAppIcon(int size);
QIcon appIcon();

}  // namespace vorlane
