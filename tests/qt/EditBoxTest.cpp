// Edit boxes hold GBK bytes: what goes in comes back, and characters GBK cannot
// hold are refused where they were typed.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include <memory>
#include <random>
#include <vector>

#include "files/QtText.h"
#include "files/TextBox.h"
#include "files/TextLineEdit.h"

using namespace vorlane;

namespace {
// Types text the way an input method delivers it, as one key event with that text.
void typeText(QWidget* target, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// `lines` over and over until the text holds at least `size` bytes.
QByteArray repeated(const QByteArray& lines, int size) {
    QByteArray text;
    text.reserve(size + lines.size());
    while (text.size() < size) {
        text += lines;
    }
    return text;
}

// What the box shows for `bytes` when they go on screen in one go.
QString shownWhole(Encoding encoding, const QByteArray& bytes) {
    QString shown = textToQString(encoding, std::string_view(bytes.constData(), bytes.size()));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextDocument document;
    document.setPlainText(shown);
    return document.toPlainText();
}

std::string repeatedText(const std::string& unit, std::size_t size) {
    const QByteArray bytes = repeated(QByteArray::fromStdString(unit), static_cast<int>(size));
    return bytes.toStdString();
}

// Everything the box holds, as a copy of all of it gives it.
QString copiedWhole(TextBox& box) {
    box.selectAll();
    box.copy();
    return QApplication::clipboard()->text();
}

// The longest line the view lays out (a block is laid out whole).
int longestShownLine(const TextBox& box) {
    int longest = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        longest = std::max(longest, block.length() - 1);
    }
    return longest;
}

QAction* menuItem(TextBox& box, const QString& text) {
    const std::unique_ptr<QMenu> menu(box.createContextMenu());
    for (QAction* item : menu->actions()) {
        if (item->text() == text) {
            return item;  // owned by the box, not the menu
        }
    }
    return nullptr;
}

// Characters of the encoding (some of four bytes), and bytes that are no character, in
// random order: a line of `size` bytes.
std::string randomLine(std::mt19937& random, const std::vector<std::string>& units,
                       std::size_t size) {
    std::uniform_int_distribution<std::size_t> pick(0, units.size() - 1);
    std::string line;
    line.reserve(size + 4);
    while (line.size() < size) {
        line += units[pick(random)];
    }
    return line;
}
}  // namespace

class EditBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void bytesComeBackExactly() {
        TextLineEdit line;
        TextBox box;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> byte(1, 255);
        for (int round = 0; round < 300; ++round) {
            std::string bytes(static_cast<std::size_t>(round % 50), ' ');
            for (char& b : bytes) {
                b = static_cast<char>(byte(random));
            }
            box.setEncodedText(bytes);
            QCOMPARE(box.encodedText().bytes(), bytes);
            // A single-line box drops line breaks by nature; every other byte survives.
            std::string flat = bytes;
            std::erase_if(flat, [](char c) { return c == '\n' || c == '\r'; });
            line.setEncodedText(flat);
            QCOMPARE(line.encodedText().bytes(), flat);
        }
        QVERIFY(line.maxLength() > 1'000'000);
    }

    void typedTextIsEncodedAndLineBreaksBecomeCrLf() {
        TextBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        QTest::keyClicks(box.viewport(), QStringLiteral("ab"));
        QTest::keyClick(box.viewport(), Qt::Key_Return);
        box.insertPlainText(QStringLiteral("中文"));
        QCOMPARE(box.encodedText().bytes(), std::string("ab\r\n\xD6\xD0\xCE\xC4"));

        // An edit keeps the characters around it as they were: a no-break space, a line
        // separator, a tab.
        const std::string utf8 =
            "a\xC2\xA0"
            "b\xE2\x80\xA8"
            "c\td\r\ne";
        box.setEncoding(Encoding::Utf8);
        box.setEncodedText(utf8);
        box.moveCursor(QTextCursor::End);
        typeText(box.viewport(), QStringLiteral("f"));
        QCOMPARE(box.encodedText().bytes(), utf8 + "f");
    }

    void charactersOutsideGbkAreRefused() {
        TextLineEdit line;
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        line.setFocus();
        typeText(&line, QStringLiteral("甲"));
        typeText(&line, QStringLiteral("😀"));
        typeText(&line, QStringLiteral("b"));
        QCOMPARE(line.encodedText().bytes(), std::string("\xBC\xD7"
                                                         "b"));

        TextBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.insertPlainText(QStringLiteral("x한y"));  // as a paste would insert it
        QCOMPARE(box.encodedText().bytes(), std::string("xy"));
    }

    // Ten megabytes go on screen a piece at a time, between the window's other events: the
    // box reads back whole at once, takes no edits meanwhile, and ends up showing exactly
    // what the whole text shows when set in one go.
    void aLongTextGoesOnScreenInPieces_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("gbk, CR LF lines, 10 MB")
            << int(Encoding::Gbk)
            << repeated(
                   "\xB5\xDA\xD2\xBB\xD5\xC2 chapter one, \xB5\xC4\xC1\xCB\r\n"
                   "\r\nab\xD6\xD0\xCE\xC4 12345\r\n",
                   10 << 20);
        constexpr int k2MB = 2 << 20;
        QTest::newRow("utf-8, mark, four-byte characters, LF")
            << int(Encoding::Utf8)
            << "\xEF\xBB\xBF" + repeated(
                                    "\xE4\xB8\xAD\xE6\x96\x87 \xF0\xA0\x80\x80 x\n"
                                    "\xE2\x80\x94\xC3\xA9\xFF\x80 stray bytes\n",
                                    k2MB);
        QTest::newRow("gb18030, CR only")
            << int(Encoding::Gb18030)
            << repeated("\x81\x30\x81\x30\x95\x32\x82\x36 ab\r\xD6\xD0\r", k2MB);
        // Scrambled texts: lead bytes before line breaks, stray CR, bytes of no character,
        // and so many lines that a piece is cut by its count of lines.
        QTest::newRow("gbk, broken pairs, short lines")
            << int(Encoding::Gbk) << repeated("x\x81\r\n\x80\r\xFF\n\xD6\r\r\n", k2MB);
    }
    void aLongTextGoesOnScreenInPieces() {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        const std::string given(bytes.constData(), bytes.size());
        TextBox box;
        box.setEncoding(static_cast<Encoding>(encoding));
        box.resize(152, 139);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy loaded(&box, &TextBox::loaded);
        box.setEncodedText(given);
        QVERIFY(box.loading());
        QVERIFY(box.isReadOnly());
        QCOMPARE(box.encodedText().bytes(), given);
        const QString whole = shownWhole(static_cast<Encoding>(encoding), bytes);
        QVERIFY(box.toPlainText().size() < whole.size());
        int turns = 0;
        while (box.loading()) {
            QCoreApplication::processEvents();
            ++turns;
        }
        QVERIFY2(turns > 1, qPrintable(QString::number(turns)));
        QCOMPARE(loaded.count(), 1);
        QVERIFY(box.toPlainText() == whole);
        QVERIFY(!box.isReadOnly());
        QVERIFY(!box.document()->isUndoAvailable());  // no undo takes a piece away
        QCOMPARE(box.encodedText().bytes(), given);
    }

    // A new text or a clear replaces a text still going on screen: nothing of the old one
    // comes after it. A box its owner made read-only stays read-only.
    void aNewTextReplacesOneStillLoading() {
        const QByteArray big = repeated("\xB5\xDA\xD2\xBB\xD5\xC2 abc\r\n", 4 << 20);
        const std::string given(big.constData(), big.size());
        TextBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setEncodedText(given);
        QCoreApplication::processEvents();
        QVERIFY(box.loading());
        box.setEncodedText("short\r\ntext");
        QVERIFY(!box.loading());
        QVERIFY(!box.isReadOnly());
        QTest::qWait(20);
        QCOMPARE(box.toPlainText(), QStringLiteral("short\ntext"));
        QCOMPARE(box.encodedText().bytes(), std::string("short\r\ntext"));

        box.setEncodedText(given);
        QCoreApplication::processEvents();
        box.clearText();
        QTest::qWait(20);
        QVERIFY(box.toPlainText().isEmpty());
        QVERIFY(box.encodedText().empty());
        typeText(box.viewport(), QStringLiteral("ok"));
        QCOMPARE(box.encodedText().bytes(), std::string("ok"));

        box.setReadOnly(true);
        box.setEncodedText(given);
        box.finishLoading();
        QVERIFY(!box.loading());
        QVERIFY(box.isReadOnly());
        QCOMPARE(box.toPlainText(), shownWhole(Encoding::Gbk, big));
    }
    // Lines of megabytes go on screen cut into display lines, so that the view never lays
    // out a long line; the cuts are no part of the text: it reads back, and copies, exactly
    // as given, and shows the same characters as the whole text.
    void longLinesAreShownCutAndReadBackExactly_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("gbk, 10 MB on one line")
            << int(Encoding::Gbk)
            << QByteArray::fromStdString(repeatedText(
                   "\xB5\xDA\xD2\xBB\xD5\xC2\xA3\xAC\xCB\xFB\xCB\xB5 2024 \xA1\xB0ok\xA1\xB1",
                   10 << 20));
        std::mt19937 random(25);
        // Lines of every length: long ones, one of exactly a display line and one longer,
        // CR CR LF and a lone CR between them, a lead byte before a line break.
        const std::vector<std::string> gb18030Units = {
            "\x81\x30\x81\x30", "\x95\x32\x82\x36", "\xD6\xD0", "a", "\x81", "\xFF", "\x80",
            "\x81\x30",         "\xA3\xAC"};
        QTest::newRow("gb18030, four-byte characters, stray bytes, lines of all lengths")
            << int(Encoding::Gb18030)
            << QByteArray::fromStdString(randomLine(random, gb18030Units, 1500 << 10) + "\r\r\n" +
                                         std::string(4096, 'a') + "\r\n" + std::string(4097, 'b') +
                                         "\r" + randomLine(random, gb18030Units, 600 << 10) +
                                         "\x81\r\n" + randomLine(random, gb18030Units, 9000));
        // An odd start puts the pairs of UTF-16 units across the cuts.
        const std::vector<std::string> utf8Units = {
            "\xF0\xA0\x80\x80", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD", "\xC3\xA9", "x", "\xC3",
            "\xEF\xBF\xBD"};
        QTest::newRow("utf-8, mark, surrogate pairs across the cuts")
            << int(Encoding::Utf8)
            << QByteArray::fromStdString("\xEF\xBB\xBFx" +
                                         repeatedText("\xF0\xA0\x80\x80", 1 << 20) + "\n" +
                                         randomLine(random, utf8Units, 1 << 20));
    }
    void longLinesAreShownCutAndReadBackExactly() {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        const std::string given = bytes.toStdString();
        TextBox box;
        box.setEncoding(static_cast<Encoding>(encoding));
        box.resize(240, 160);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy loaded(&box, &TextBox::loaded);
        box.setEncodedText(given);
        QCOMPARE(box.encodedText().bytes(), given);
        int turns = 0;
        while (box.loading()) {
            QCoreApplication::processEvents();
            ++turns;
        }
        QVERIFY(turns > 1);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(box.showsLongLinesCut());
        QVERIFY(box.isReadOnly());
        // (4096 units; one more where a pair of UTF-16 units would stand across a cut)
        QVERIFY2(longestShownLine(box) <= 4097, qPrintable(QString::number(longestShownLine(box))));
        QVERIFY(copiedWhole(box) == shownWhole(static_cast<Encoding>(encoding), bytes));
        QCOMPARE(box.encodedText().bytes(), given);

        // Shown whole for editing: the same characters, still the same bytes.
        menuItem(box, QStringLiteral("编辑长行"))->trigger();
        QVERIFY(!box.showsLongLinesCut());
        QVERIFY(!box.isReadOnly());
        QVERIFY(box.toPlainText() == shownWhole(static_cast<Encoding>(encoding), bytes));
        QCOMPARE(box.encodedText().bytes(), given);
        QCOMPARE(loaded.count(), 1);
    }

    // While shown cut, the box moves, scrolls, selects and copies across the cuts and takes
    // no edit, typed, deleted or pasted. 编辑长行 shows the lines whole, and then edits land
    // where they are made and characters the encoding cannot hold are still refused. An
    // owner's read-only holds throughout; a new short text is editable again.
    void aTextShownCutIsEditedOnceShownWhole() {
        // 中文ab: four characters, six bytes.
        const std::string line = repeatedText(
            "\xD6\xD0\xCE\xC4"
            "ab",
            300 << 10);
        const std::string given = "first\r\n" + line + "\r\nlast";
        TextBox box;
        box.resize(240, 160);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        box.setEncodedText(given);
        box.finishLoading();
        QVERIFY(box.showsLongLinesCut());

        box.moveCursor(QTextCursor::End);
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum() / 2);
        QTest::keyClick(box.viewport(), Qt::Key_PageUp);
        QTest::keyClick(box.viewport(), Qt::Key_Home);
        QCoreApplication::processEvents();
        QCOMPARE(box.encodedText().bytes(), given);
        // "first\n" takes positions 0-5; the first cut comes after 4096 characters of the
        // long line, at 6 + 4096. Characters 4094 to 4097 of the line are "ab中文".
        QTextCursor across = box.textCursor();
        across.setPosition(6 + 4094);
        across.setPosition(6 + 4099, QTextCursor::KeepAnchor);
        box.setTextCursor(across);
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab中文"));

        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClicks(box.viewport(), QStringLiteral("xyz"));
        typeText(box.viewport(), QStringLiteral("中"));
        for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return}) {
            QTest::keyClick(box.viewport(), key);
        }
        QTest::keyClick(box.viewport(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box.viewport(), Qt::Key_X, Qt::ControlModifier);
        QVERIFY(!box.document()->isModified());
        QCOMPARE(box.encodedText().bytes(), given);

        menuItem(box, QStringLiteral("编辑长行"))->trigger();
        QVERIFY(menuItem(box, QStringLiteral("编辑长行")) == nullptr);
        QTextCursor at = box.textCursor();
        at.setPosition(6 + 4097);  // after 中 of the line's character 4096
        box.setTextCursor(at);
        typeText(box.viewport(), QStringLiteral("x"));
        typeText(box.viewport(), QStringLiteral("😀"));
        QTest::keyClick(box.viewport(), Qt::Key_Backspace);  // the x again
        QTest::keyClick(box.viewport(), Qt::Key_Backspace);  // 中
        box.moveCursor(QTextCursor::End);
        typeText(box.viewport(), QStringLiteral("！"));
        const std::size_t zhong = 4096 / 4 * 6;  // byte offset of character 4096 (中)
        QCOMPARE(box.encodedText().bytes(),
                 "first\r\n" + line.substr(0, zhong) + line.substr(zhong + 2) + "\r\nlast\xA3\xA1");
        QTest::keyClick(box.viewport(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.encodedText().bytes(),
                 "first\r\n" + line.substr(0, zhong) + line.substr(zhong + 2) + "\r\nlast");

        // A new text, short: editable at once. Read-only by the owner: always.
        box.setEncodedText(given);
        box.finishLoading();
        box.setEncodedText("ab");
        QVERIFY(!box.isReadOnly());
        box.setReadOnly(true);
        box.setEncodedText(given);
        box.finishLoading();
        QVERIFY(box.isReadOnly());
        menuItem(box, QStringLiteral("编辑长行"))->trigger();
        QVERIFY(box.isReadOnly());
        QCOMPARE(box.encodedText().bytes(), given);
        box.clearText();
        QVERIFY(box.isReadOnly());
    }
};

QTEST_MAIN(EditBoxTest)
#include "EditBoxTest.moc"
