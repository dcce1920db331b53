#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include <vector>

class QWidget;

// The window's layout tables: every control with its kind, parent, geometry (pixels,
// relative to the parent; for controls on a page, relative to the tab control),
// caption, font, colours and visibility.
namespace vorlane {

enum class ControlKind {
    GroupBox,
    Panel,
    Label,
    Button,
    LineEdit,
    TextBox,
    PathList,  // a list box of file paths
    TextList,  // a list box of GBK texts
    Radio,
    Progress,
    Timer,
};

enum ControlFlag : unsigned {
    kNoFlags = 0,
    kHidden = 1u << 0,
    kChecked = 1u << 1,
    kBold12 = 1u << 2,  // 宋体, 12 pixels, bold
    kBold16 = 1u << 3,  // 宋体, 16 pixels, bold
};

struct ControlSpec {
    ControlKind kind;
    const char* name;
    const char* parent;  // a control's name, or "页:<header>" for a page of 选择夹1
    int left, top, width, height;
    const char* caption;
    unsigned flags = kNoFlags;
    QColor foreground = QColor();
    QColor background = QColor();
    int interval = 0;  // timers: period in milliseconds
};

const QStringList& pageHeaders();
const std::vector<ControlSpec>& controlTable();

// The 宋体 family list at a pixel size.
QFont songtiFont(int pixelSize, bool bold);

}  // namespace vorlane
