// The converter rules, as a table of inputs and the exact PGN text they give.

#include "converter.h"

#include <QTest>

using namespace Kestrov;

namespace {

// A byte string that may hold NUL bytes.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// Each input line without terminator; each output line gets CR LF.
std::string Convert(const QList<QByteArray>& lines) {
    ConverterValues values;
    ResetConverter(values);
    for (const QByteArray& line : lines)
        ApplyRules(values, std::string_view(line.constData(), line.size()));
    return values.pgnText;
}

std::string CrLfLines(const QList<QByteArray>& lines) {
    std::string text;
    for (const QByteArray& line : lines)
        text.append(line.constData(), line.size()).append("\r\n");
    return text;
}

} // namespace

class TestConverter : public QObject {
    Q_OBJECT

  private slots:
    void rules_data();
    void rules();
    void resetStartsAfresh();
};

void TestConverter::rules_data() {
    QTest::addColumn<QList<QByteArray>>("input");
    QTest::addColumn<QList<QByteArray>>("output");

    QTest::newRow("worked example")
        << QList<QByteArray>{"[Event \"Study 1\"]", "[White \"Mate in 2\"]", "8/8/8/8/8/8/6k1/4K2R",
                             "[Event \"Study 2\"]", "[Black \"Draw\"]",      "8/8/8/8/8/8/5kq1/7K"}
        << QList<QByteArray>{"[Event \"Study 1\"]",
                             "[White \"White to move\"]",
                             "[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]",
                             "*",
                             "[Event \"Study 2\"]",
                             "[White \"Black to move\"]",
                             "[FEN \"8/8/8/8/8/8/5kq1/7K b\"]",
                             "*"};

    QTest::newRow("positions only: the first one alone, black without a mark")
        << QList<QByteArray>{"8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/k6K", "4k3/8/8/8/8/8/8/4K3"}
        << QList<QByteArray>{"[White \"Black to move\"]", "[FEN \"8/8/8/8/8/8/8/K6k\"]", "*"};

    QTest::newRow("a full FEN with side w is white, whatever the marker")
        << QList<QByteArray>{"[Black \"x\"]", "8/8/8/8/8/8/8/K6k w - - 0 1"}
        << QList<QByteArray>{"[White \"White to move\"]", "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1 b\"]",
                             "*"};

    QTest::newRow("tag names match case-sensitively")
        << QList<QByteArray>{"[event \"x\"]", "[white \"y\"]", "8/8/8/8/8/8/8/K6k"}
        << QList<QByteArray>{"[White \"Black to move\"]", "[FEN \"8/8/8/8/8/8/8/K6k\"]", "*"};

    QTest::newRow("EventDate counts as Event; a dated tag line after it is the position")
        << QList<QByteArray>{"[EventDate \"2003.08.02\"]", "[Date \"2003/08/02\"]",
                             "8/8/8/8/8/8/8/K6k"}
        << QList<QByteArray>{"[EventDate \"2003.08.02\"]", "[White \"Black to move\"]",
                             "[FEN \"[Date \"2003/08/02\"]\"]", "*"};

    QTest::newRow("an Event line with a slash is an Event line")
        << QList<QByteArray>{"[Event \"a/b\"]", "8/8 w"}
        << QList<QByteArray>{"[Event \"a/b\"]", "[White \"White to move\"]", "[FEN \"8/8 w\"]",
                             "*"};

    QTest::newRow("Ask becomes Event and silences later Event lines")
        << QList<QByteArray>{"[Event \"E1\"]", "1/1", "[Ask \"Ask me\"]", "2/2",
                             "[Event \"E3\"]", "3/3", "[AskAsk]",         "4/4"}
        << QList<QByteArray>{"[Event \"E1\"]",
                             "[White \"Black to move\"]",
                             "[FEN \"1/1\"]",
                             "*",
                             "[Event \"Event me\"]",
                             "[White \"Black to move\"]",
                             "[FEN \"2/2\"]",
                             "*",
                             "[White \"Black to move\"]",
                             "[FEN \"3/3\"]",
                             "*",
                             "[EventEvent]",
                             "[White \"Black to move\"]",
                             "[FEN \"4/4\"]",
                             "*"};

    QTest::newRow("markers: WhiteElo sets w, a later Black line b, kept across ignored lines")
        << QList<QByteArray>{"1/1",          "[WhiteElo \"2700\"]", "[Black \"B\"]",
                             "[Site \"s\"]", "[Event \"E\"]",       "2/2"}
        << QList<QByteArray>{"[White \"Black to move\"]", "[FEN \"1/1\"]",   "*", "[Event \"E\"]",
                             "[White \"Black to move\"]", "[FEN \"2/2 b\"]", "*"};

    QTest::newRow("the marker is used once")
        << QList<QByteArray>{"[White \"W\"]", "1/1", "[Event \"E\"]", "2/2"}
        << QList<QByteArray>{"[White \"White to move\"]", "[FEN \"1/1 w\"]", "*", "[Event \"E\"]",
                             "[White \"Black to move\"]", "[FEN \"2/2\"]",   "*"};

    QTest::newRow("trailing spaces stay inside the tag, before the marker")
        << QList<QByteArray>{"[White \"W\"]", "8/8  "}
        << QList<QByteArray>{"[White \"White to move\"]", "[FEN \"8/8   w\"]", "*"};

    QTest::newRow("lines with ] or ; are not positions before a tag line")
        << QList<QByteArray>{"[Site \"a/b\"]", "1/1; comment", "2/2"}
        << QList<QByteArray>{"[White \"Black to move\"]", "[FEN \"2/2\"]", "*"};

    QTest::newRow("while a position is expected, any line with a slash is taken")
        << QList<QByteArray>{"[Event \"E\"]", "[Site \"x\"]", "", "1/1; mate in 2"}
        << QList<QByteArray>{"[Event \"E\"]", "[White \"Black to move\"]",
                             "[FEN \"1/1; mate in 2\"]", "*"};

    QTest::newRow("empty lines change nothing")
        << QList<QByteArray>{"", "[Black \"B\"]", "", "[Event \"E\"]", "", "", "1/1", "", "2/2"}
        << QList<QByteArray>{"[Event \"E\"]", "[White \"Black to move\"]", "[FEN \"1/1 b\"]", "*"};

    QTest::newRow("bytes pass through unchanged")
        << QList<QByteArray>{Bytes("[Event \"Caf\xe9 \xc3\xa9\0\x01\"]"), Bytes("r\xffk/8\0")}
        << QList<QByteArray>{Bytes("[Event \"Caf\xe9 \xc3\xa9\0\x01\"]"),
                             "[White \"Black to move\"]", Bytes("[FEN \"r\xffk/8\0\"]"), "*"};

    QTest::newRow("nothing recognised")
        << QList<QByteArray>{"[Site \"x\"]", "hello", "", "[Round \"1\"]"} << QList<QByteArray>{};
}

void TestConverter::rules() {
    QFETCH(QList<QByteArray>, input);
    QFETCH(QList<QByteArray>, output);
    QCOMPARE(Convert(input), CrLfLines(output));
}

void TestConverter::resetStartsAfresh() {
    ConverterValues values;
    ApplyRules(values, "[Ask \"a\"]");
    ApplyRules(values, "[White \"w\"]");
    ResetConverter(values);
    QCOMPARE(values.state, std::int16_t(Initial));
    QVERIFY(values.sideMarker.empty());
    QVERIFY(!values.askSeen);
    QVERIFY(values.pgnText.empty());
    ApplyRules(values, "[Event \"E\"]");
    QCOMPARE(values.pgnText, std::string("[Event \"E\"]\r\n"));
}

QTEST_APPLESS_MAIN(TestConverter)
#include "test_converter.moc"
