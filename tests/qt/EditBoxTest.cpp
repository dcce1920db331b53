// Edit boxes hold GBK bytes: what goes in comes back, and characters GBK cannot
// hold are refused where they were typed.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <random>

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
        // A line longer than a piece goes on screen whole, still between events.
        QTest::newRow("lines longer than a piece")
            << int(Encoding::Gbk) << repeated(repeated("\xD6\xD0a", 400 << 10) + "\r\n", k2MB);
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
};

QTEST_MAIN(EditBoxTest)
#include "EditBoxTest.moc"
