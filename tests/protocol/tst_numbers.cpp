/*
 * Tests reading numbers from text, rounding them into narrow integers and writing them back as
 * text. Each test but the last is a pair: the function ending in _data fills a table, and its
 * namesake runs once for each row. Refused input is kept in the tables as a marker value, since a
 * column holds one plain type. The locale test changes state of the whole process and puts it back
 * before it checks anything. The last test chains writing and reading, so it needs both directions
 * to agree.
 */
#include <clocale>
#include <cmath>
#include <limits>

#include <QLocale>
#include <QTest>

#include "protocol/numbers.h"

using namespace protocol;

namespace {
// Fills the value column of refused texts, where it is not compared, and serves as an input that
// no integer conversion accepts.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
// Lies far outside the byte, int16 and int32 ranges, so it cannot be mistaken for a converted
// value.
constexpr qint64 Fails = std::numeric_limits<qint64>::min();
} // namespace

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    // One row a text: whether it is numeric and what it reads as.
    void textToNumber_data() {
        // QFETCH finds a column by its name and type, so a renamed or retyped column must be
        // changed in the test function too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        QTest::newRow("25") << "25" << true << 25.0;
        QTest::newRow("12.3") << "12.3" << true << 12.3;
        QTest::newRow("blanks around") << "  7  " << true << 7.0;
        QTest::newRow("tab around") << "\t7\t" << true << 7.0;
        QTest::newRow("plus sign") << "+5" << true << 5.0;
        QTest::newRow("minus sign") << "-2.5" << true << -2.5;
        QTest::newRow("-0") << "-0" << true << -0.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("exponent upper, signed") << "2.5E-1" << true << 0.25;
        QTest::newRow(".5") << ".5" << true << 0.5;
        QTest::newRow("5.") << "5." << true << 5.0;
        // 1e-400 is below the smallest double yet still numeric, whereas 1e400 further down is
        // refused.
        QTest::newRow("underflow reads as 0") << "1e-400" << true << 0.0;
        // 205 characters in all: length alone must not make a text non-numeric.
        QTest::newRow("long, leading zeros") << "+" + QString(200, u'0') + "12.5" << true << 12.5;
        // Whole numbers of up to 15 digits are read without a decimal conversion; longer ones with it.
        QTest::newRow("15 digits") << "-999999999999999" << true << -999999999999999.0;
        // This is 2^53 + 1, which no double can hold; the tie goes to the even neighbour, 2^53.
        QTest::newRow("16 digits") << "9007199254740993" << true << 9007199254740992.0;
        QTest::newRow("leading zeros") << "007" << true << 7.0;
        // Underflow keeps the sign: the result is -0.0, which the signbit check tells from 0.0.
        QTest::newRow("long underflow") << "-0." + QString(400, u'0') + "1" << true << -0.0;
        QTest::newRow("long, letter at the end") << QString(200, u'1') + "x" << false << NotANumber;
        QTest::newRow("empty") << "" << false << NotANumber;
        QTest::newRow("blank") << " " << false << NotANumber;
        QTest::newRow("abc") << "abc" << false << NotANumber;
        QTest::newRow("point alone") << "." << false << NotANumber;
        QTest::newRow("sign alone") << "-" << false << NotANumber;
        QTest::newRow("exponent without digits") << "1e" << false << NotANumber;
        QTest::newRow("1e400 overflows") << "1e400" << false << NotANumber;
        QTest::newRow("1e309 overflows") << "1e309" << false << NotANumber;
        // The C library's strtod would take this as 16, and would also take the NaN and infinity
        // spellings below; here they are all refused.
        QTest::newRow("0x10") << "0x10" << false << NotANumber;
        QTest::newRow("&H10") << "&H10" << false << NotANumber;
        QTest::newRow("NaN") << "NaN" << false << NotANumber;
        QTest::newRow("Infinity") << "Infinity" << false << NotANumber;
        QTest::newRow("inf") << "inf" << false << NotANumber;
        QTest::newRow("full-width digits") << QString::fromUtf8("１２") << false << NotANumber;
        // U+3000 counts as a space in Unicode, so trimming with QString::trimmed would let this
        // text through as 7.
        QTest::newRow("full-width blank") << QString::fromUtf8("\u30007") << false << NotANumber;
        QTest::newRow("decimal comma") << "12,3" << false << NotANumber;
        QTest::newRow("blank inside") << "1 2" << false << NotANumber;
        QTest::newRow("blank after sign") << "- 5" << false << NotANumber;
        QTest::newRow("two points") << "1.2.3" << false << NotANumber;
        // An octal escape ends after three digits, so the text is 1, NUL, 2. Without the explicit
        // length 3 it would stop at the NUL and read as a numeric "1".
        QTest::newRow("NUL inside") << QString::fromLatin1("1\0002", 3) << false << NotANumber;
        QTest::newRow("trailing letter") << "5a" << false << NotANumber;
    }
    // IsNumericText and TextToNumber must agree on every row: a text is numeric exactly when a
    // value comes back.
    void textToNumber() {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(IsNumericText(text), numeric);
        const std::optional<double> number = TextToNumber(text);
        QCOMPARE(number.has_value(), numeric);
        if (numeric) {
            QCOMPARE(*number, value);
            // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
            QCOMPARE(std::signbit(*number), std::signbit(value));
        }
    }

    // Reading does not follow the process locale or Qt's default locale.
    void localeIndependent_data() {
        QTest::addColumn<QString>("cLocale");
        QTest::addColumn<QLocale::Language>("qtLanguage");
        QTest::newRow("German") << "de_DE.UTF-8" << QLocale::German;
        QTest::newRow("Chinese") << "zh_CN.UTF-8" << QLocale::Chinese;
    }
    void localeIndependent() {
        QFETCH(QString, cLocale);
        QFETCH(QLocale::Language, qtLanguage);
        // Copied into a string because the next setlocale call may overwrite the buffer the
        // returned pointer refers to.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, cLocale.toLatin1().constData()); // may be missing; Qt's default still changes
        QLocale::setDefault(QLocale(qtLanguage));
        const std::optional<double> value = TextToNumber(u"12.3");
        const QString text = NumberText(12.3);
        const bool commaRefused = !IsNumericText(u"12,3");
        // Restored before the first check: a failing QVERIFY returns at once and would leave the
        // changed locale to the tests that follow.
        std::setlocale(LC_ALL, previous.c_str());
        QLocale::setDefault(QLocale::c());
        QVERIFY(value.has_value());
        QCOMPARE(*value, 12.3);
        QCOMPARE(text, QStringLiteral("12.3"));
        QVERIFY(commaRefused);
    }

    void intPart_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.9") << 2.9 << 2.0;
        // Rounds down, not towards zero: cutting off the fraction would give -1.
        QTest::newRow("-1.5") << -1.5 << -2.0;
        QTest::newRow("-0.4") << -0.4 << -1.0;
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("7") << 7.0 << 7.0;
    }
    void intPart() {
        QFETCH(double, x);
        QTEST(IntPart(x), "expected");
    }

    // Rounding halves to even, and the range of each conversion (F: the conversion fails).
    void conversions_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("byte");
        QTest::addColumn<qint64>("int16");
        QTest::addColumn<qint64>("int32");
        const qint64 F = Fails;
        // The LL suffix matters: a plain 0 is an int, and QTest rejects data whose type differs
        // from the column's qint64.
        QTest::newRow("0.5") << 0.5 << 0LL << 0LL << 0LL;
        QTest::newRow("1.5") << 1.5 << 2LL << 2LL << 2LL;
        QTest::newRow("2.5") << 2.5 << 2LL << 2LL << 2LL;
        QTest::newRow("3.5") << 3.5 << 4LL << 4LL << 4LL;
        QTest::newRow("-2.5") << -2.5 << F << -2LL << -2LL;
        QTest::newRow("-0.4") << -0.4 << 0LL << 0LL << 0LL;
        // The range is checked after rounding: -0.5 goes to the even 0 and fits a byte, while -0.6
        // goes to -1 and fails.
        QTest::newRow("-0.5") << -0.5 << 0LL << 0LL << 0LL;
        QTest::newRow("-0.6") << -0.6 << F << -1LL << -1LL;
        QTest::newRow("255.4") << 255.4 << 255LL << 255LL << 255LL;
        // The tie goes to the even 256, one past the largest byte.
        QTest::newRow("255.5") << 255.5 << F << 256LL << 256LL;
        QTest::newRow("300") << 300.0 << F << 300LL << 300LL;
        QTest::newRow("32767.5") << 32767.5 << F << F << 32768LL;
        // The tie goes to the even -32768, which still fits; at the upper end 32767.5 goes to
        // 32768 and fails.
        QTest::newRow("-32768.5") << -32768.5 << F << -32768LL << -32768LL;
        QTest::newRow("60000.6") << 60000.6 << F << F << 60001LL;
        QTest::newRow("2147483647.4") << 2147483647.4 << F << F << 2147483647LL;
        QTest::newRow("2147483647.5") << 2147483647.5 << F << F << F;
        QTest::newRow("-2147483648.5") << -2147483648.5 << F << F << -2147483648LL;
        QTest::newRow("NaN") << NotANumber << F << F << F;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << F << F << F;
    }
    void conversions() {
        QFETCH(double, x);
        // Generic because the three results differ in type. It tests whether a value is present,
        // so a converted 0 stays 0 and does not become Fails.
        const auto asNumber = [](auto result) { return result ? qint64(*result) : Fails; };
        QTEST(asNumber(ToByte(x)), "byte");
        QTEST(asNumber(ToInt16(x)), "int16");
        QTEST(asNumber(ToInt32(x)), "int32");
    }

    void numberText_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("25") << 25.0 << "25";
        QTest::newRow("12.3") << 123 / 10.0 << "12.3";
        QTest::newRow("1") << 10 / 10.0 << "1";
        QTest::newRow("0") << 0.0 << "0";
        // The sign is dropped in writing, although reading "-0" keeps it.
        QTest::newRow("-0") << -0.0 << "0";
        QTest::newRow("6553.4") << 65534 / 10.0 << "6553.4";
        QTest::newRow("0.1") << 1 / 10.0 << "0.1";
        QTest::newRow("65536") << 65536.0 << "65536";
        // Six significant digits, the default of QString::number, would give 1e+06.
        QTest::newRow("1000000 stays plain") << 1e6 << "1000000";
        QTest::newRow("2147483647") << 2147483647.0 << "2147483647";
        QTest::newRow("-3") << -3.0 << "-3";
        QTest::newRow("9600") << 9600.0 << "9600";
        // Whole numbers and tenths below 1e14 are written without a decimal conversion, larger ones
        // with it: the same digits.
        QTest::newRow("999999999999999") << 999999999999999.0 << "999999999999999";
        QTest::newRow("-1e15") << -1e15 << "-1000000000000000";
        QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
        QTest::newRow("99999999999999") << 99999999999999.0 << "99999999999999";
        QTest::newRow("1e14") << 1e14 << "100000000000000";
        QTest::newRow("-0.5") << -0.5 << "-0.5";
        QTest::newRow("-12.3") << -123 / 10.0 << "-12.3";
        // The largest tenth below the 1e14 limit; the next row lies just above it and must still
        // show its one decimal.
        QTest::newRow("99999999999999.9") << 999999999999999 / 10.0 << "99999999999999.9";
        QTest::newRow("100000000000000.1") << 1000000000000001 / 10.0 << "100000000000000.1";
        // Other fractions go through the decimal conversion.
        QTest::newRow("0.25") << 0.25 << "0.25";
        QTest::newRow("1.05") << 1.05 << "1.05";
        // The sum is not the double nearest to 0.3, so all 17 digits are needed for the text to
        // read back as the same value.
        QTest::newRow("0.30000000000000004") << 0.1 + 0.2 << "0.30000000000000004";
    }
    void numberText() {
        QFETCH(double, x);
        QTEST(NumberText(x), "text");
    }

    // A counter read from its caption, increased and written back, survives the round trip.
    void counterRoundTrip() {
        // Three steps lead through 65535 and 65536 to 65537, past the 16-bit limit without
        // wrapping.
        QString caption = QStringLiteral("65534");
        for (int i = 0; i < 3; ++i) {
            // Dereferenced unchecked, so this relies on NumberText writing only what TextToNumber
            // accepts.
            caption = NumberText(*TextToNumber(caption) + 1);
        }
        QCOMPARE(caption, QStringLiteral("65537"));
    }
};

// Makes a main without an application object, so tests added here cannot rely on an event loop.
// The moc include must stay below, because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
