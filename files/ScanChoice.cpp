/*
 * Holds the window's folder-scan choices and emits changed only when a value really differs.
 * settings() turns them into FolderScanSettings when a scan asks. The mask line is split into
 * file-system byte masks by splitMasks, and the dialog's text comes back through setMaskText.
 */
#include "ScanChoice.h"

#include <optional>

#include "Controls.h"
#include "Dialogs.h"
#include "QtText.h"

namespace vorlane {

ScanChoice::ScanChoice(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("扫描选择"));
}

void ScanChoice::setIncludesSubfolders(bool on) {
    if (subfolders_ != on) {
        subfolders_ = on;
        emit changed();
    }
}

void ScanChoice::setMaskText(const QString& text) {
    // Trimming before comparing means that typing the same masks again with extra spaces emits no
    // changed.
    const QString trimmed = text.trimmed();
    if (maskText_ != trimmed) {
        maskText_ = trimmed;
        emit changed();
    }
}

FolderScanSettings ScanChoice::settings() const {
    return {subfolders_, splitMasks(maskText_)};
}

void ScanChoice::askForMasks() {
    const std::optional<QString> typed = dialogs().inputText(
        QStringLiteral(
            "只列出符合筛选的文件，几个筛选用空格或分号隔开。\n"
            "一个文件符合好几个时以最后一个为准；! 开头的是排除，"
            "只写排除时其余的文件都列出。\n"
            "* 代表名字里的任意几个字，** 代表任意几层文件夹，名字里的空格写成 \\ 加空格。\n"
            "例如：*.txt !*.bak.txt !**/草稿/**\n"
            "留空时列出路径里有 .txt 的文件；包括子文件夹时列出 *.txt，但不含 *.bak.txt。"),
        QStringLiteral("文件筛选"), maskText_);
    if (typed) {
        setMaskText(*typed);
    }
}

std::vector<std::string> splitMasks(const QString& text) {
    auto separates = [](QChar c) { return c.isSpace() || c == u';' || c == u'；'; };
    std::vector<std::string> masks;
    QString mask;
    auto finish = [&masks, &mask] {
        if (!mask.isEmpty()) {
            masks.push_back(qStringToPath(mask));
            mask.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            mask += c;
            mask += text[++i];
        } else if (separates(c)) {
            finish();
        } else {
            mask += c;
        }
    }
    // finish skips an empty mask, so runs of separators and leading or trailing ones give no empty
    // masks.
    finish();
    return masks;
}

ScanChoice* scanChoiceOf(const QObject* window) {
    return control<ScanChoice>(window, "扫描选择");
}

}  // namespace vorlane
