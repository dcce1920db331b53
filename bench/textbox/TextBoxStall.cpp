// How long a text box holds the window while a long text goes on screen: the longest gap
// between two deliveries of a 5 ms timer, from the moment the text is given until it is all
// shown and painted, for
//  - a 10 MB single-line GBK text into an empty box (the encrypt page's box),
//  - the same over a 10 MB single-line text already shown,
//  - a 10 MB single-line text of kept non-Chinese characters, as the split page shows it
//    (emptied first, then given the result, in the split page's smaller box),
//  - a 10 MB text of ordinary short lines (for comparison),
// and then the longest gap while the box scrolls to the end, to the middle and back, and
// when the user asks to edit the long line (it is then laid out whole).
// Prints the numbers; the goal is under 200 ms for all but 编辑长行.
// Usage: QT_QPA_PLATFORM=offscreen build/bench_textbox_stall [megabytes]
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "files/TextBox.h"

using namespace vorlane;

namespace {

// Runs `step` from inside the event loop and reports the longest gap between ticks of a
// 5 ms timer until `done` holds and another 300 ms have passed (paints, late layout).
qint64 longestGap(const std::function<void()>& step, const std::function<bool()>& done) {
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceLast.restart()); });
    sinceLast.start();
    probe.start();
    QTimer::singleShot(0, step);
    QElapsedTimer total;
    total.start();
    qint64 doneAt = -1;
    while (doneAt < 0 || total.elapsed() < doneAt + 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (doneAt < 0 && total.elapsed() > 10 && done()) {
            doneAt = total.elapsed();
        }
    }
    longest = std::max(longest, sinceLast.elapsed());
    return longest;
}

std::string oneLine(const std::string& unit, std::size_t size) {
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size) {
        text += unit;
    }
    return text;
}

void report(const char* what, qint64 gap, QElapsedTimer& clock) {
    std::printf("%-58s longest gap %5lld ms  (%.2f s in all)\n", what, static_cast<long long>(gap),
                clock.elapsed() / 1000.0);
    std::fflush(stdout);
}

void scrollAround(TextBox& box, const char* what) {
    QScrollBar* bar = box.verticalScrollBar();
    QElapsedTimer clock;
    clock.start();
    const qint64 gap = longestGap(
        [&] {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            bar->setValue(bar->maximum() / 2);
            QCoreApplication::processEvents();
            bar->setValue(0);
        },
        [] { return true; });
    report(what, gap, clock);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::size_t size = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10) << 20;
    // Chinese text with some ASCII, as a novel stored without line breaks.
    const std::string chinese = oneLine(
        "\xB5\xDA\xD2\xBB\xD5\xC2\xA3\xAC\xCB\xFB\xCB\xB5\xA3\xBA\xA1\xB0\xD6\xD0\xCE\xC4"
        " 2024\xA1\xB1",
        size);
    const std::string latin = oneLine("Hello, 2024! (a-b) x=1; ", size);
    const std::string lines = oneLine("\xB5\xDA\xD2\xBB\xD5\xC2 chapter one\r\n", size);

    TextBox box;
    box.resize(240, 160);  // the encrypt page's box
    box.show();
    QElapsedTimer clock;

    auto load = [&](const char* what, const std::string& text) {
        clock.start();
        const qint64 gap =
            longestGap([&] { box.setEncodedText(text); }, [&] { return !box.loading(); });
        report(what, gap, clock);
        if (box.encodedText().bytes() != text) {
            std::printf("  !! the box does not give back the text it was given\n");
        }
    };
    load("10 MB single line (GBK) into an empty box", chinese);
    scrollAround(box, "  scroll to the end, the middle, the start");
    load("10 MB single line over a 10 MB single line", chinese);
    load("10 MB of short lines over a 10 MB single line", lines);
    load("10 MB single line over 10 MB of short lines", chinese);

    TextBox split;
    split.resize(152, 139);  // the split page's result box
    split.show();
    clock.start();
    const qint64 gap = longestGap(
        [&] {
            split.clearText();
            split.setEncodedText(latin);
        },
        [&] { return !split.loading(); });
    report("split result: 10 MB single line of non-Chinese characters", gap, clock);
    scrollAround(split, "  scroll to the end, the middle, the start");

    // 编辑长行 lays the long line out whole, when the user asks for it; a new text then
    // replaces the whole line.
    clock.start();
    report("  编辑长行: the 10 MB line shown whole for editing",
           longestGap([&] { split.showLinesWhole(); }, [] { return true; }), clock);
    clock.start();
    report("  then a 10 MB single line over it",
           longestGap([&] { split.setEncodedText(latin); }, [&] { return !split.loading(); }),
           clock);
    return 0;
}
