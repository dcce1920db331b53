// Edit boxes hold GBK bytes: what goes in comes back, and characters GBK cannot
// hold are refused where they were typed.
#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <random>

#include "files/TextBox.h"
#include "files/TextLineEdit.h"

using namespace vorlane;

namespace {
// Types text the way an input method delivers it, as one key event with that text.
void typeText(QWidget* target, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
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
};

QTEST_MAIN(EditBoxTest)
#include "EditBoxTest.moc"
