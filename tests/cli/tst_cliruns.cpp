// Runs of the real vt28c71 program: against the simulated sensor, against answers the test scripts
// byte for byte, on ports that others hold, and with bad usage. Each run's output, error line and
// exit status.

#include <csignal>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "serial/ttyport.h"
#include "tests/cli/clirunner.h"
#include "tests/support/holdingprocess.h"
#include "tests/support/simprocess.h"

using testsupport::CliRun;

namespace {

// A pattern, not plain text, hence the escaped dots. Anchored at both ends, it fails when other
// text surrounds the readings. The values are those of the registers 007B (123 tenths) and 01C8
// (456 tenths).
const QString ReadingsLine = QStringLiteral("^PM2\\.5 12\\.3 ug/m3  PM10 45\\.6 ug/m3\\n$");
// Address 01, function 03, first register 0000, count 0002, then the CRC with its low byte first.
// scriptedAnswers() compares it as text, so the upper case and the single spaces matter.
const QString ReadRequest = QStringLiteral("01 03 00 00 00 02 C4 0B");
// How long a run that gets its answers may wait for each (a loaded machine is slow to answer); rows
// about the wait itself give their own --timeout.
constexpr int GenerousWaitMs = 5000;

// Checks a finished run against two patterns and an exit status. The patterns are searched for, so
// one without anchors may match anywhere in the text. A failing check returns from this function
// but not from its caller: the test is marked as failed, yet the caller's next statements still
// run.
void CompareRun(const CliRun& run, int exitCode, const QString& out, const QString& err) {
    QVERIFY2(run.finished, "vt28c71 did not end");
    const QString printedOut = QString::fromUtf8(run.out);
    const QString printedErr = QString::fromUtf8(run.err);
    QVERIFY2(QRegularExpression(out).match(printedOut).hasMatch(),
             qPrintable(QStringLiteral("output: ") + printedOut));
    QVERIFY2(QRegularExpression(err).match(printedErr).hasMatch(),
             qPrintable(QStringLiteral("error: ") + printedErr));
    // Last on purpose: when a run goes wrong, its output or error line says more than its status.
    QCOMPARE(run.exitCode, exitCode);
}

// "01 03 | 04 00": the pieces of one scripted answer; "-": no answer.
testsupport::ScriptedModule::Answer Pieces(const QString& text) {
    // An empty list means that the request gets no answer. "01 03 | 04 00 7B 01 | C8 8A 2C"
    // becomes three pieces of 2, 4 and 3 bytes.
    testsupport::ScriptedModule::Answer pieces;
    // Silence needs a mark of its own, because splitting an empty string still yields one piece.
    if (text == QLatin1String("-")) {
        return pieces;
    }
    for (const QString& piece : text.split(u'|')) {
        pieces.append(testsupport::HexBytes(piece));
    }
    return pieces;
}

} // namespace

// Starts the vt28c71 program as a separate process and checks what a user or a script would see:
// standard output, the error line and the exit status. Most tests are tables, where a _data() slot
// fills the rows and the slot of the same name runs them and hands the result to CompareRun().
// Tests that need a module start their own simulator or scripted module, so no address change or
// held port carries over to the next row. The statuses expected here are 0 for success, 1 for bad
// usage or output that cannot be written, 2 for no usable reply, 3 for a port that cannot be
// opened and 4 for an exception from the module; a stop signal gives 128 plus its number.
class CliRuns : public QObject {
    Q_OBJECT
private slots:
    void againstSimulator_data();
    void againstSimulator();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void usage_data();
    void usage();
    void failedWritesAreErrors_data();
    void failedWritesAreErrors();
    void setAddressMovesTheModule();
    void scanProgressOnlyOnATerminal();
    void scanStoppedSaysWhere();
    void stoppedBySignal_data();
    void stoppedBySignal();
    void verboseShowsTheFrames();
    void scanClearsItsProgress();
    void deviceNoGroupMayOpen();
    void bareNameIsADevice();
    void heldPortIsRefused_data();
    void heldPortIsRefused();
};

// The first column holds the simulator's options, the second those of vt28c71. againstSimulator()
// adds the port and, for rows that expect success, a long wait, so a row leaves these out unless
// it tests them.
void CliRuns::againstSimulator_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QStringList fixed = testsupport::FixedValues;
    // A module away from address 1, where read asks by default: such rows show either that -a is
    // obeyed or that nobody answers.
    const QStringList at17 = fixed + QStringList{"--address", "17"};
    const QStringList at5 = fixed + QStringList{"--address", "5"};
    QTest::newRow("read") << fixed << QStringList{"read"} << 0 << ReadingsLine << "^$";
    // Rows that name COM1 reach the simulator because againstSimulator() puts its port into
    // VT28C71_PORTS. This one also shows that options may come before the command.
    QTest::newRow("the port before the command")
        << fixed << QStringList{"-p", "COM1", "read"} << 0 << ReadingsLine << "^$";
    // No -a is given, yet 17 comes back, since the module itself is asked. The two value columns
    // stay empty because the address request reads no concentrations.
    QTest::newRow("address csv") << at17 << QStringList{"address", "--format", "csv"} << 0
                                 << "^time,address,baud,pm2_5,pm10,result,round_trip_ms,flags\n"
                                    "20[^,]+,17,9600,,,ok,[0-9.]+,\n$"
                                 << "^$";
    // The pattern's line end is a real line break inside the raw string, so the line that starts
    // with the dollar sign must not be indented.
    QTest::newRow("scan json")
        << at5 << QStringList{"scan", "--from", "4", "--to", "5", "-b", "9600", "--format", "json", "-q"} << 0
        << R"(^\{"time":"[^"]+","address":5,"baud":9600,"pm2_5":12\.3,"pm10":45\.6,"result":"ok",)"
           R"("round_trip_ms":[0-9.]+,"flags":\[\]\}
$)"
        << "^$";
    QTest::newRow("read through COM1")
        << fixed << QStringList{"read", "-p", "COM1"} << 0 << ReadingsLine << "^$";
    QTest::newRow("read json")
        << fixed << QStringList{"read", "--format", "json"} << 0
        << R"(^\{"time":"20[0-9-]+T[0-9:.]+[-+][0-9:]+","address":1,"baud":9600,"pm2_5":12\.3,"pm10":45\.6,)"
           R"("result":"ok","round_trip_ms":[0-9]+(\.[0-9])?,"flags":\[\]\}\n$)"
        << "^$";
    QTest::newRow("read at 17") << at17 << QStringList{"read", "-a", "17"} << 0 << ReadingsLine << "^$";
    QTest::newRow("address") << at17 << QStringList{"address"} << 0 << "^17\\n$"
                             << "^$";
    // The old address is not given, so the change starts from the default 1, and the line ends
    // with a reading taken at the new address.
    QTest::newRow("set-address")
        << fixed << QStringList{"set-address", "9"} << 0
        << "^address changed from 1 to 9; the module answers at 9: PM2\\.5 12\\.3 ug/m3  "
           "PM10 45\\.6 ug/m3\\n$"
        << "^$";
    // The module sits at 5 and the read goes to 1, so nobody answers. The row gives its own short
    // wait, which the message must repeat.
    QTest::newRow("no reply")
        << at5 << QStringList{"read", "--timeout", "300"} << 2 << "^$"
        << "^vt28c71: no reply within 300 ms \\(port [^ ]+, 9600 baud, address 1\\); check the "
           "address \\(-a\\), the baud rate \\(-b\\) and the A/B wiring\\n$";
    // Two retries come on top of the first try, hence 3 tries in the message.
    QTest::newRow("no reply, retried")
        << at5 << QStringList{"read", "--timeout", "200", "--retries", "2"} << 2 << "^$"
        << "^vt28c71: no reply within 200 ms, after 3 tries \\(";
    // No --timeout here, so the program works out the wait from the baud rate. The expected figure
    // agrees with 200 ms plus the time of a 9-byte reply at 10 bits a byte: 90 bits at 9600 baud
    // take 9.4 ms, which gives 209.
    QTest::newRow("no reply, the wait from 9600 baud")
        << at5 << QStringList{"read"} << 2 << "^$"
        << "^vt28c71: no reply within 209 ms \\(port [^ ]+, 9600 baud, address 1\\); ";
    // The same 90 bits take 37.5 ms at 2400 baud, which gives 238 after rounding.
    QTest::newRow("no reply, the wait from 2400 baud")
        << at5 << QStringList{"read", "-b", "2400"} << 2 << "^$"
        << "^vt28c71: no reply within 238 ms \\(port [^ ]+, 2400 baud, address 1\\); ";
    // Address 4 is silent and must leave no trace in the output; finding one module is enough for
    // status 0.
    QTest::newRow("scan") << at5 << QStringList{"scan",    "--from", "4",         "--to", "5",
                                                "--bauds", "9600",   "--timeout", "1000"}
                          << 0 << "^address 5 at 9600 baud: PM2\\.5 12\\.3 ug/m3  PM10 45\\.6 ug/m3\\n$"
                          << "^$";
    // Without --first this would try 249 addresses at 500 ms each, far beyond the run's time bound.
    QTest::newRow("scan --first") << at5 << QStringList{"scan", "--from", "4", "--first", "--timeout", "1000"}
                                  << 0
                                  << "^address 5 at 2400 baud: PM2\\.5 12\\.3 ug/m3  PM10 45\\.6 ug/m3\\n$"
                                  << "^$";
    // 250 is also where the address request goes, so a module found there is reported as answering
    // that request and not with readings.
    QTest::newRow("scan at 250") << fixed + QStringList{"--address", "250"}
                                 << QStringList{"scan", "--from", "249", "-b", "9600", "--timeout", "1000"}
                                 << 0 << "^address 250 at 9600 baud: answers the address request\\n$"
                                 << "^$";
    // The module at 5 lies outside the scanned range of 249 to 250. It is found because it answers
    // the address request at 250 and names its own address, at which the scan then reads it.
    QTest::newRow("scan finds through 250")
        << at5 << QStringList{"scan", "--from", "249", "-b", "4800", "--timeout", "1000"} << 0
        << "^address 5 at 4800 baud: PM2\\.5 12\\.3 ug/m3  PM10 45\\.6 ug/m3\\n$"
        << "^$";
    // Four tries in all, two addresses at two rates. Finding nothing has the status of a missing
    // reply, 2, so that a script can tell it from bad usage.
    QTest::newRow("scan finds nothing")
        << at5 << QStringList{"scan", "--to", "2", "--bauds", "9600,19200", "--timeout", "200"} << 2 << "^$"
        << "^vt28c71: no module found at addresses 1 to 2 \\(port [^ ]+, 9600,19200 "
           "baud\\); check the A/B wiring, the module's power and the bus termination\\n$";
    QTest::newRow("no such port")
        << fixed << QStringList{"read", "-p", "/nonexistent/ttyUSB7"} << 3 << "^$"
        << "^vt28c71: cannot open the port: no such device \\(port /nonexistent/ttyUSB7, 9600 "
           "baud, address 1\\); check that the adapter is plugged in";
    // /dev/null exists and can be opened, so this takes another path than the missing device
    // above: the program has to notice that it is no terminal.
    QTest::newRow("not a serial device")
        << fixed << QStringList{"read", "-p", "/dev/null"} << 3 << "^$"
        << "^vt28c71: cannot open the port: not a serial device \\(port /dev/null, ";
}

void CliRuns::againstSimulator() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, arguments);
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(simulator), qPrintable(sim.error()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VT28C71_PORTS"), sim.portPath());
    // Rows that test the port argument bring their own -p, and a second one would get in their
    // way.
    if (!arguments.contains(QLatin1String("-p"))) {
        arguments << QStringLiteral("-p") << sim.portPath();
    }
    QFETCH(int, exitCode);
    // Rows that expect a failure keep the program's own wait. With 5000 ms added, the rows about
    // the wait worked out from the baud rate would test nothing, and the silent ones would just
    // take longer.
    if (exitCode == 0 && !arguments.contains(QLatin1String("--timeout"))) {
        arguments << QStringLiteral("--timeout") << QString::number(GenerousWaitMs);
    }
    const CliRun run = testsupport::RunCli(arguments, environment);
    QFETCH(QString, out);
    QFETCH(QString, err);
    CompareRun(run, exitCode, out, err);
}

// Each row lists the answers a scripted module gives, one per request and in order, and the exact
// requests it must have received. The second list is what proves that nothing was retried, or
// written, when it should not have been.
void CliRuns::scriptedAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString good = QStringLiteral("01 03 04 00 7B 01 C8 8A 2C");
    // Differs from the good reply in the last byte alone, 2D for 2C, so the CRC is the sole thing
    // wrong with it.
    const QString badCrc = QStringLiteral("01 03 04 00 7B 01 C8 8A 2D");
    // Answers are waited for generously (a loaded machine is slow); a row that tests a wait says so.
    const QStringList read{"read", "--timeout", "5000"};
    const QStringList oneRead{ReadRequest};
    // A fragment of a pattern that goes into the middle of longer ones, hence no anchors and a
    // space at both ends.
    const QString context = QStringLiteral(" \\(port /dev/pts/[0-9]+, 9600 baud, address 1\\); ");
    QTest::newRow("whole reply") << read << QStringList{good} << oneRead << 0 << ReadingsLine << "^$";
    // A serial line may deliver a reply in bits; the reader has to collect 2, 4 and 3 bytes into
    // one frame of 9.
    QTest::newRow("reply in three pieces")
        << read << QStringList{"01 03 | 04 00 7B 01 | C8 8A 2C"} << oneRead << 0 << ReadingsLine << "^$";
    // The noise arrives as a piece of its own, and the reader must go on listening after it rather
    // than judge those three bytes as the reply.
    QTest::newRow("noise, a silence, the reply")
        << read << QStringList{"5A A5 3C | " + good} << oneRead << 0 << ReadingsLine << "^$";
    QTest::newRow("bad CRC") << read << QStringList{badCrc} << oneRead << 2 << "^$"
                             << "^vt28c71: a reply with a bad CRC \\(01 03 04 00 7B 01 C8 8A 2D\\)" +
                                    context + "check the wiring, the bus termination and the baud rate\\n$";
    // Function 83 is 03 with the top bit set, which is how Modbus marks an exception; 02 is its
    // code. The module did answer, so the status is 4 and not 2.
    QTest::newRow("exception")
        << read << QStringList{"01 83 02 C0 F1"} << oneRead << 4 << "^$"
        << "^vt28c71: the module answered with exception 02 \\(illegal data address\\)" + context;
    // The frame is sound in itself, CRC included, so it is the sender's address that gets it
    // refused. The next row does the same with the function code.
    QTest::newRow("wrong address")
        << read << QStringList{"02 03 04 00 7B 01 C8 B9 2C"} << oneRead << 2 << "^$"
        << "^vt28c71: a reply from address 2 instead \\(02 03 04 00 7B 01 C8 B9 2C\\)" + context +
               "another module may answer too";
    QTest::newRow("wrong function") << read << QStringList{"01 04 04 00 7B 01 C8 8B 9B"} << oneRead << 2
                                    << "^$"
                                    << "^vt28c71: a reply to another function \\(";
    // The third byte announces 4 data bytes, so 3 + 4 + 2 for the CRC makes the 9 bytes expected,
    // of which 5 came.
    QTest::newRow("short") << read + QStringList{"--timeout", "1500"} << QStringList{"01 03 04 00 7B"}
                           << oneRead << 2 << "^$"
                           << "^vt28c71: an incomplete reply \\(5 of 9 bytes: 01 03 04 00 7B\\)" + context;
    QTest::newRow("noise only") << read + QStringList{"--timeout", "1500"} << QStringList{"5A A5 3C"}
                                << oneRead << 2 << "^$"
                                << "^vt28c71: bytes that are no good reply \\(5A A5 3C\\)" + context;
    // The same request has to go out twice, since the first answer is spoilt and the second is
    // good.
    QTest::newRow("retried after a bad CRC")
        << read + QStringList{"--retries", "1"} << QStringList{badCrc, good}
        << QStringList{ReadRequest, ReadRequest} << 0 << ReadingsLine << "^$";
    // A good answer lies ready, but without --retries the program must not ask for it: one
    // request, and the failure stands.
    QTest::newRow("not retried unasked") << read << QStringList{badCrc, good} << oneRead << 2 << "^$"
                                         << "bad CRC";
    // An exception is a definite answer, so asking again is pointless: three retries are allowed
    // and still a single request is sent.
    QTest::newRow("exception not retried")
        << read + QStringList{"--retries", "3"} << QStringList{"01 83 02 C0 F1", good} << oneRead << 4 << "^$"
        << "exception 02";
    // The request goes to FA, which is 250, for one register. The module answers from its own
    // address, 11 hex or 17, and the register repeats it; the sender's address thus differs from
    // the one asked, which is an error for an ordinary read.
    QTest::newRow("address from the module's own")
        << QStringList{"address"} << QStringList{"11 03 02 00 11 B9 8B"}
        << QStringList{"FA 03 00 00 00 01 91 81"} << 0 << "^17\\n$"
        << "^$";
    // set-address asks at the new address first, and goes on only when nothing answers there.
    const QStringList changeThenRead{"09 03 00 00 00 02 C5 43", "01 06 0B 00 00 09 4B E8",
                                     "09 03 00 00 00 02 C5 43"};
    // An answer at 9 stops the command before it writes anything, so the list of requests ends
    // after the first.
    QTest::newRow("set-address, the new address taken")
        << QStringList{"set-address", "9"} << QStringList{"09 03 04 00 7B 01 C8 03 EC"}
        << QStringList{changeThenRead.first()} << 1 << "^$"
        << "^vt28c71: a module already answers at 9 \\(ok\\), so the change from 1 would put two modules "
           "at one address \\(port /dev/pts/[0-9]+, 9600 baud, address 9\\); choose a free address";
    // The three steps are a read at 9 that must stay silent, the write of 0009 to register 0B00 at
    // address 1, which the module confirms by echoing it, and a read at 9 that proves the move.
    QTest::newRow("set-address, echo, read back")
        << QStringList{"set-address", "9"}
        << QStringList{"-", "01 06 0B 00 00 09 4B E8", "09 03 04 00 7B 01 C8 03 EC"} << changeThenRead << 0
        << "^address changed from 1 to 9; the module answers at 9: PM2\\.5 12\\.3"
        << "^$";
    // Function 86 is the write's 06 with the exception bit set. After a refusal there is no
    // reading at the new address, hence the first two requests alone.
    QTest::newRow("set-address refused")
        << QStringList{"set-address", "9"} << QStringList{"-", "01 86 03 02 61"}
        << changeThenRead.first(2) << 4 << "^$"
        << "^vt28c71: the module answered with exception 03 \\(illegal data value\\)";
    // The echo by itself is not taken as success: the module must also answer at the new address,
    // or the status is 2.
    QTest::newRow("set-address, silent at the new address")
        << QStringList{"set-address", "9", "--timeout", "1500"} << QStringList{"-", "01 06 0B 00 00 09 4B E8", "-"}
        << changeThenRead << 2 << "^$"
        << "^vt28c71: the module confirmed the change from 1 to 9, but reading at 9 gave no reply within "
           "1500 "
           "ms "
           "\\(port /dev/pts/[0-9]+, 9600 baud, address 9\\); check the address";
    // The reverse case: the write gets no echo, but the reading at 9 shows that the change took
    // place, so the command succeeds and mentions the lost confirmation.
    QTest::newRow("set-address, echo lost")
        << QStringList{"set-address", "9", "--timeout", "1500"}
        << QStringList{"-", "-", "09 03 04 00 7B 01 C8 03 EC"} << changeThenRead << 0
        << "^address changed from 1 to 9 \\(the confirmation was lost: no reply "
           "within 1500 ms\\); the module answers at 9: "
        << "^$";
    // A garbled confirmation and silence at the new address: the change may have happened.
    QTest::newRow("set-address, garbled echo, silent at the new address")
        << QStringList{"set-address", "9", "--timeout", "1500"} << QStringList{"-", "01 06 0B 00 00 09 4B E9", "-"}
        << changeThenRead << 2 << "^$"
        << "^vt28c71: the address may have changed from 1 to 9: the confirmation was a reply with a bad "
           "CRC \\(01 06 0B 00 00 09 4B E9\\), and reading at 9 gave no reply within 1500 ms \\(port "
           "/dev/pts/[0-9]+, 9600 baud, address 9\\); find out with 'vt28c71 read -a 9' or 'vt28c71 "
           "address'\\n$";
    const QStringList addressRequest{"FA 03 00 00 00 01 91 81"};
    // The frame is valid and the number in it is not. This row and the next test the values just
    // outside the range of 1 to 250.
    QTest::newRow("address 0") << QStringList{"address"} << QStringList{"01 03 02 00 00 B8 44"}
                               << addressRequest << 2 << "^$"
                               << "^vt28c71: the module answered with the address 0, which no module can "
                                  "have \\(1 to 250\\)";
    QTest::newRow("address 251") << QStringList{"address"} << QStringList{"01 03 02 00 FB F9 C7"}
                                 << addressRequest << 2 << "^$"
                                 << "^vt28c71: the module answered with the address 251, which no module";
    // The whole 16-bit register has to be judged and printed; looking at its low byte alone would
    // give 255.
    QTest::newRow("address 65535") << QStringList{"address"} << QStringList{"01 03 02 FF FF B9 F4"}
                                   << addressRequest << 2 << "^$"
                                   << "the address 65535, which no module";
    // A module answers from the address it has, so a reply from 1 that names 7 contradicts itself
    // and neither number is printed as the address. The next row is the same value from a sender
    // that agrees.
    QTest::newRow("address disagrees with the reply's sender")
        << QStringList{"address"} << QStringList{"01 03 02 00 07 F9 86"} << addressRequest << 2 << "^$"
        << "^vt28c71: the reply came from address 1 but names the address 7 \\(";
    QTest::newRow("address that agrees")
        << QStringList{"address"} << QStringList{"07 03 02 00 07 71 86"} << addressRequest << 0 << "^7\\n$"
        << "^$";
    // FFFF is 65535 tenths, or 6553.5. Flags comment on a reading without rejecting it, so the
    // line is printed and the status stays 0.
    QTest::newRow("read shows the flags")
        << read << QStringList{"01 03 04 FF FF 01 C8 FA 11"} << oneRead << 0
        << "^PM2\\.5 6553\\.5 ug/m3  PM10 45\\.6 ug/m3  flags: pm25>pm10;range\\n$"
        << "^$";
    QTest::newRow("exception 04 is the module's own failure")
        << read << QStringList{"01 83 04 40 F3"} << oneRead << 4 << "^$"
        << "^vt28c71: the module answered with exception 04 \\(server device failure\\)" + context +
               "the module reports a failure of its own: power it off and on, and replace it if that "
               "does not help\\n$";
    // A failed read still gives a complete row, so that a table keeps one line per exchange. The
    // values, the round trip and the reply are empty, while the request that was sent is there.
    QTest::newRow("read csv on failure prints the line")
        << QStringList{"read", "--format", "csv", "--timeout", "300"} << QStringList{"-"} << oneRead << 2
        << "^time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\\n[^,]+,0\\.000,1,,,"
           "no-reply,,,01 03 00 00 00 02 C4 0B,\\n$"
        << "^vt28c71: no reply within 300 ms";
    // In JSON the missing values are null rather than left out. Unlike the row above, a reply did
    // arrive, so there is a round trip to report.
    QTest::newRow("read json on failure prints the line")
        << QStringList{"read", "--format", "json", "--timeout", "5000"} << QStringList{badCrc} << oneRead << 2
        << R"(^\{"time":"[^"]+","address":1,"baud":9600,"pm2_5":null,"pm10":null,"result":"crc-error",)"
           R"("round_trip_ms":[0-9.]+,"flags":\[\]\}\n$)"
        << "^vt28c71: a reply with a bad CRC";
    // The empty list of requests shows that the new address is checked before anything goes over
    // the line.
    QTest::newRow("set-address 0 sends nothing")
        << QStringList{"set-address", "0"} << QStringList{} << QStringList{} << 1 << "^$"
        << "^vt28c71: the new address must be a number from 1 to 250, not '0'; "
           "see 'vt28c71 set-address --help'\\n$";
}

void CliRuns::scriptedAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, requests);
    testsupport::ScriptedModule module;
    QVERIFY(module.ok());
    QList<testsupport::ScriptedModule::Answer> script;
    // Answers keep their order, because the script is matched to the requests by position.
    for (const QString& answer : answers) {
        script.append(Pieces(answer));
    }
    // Unlike againstSimulator(), this gives the long wait to rows that expect a failure too: their
    // bad replies do arrive, and a slow machine must not turn them into missing ones.
    if (!arguments.contains(QLatin1String("--timeout"))) {
        arguments << QStringLiteral("--timeout") << QString::number(GenerousWaitMs);
    }
    const CliRun run = module.run(arguments, script);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    CompareRun(run, exitCode, out, err);
    // This runs even when CompareRun() has failed. The bytes are brought into the form of the
    // table, upper-case pairs with spaces, and comparing the whole lists checks the number and the
    // order of the requests as well.
    QStringList sent;
    for (const QByteArray& request : module.requests()) {
        sent.append(QString::fromLatin1(request.toHex(' ').toUpper()));
    }
    QCOMPARE(sent, requests);
}

// Errors must leave standard output empty and end with 1; help and version go to standard output
// and end with 0. Patterns without a leading anchor check just the part of the message that
// matters to the row.
void CliRuns::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("version") << QStringList{"--version"} << 0 << "^vt28c71 [0-9]+\\.[0-9]+(\\.[0-9]+)?\\n$"
                             << "^$";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "Usage: vt28c71 \\[options\\] COMMAND \\[options\\]"
                          << "^$";
    QTest::newRow("read --help")
        << QStringList{"read", "--help"} << 0
        << "(?s)^Usage: vt28c71 read \\[options\\] \\[--format text\\|csv\\|json\\]\\n.*--timeout"
        << "^$";
    QTest::newRow("log --help") << QStringList{"log", "--help"} << 0
                                << "(?s)^Usage: vt28c71 log .*--duration <SECONDS>"
                                << "^$";
    QTest::newRow("scan --help") << QStringList{"scan", "--help"} << 0
                                 << "(?s)^Usage: vt28c71 scan .*--bauds <LIST>"
                                 << "^$";
    QTest::newRow("no command") << QStringList{} << 1 << "^$"
                                << "^vt28c71: no command given";
    QTest::newRow("unknown command") << QStringList{"reed"} << 1 << "^$"
                                     << "^vt28c71: unknown command 'reed'; see 'vt28c71 --help'\\n$";
    QTest::newRow("unknown option") << QStringList{"read", "--bogus"} << 1 << "^$"
                                    << "^vt28c71: unknown option '--bogus'; see 'vt28c71 read --help'\\n$";
    QTest::newRow("baud not supported")
        << QStringList{"read", "-b", "9601"} << 1 << "^$"
        << "^vt28c71: --baud needs one of 1200, 2400, 4800, 9600, 19200, 38400, "
           "57600, 115200, not '9601'; see 'vt28c71 read --help'\\n$";
    // 0 and, in the next row, 251 are the nearest values outside the range of 1 to 250.
    QTest::newRow("address 0") << QStringList{"address", "-a", "0"} << 1 << "^$"
                               << "^vt28c71: --address needs an address from 1 to 250, not '0'";
    QTest::newRow("address 251") << QStringList{"read", "-a", "251"} << 1 << "^$"
                                 << "not '251'";
    QTest::newRow("format") << QStringList{"read", "--format", "xml"} << 1 << "^$"
                            << "--format needs text, csv or json, not 'xml'";
    QTest::newRow("set-address 251") << QStringList{"set-address", "251"} << 1 << "^$"
                                     << "from 1 to 250, not '251'";
    QTest::newRow("set-address without NEW") << QStringList{"set-address"} << 1 << "^$"
                                             << "set-address needs the new address";
    QTest::newRow("count and duration") << QStringList{"log", "--count", "2", "--duration", "1"} << 1 << "^$"
                                        << "give --count or --duration, not both";
    QTest::newRow("count 0") << QStringList{"log", "--count", "0"} << 1 << "^$"
                             << "--count needs a count of at least 1";
    // A value that begins with a dash must be taken as the value of --interval and refused as
    // such, not reported as an unknown option.
    QTest::newRow("negative interval") << QStringList{"log", "--interval", "-5"} << 1 << "^$"
                                       << "--interval needs milliseconds";
    QTest::newRow("from above to") << QStringList{"scan", "--from", "9", "--to", "3"} << 1 << "^$"
                                   << "--from 9 is above --to 3";
    QTest::newRow("bauds") << QStringList{"scan", "--bauds", "9600,fast"} << 1 << "^$"
                           << "--bauds needs a list of 1200, .* separated by commas, not '9600,fast'";
    QTest::newRow("timeout 0") << QStringList{"read", "--timeout", "0"} << 1 << "^$"
                               << "--timeout needs milliseconds";
    QTest::newRow("-V") << QStringList{"-V"} << 0 << "^vt28c71 [0-9]+\\.[0-9]+(\\.[0-9]+)?\\n$"
                        << "^$";
    QTest::newRow("help COMMAND") << QStringList{"help", "log"} << 0 << "^Usage: vt28c71 log "
                                  << "^$";
    QTest::newRow("unknown option, one line")
        << QStringList{"read", "--bogus"} << 1 << "^$"
        << "^vt28c71: unknown option '--bogus'; see 'vt28c71 read --help'\\n$";
    // The same question for an argument without an option: -1 has to be read as the new address.
    QTest::newRow("set-address -1") << QStringList{"set-address", "-1"} << 1 << "^$"
                                    << "^vt28c71: the new address must be a number from 1 to 250, not '-1'";
    // --count exists, but for log. The message says so instead of calling the option unknown.
    QTest::newRow("an option of another command")
        << QStringList{"read", "--count", "3"} << 1 << "^$"
        << "^vt28c71: --count is no option of read; see 'vt28c71 read --help'\\n$";
    QTest::newRow("a duration too long")
        << QStringList{"log", "--duration", "99999999999"} << 1 << "^$"
        << "^vt28c71: --duration needs a number of seconds above 0 and up to 1000000000, not '99999999999'";
    // The value is above 0 and passes the range check. The bound agrees with an 8-byte request and
    // a 9-byte reply: 17 bytes of 10 bits at 9600 baud take 17.7 ms, rounded up to 0.018 seconds.
    QTest::newRow("a duration shorter than an exchange")
        << QStringList{"log", "--duration", "1e-9"} << 1 << "^$"
        << "^vt28c71: --duration is shorter than one exchange; give at least 0\\.018 seconds at 9600 baud";
    // The row starts with a dash, so usage() adds no port; an appended -p would stand where the
    // missing value belongs and spoil the test.
    QTest::newRow("an option without its value") << QStringList{"-b"} << 1 << "^$"
                                                 << "^vt28c71: -b needs a value \\(BAUD\\)";
    QTest::newRow("stray argument") << QStringList{"read", "now"} << 1 << "^$"
                                    << "unexpected argument 'now'";
}

void CliRuns::usage() {
    QFETCH(QStringList, arguments);
    // No port is opened for any of these: a port that does not exist shows it.
    if (!arguments.isEmpty() && !arguments.first().startsWith(u'-') &&
        !arguments.contains(QLatin1String("--help"))) {
        // A program that tried to open this port would end with 3 and a message about the port, so
        // the expected status 1 shows that the arguments are checked first.
        arguments << QStringLiteral("-p") << QStringLiteral("/nonexistent/port");
    }
    const CliRun run = testsupport::RunCli(arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    CompareRun(run, exitCode, out, err);
}

void CliRuns::failedWritesAreErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("redirection"); // of standard output, as bash writes it
    // Two ways to fail: /dev/full accepts the open and refuses the write, while >&- starts the
    // program with no standard output at all. In the second case descriptor 1 is free, and the
    // next file opened, such as the port, could be given that number.
    for (const char* redirection : {">/dev/full", ">&-"}) {
        const QString to = QString::fromLatin1(redirection);
        QTest::newRow(qPrintable("read " + to)) << QStringList{"read"} << to;
        QTest::newRow(qPrintable("read json " + to)) << QStringList{"read", "--format", "json"} << to;
        QTest::newRow(qPrintable("address " + to)) << QStringList{"address"} << to;
        // One rate and two addresses keep the scan short; the module at 1 supplies the line that
        // cannot be written.
        QTest::newRow(qPrintable("scan " + to)) << QStringList{"scan", "-b", "9600", "--to", "2"} << to;
        QTest::newRow(qPrintable("--help " + to)) << QStringList{"--help"} << to;
        QTest::newRow(qPrintable("--version " + to)) << QStringList{"--version"} << to;
    }
}

// Output that cannot be written is an error, whatever the command: one line, exit 1.
void CliRuns::failedWritesAreErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, redirection);
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
    // The rows for --help and --version talk to no module and stay as they are.
    if (!arguments.first().startsWith(u'-')) {
        arguments << QStringLiteral("-p") << sim.portPath() << QStringLiteral("--timeout")
                  << QString::number(GenerousWaitMs);
    }
    QProcess bash;
    // The program is passed as $0 and its arguments as "$@", so none of them needs quoting, and
    // the shell interprets just the redirection. Because of exec the program replaces bash, and
    // the exit code read below is its own.
    bash.start(QStringLiteral("bash"),
               QStringList{"-c", "exec \"$0\" \"$@\" " + redirection, testsupport::CliBinary()} + arguments);
    QVERIFY(bash.waitForFinished(60000));
    const QString err = QString::fromUtf8(bash.readAllStandardError());
    QVERIFY2(QRegularExpression("^vt28c71: cannot write to standard output: [^\\n]+; [^\\n]+\\n$")
                 .match(err)
                 .hasMatch(),
             qPrintable(err));
    QCOMPARE(bash.exitCode(), 1);
}

// Four separate runs against one simulator. The new address lives in the simulator alone, so the
// order matters: change it, ask for it, find the old address silent, read at the new one.
void CliRuns::setAddressMovesTheModule() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
    const QStringList port{QStringLiteral("-p"), sim.portPath()};
    CompareRun(testsupport::RunCli(QStringList{"set-address", "42", "-a", "1"} + port), 0,
               "^address changed from 1 to 42", "^$");
    CompareRun(testsupport::RunCli(QStringList{"address"} + port), 0, "^42\\n$", "^$");
    // Silence is the expected result here, so a short wait saves time.
    CompareRun(testsupport::RunCli(QStringList{"read", "-a", "1", "--timeout", "300"} + port), 2, "^$",
               "no reply");
    CompareRun(testsupport::RunCli(QStringList{"read", "-a", "42"} + port), 0, ReadingsLine, "^$");
}

void CliRuns::scanProgressOnlyOnATerminal() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--address", "2"}), qPrintable(sim.error()));
    const QStringList scan{"scan", "--to", "3", "-b", "9600", "--timeout", "1000", "-p", sim.portPath()};
    const QString found =
        QStringLiteral("^address 2 at 9600 baud: PM2\\.5 12\\.3 ug/m3  PM10 45\\.6 ug/m3\\n$");
    // With the error output going to a pipe, no bar may appear there, or it would end up in log
    // files.
    CompareRun(testsupport::RunCli(scan), 0, found, "^$");
    // The bar has 24 cells for three addresses, so each finished one adds 8: none, then 8, then
    // 16. The first drawing has no time left because nothing has been measured yet. Each drawing
    // starts with a carriage return and ends by clearing the rest of the line, so a shorter text
    // leaves no remains of a longer one.
    CompareRun(testsupport::RunCliOnTerminal(scan), 0, found,
               "^\\r\\[\\.{24}\\] 9600 baud, address 1  0:00 elapsed\\x1b\\[K"
               "\\r\\[#{8}\\.{16}\\] 9600 baud, address 2  0:0[0-9] elapsed, about 0:0[0-9] left\\x1b\\[K"
               "\\r\\x1b\\[K" // taken away before the line on standard output
               "\\r\\[#{16}\\.{8}\\] 9600 baud, address 3  0:0[0-9] elapsed, about 0:0[0-9] left\\x1b\\[K"
               "\\r\\x1b\\[K$");
}

void CliRuns::scanStoppedSaysWhere() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--address", "2"}), qPrintable(sim.error()));
    QProcess scan;
    // With 2 answering, 197 addresses from 3 to 199 remain at 2400 baud, each waiting a second.
    // The signal therefore lands well inside the first rate, which the expected message relies on.
    scan.start(testsupport::CliBinary(),
               {"scan", "--from", "2", "--to", "199", "--timeout", "1000", "-p", sim.portPath()});
    // Also shows that a module found is printed at once, even into a pipe, and not when the scan
    // ends.
    QTRY_VERIFY_WITH_TIMEOUT(scan.canReadLine(), 30000); // the module at 2, then silence at 3, 4, ...
    QCOMPARE(scan.readLine(), QByteArray("address 2 at 2400 baud: PM2.5 12.3 ug/m3  PM10 45.6 ug/m3\n"));
    ::kill(static_cast<pid_t>(scan.processId()), SIGTERM);
    QVERIFY(scan.waitForFinished(30000));
    // A normal exit means that the program caught the signal and ended by itself; 143 is 128 plus
    // 15, the number of SIGTERM.
    QCOMPARE(scan.exitStatus(), QProcess::NormalExit);
    QCOMPARE(scan.exitCode(), 143);
    const QString err = QString::fromUtf8(scan.readAllStandardError());
    // The rest of 2400 baud from where it stopped, then all of 2 to 199 at the other rates.
    const QRegularExpressionMatch match =
        QRegularExpression(
            "^vt28c71: the scan stopped before address ([0-9]+) at 2400 baud, 1 module found "
            "\\(port [^ ]+\\); what it did not try:\\n"
            "  vt28c71 scan -p (\\S+) --timeout 1000 --from ([0-9]+) --to 199 --bauds 2400\\n"
            "  vt28c71 scan -p \\2 --timeout 1000 --from 2 --to 199 --bauds 4800,9600,19200\\n$")
            .match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    // The first command must resume at the very address where the scan stopped, so that none is
    // left out.
    QCOMPARE(match.captured(3), match.captured(1));
    // Address 2 was already reported, so the scan can have stopped at 3 at the earliest.
    QVERIFY(match.captured(1).toInt() >= 3);
    QCOMPARE(match.captured(2), sim.portPath());
}

void CliRuns::stoppedBySignal_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    // A shell reports 128 plus the signal's number: 2 for SIGINT gives 130, and 15 for SIGTERM
    // gives 143.
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

// A read that waits for a reply ends at once on a stop signal, with the status a shell expects.
void CliRuns::stoppedBySignal() {
    QFETCH(int, signal);
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--address", "5"}), qPrintable(sim.error()));
    QProcess read;
    // The read goes to address 1 while the module is at 5, and the wait is ten minutes, so an end
    // within the 30 seconds allowed below can only come from the signal.
    read.start(testsupport::CliBinary(), {"read", "--timeout", "600000", "-p", sim.portPath()});
    QVERIFY(read.waitForStarted());
    // Being started does not mean being ready: a signal that came before the program had set up
    // its handling would kill it outright, and the check for a normal exit would fail.
    QTest::qWait(500);
    ::kill(static_cast<pid_t>(read.processId()), signal);
    QVERIFY(read.waitForFinished(30000));
    QCOMPARE(read.exitStatus(), QProcess::NormalExit);
    QTEST(read.exitCode(), "exitCode");
    QVERIFY(read.readAllStandardError().startsWith("vt28c71: stopped before the reply came"));
}

void CliRuns::verboseShowsTheFrames() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
    const CliRun run = testsupport::RunCli({"-v", "read", "--timeout", "5000", "-p", sim.portPath()});
    // The frames go to the error output, so standard output is the same as without -v. One or more
    // received lines are accepted, since the system may hand over a reply in several parts.
    CompareRun(run, 0, ReadingsLine,
               "(?m)^[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} > 01 03 00 00 00 02 C4 0B\\n"
               "([0-9:.]+ < [0-9A-F ]+\\n)+");
    // The reply's bytes, however they were split, are the whole reply.
    QString received;
    static const QRegularExpression piece(QStringLiteral("(?m)^[0-9:.]+ < ([0-9A-F ]+)$"));
    // Joins the parts again, with a space between them and the last one trimmed off.
    for (auto match = piece.globalMatch(QString::fromUtf8(run.err)); match.hasNext();) {
        received += match.next().captured(1) + u' ';
    }
    QCOMPARE(received.trimmed(), QStringLiteral("01 03 04 00 7B 01 C8 8A 2C"));
}

void CliRuns::scanClearsItsProgress() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--address", "5"}), qPrintable(sim.error()));
    // The module is at 5 and the scan ends at 2, so the run finishes with the error line, which is
    // where a bar left standing would spoil the text.
    const CliRun run = testsupport::RunCliOnTerminal(
        {"scan", "--to", "2", "-b", "9600", "--timeout", "200", "-p", sim.portPath()});
    QCOMPARE(run.exitCode, 2);
    // The bar taken away before the last line, and nothing drawn after it.
    QVERIFY2(QRegularExpression("\\r\\x1b\\[Kvt28c71: no module found at addresses 1 to 2 [^\\r]*\\n$")
                 .match(QString::fromUtf8(run.err))
                 .hasMatch(),
             run.err.constData());
}

// A device of mode 600 (root's): joining a group would not help, and the hint does not say so.
void CliRuns::deviceNoGroupMayOpen() {
    // Giving a device to root and starting a program as another user both need root; elsewhere the
    // test is skipped, not failed.
    if (::geteuid() != 0) {
        QSKIP("needs root, to run vt28c71 as another user on a device of root's");
    }
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
    // The path may be a link, so it is resolved to the device itself, whose name the message must
    // then show.
    const QByteArray device = QFileInfo(sim.portPath()).canonicalFilePath().toLocal8Bit();
    QVERIFY(::chown(device.constData(), 0, 0) == 0);
    // Neither the group nor others have any right to the device now, which is the case that tells
    // this hint from advice to join a group.
    QVERIFY(::chmod(device.constData(), 0600) == 0);
    QProcess run;
    // Without --clear-groups the process would keep root's supplementary groups and would not be
    // an ordinary user.
    run.start(QStringLiteral("setpriv"),
              {"--reuid=65534", "--regid=65534", "--clear-groups", testsupport::CliBinary(), "read", "-p",
               QString::fromLocal8Bit(device)});
    QVERIFY(run.waitForFinished(60000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QCOMPARE(run.exitCode(), 3);
    QVERIFY2(err.startsWith("vt28c71: cannot open the port: permission denied (port " +
                            QString::fromLocal8Bit(device) +
                            ", 9600 baud, address 1); no group of users may open " +
                            QString::fromLocal8Bit(device) + ": ask the administrator"),
             qPrintable(err));
}

// "-p ttyUSB0" as a shell user types it opens /dev/ttyUSB0; a file of that name here wins.
void CliRuns::bareNameIsADevice() {
    // The process number keeps test programs that run at the same time from claiming the same name
    // in /dev.
    const QString name = QStringLiteral("vt28c71-test-%1").arg(QCoreApplication::applicationPid());
    if (!QFileInfo(QStringLiteral("/dev")).isWritable()) {
        QSKIP("needs to link a device into /dev");
    }
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(testsupport::FixedValues + QStringList{"--link", "/dev/" + name}),
             qPrintable(sim.error()));
    QTemporaryDir here;
    QVERIFY(here.isValid());
    // The bare name is looked up relative to the working folder, so the run needs one of its own
    // choosing. The result is packed as a CliRun so that CompareRun() can judge it.
    const auto runIn = [&name](const QString& folder) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(testsupport::CliBinary(), {"read", "--timeout", "5000", "-p", name});
        process.waitForFinished(60000);
        return CliRun{process.state() == QProcess::NotRunning, process.exitCode(),
                      process.readAllStandardOutput(), process.readAllStandardError()};
    };
    // The folder is still empty, so the name can only mean the link in /dev.
    CompareRun(runIn(here.path()), 0, ReadingsLine, "^$");
    // An ordinary file of the same name is enough: being refused as no serial device proves that
    // it was preferred to the working link in /dev.
    QFile file(here.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CompareRun(runIn(here.path()), 3, "^$",
               "^vt28c71: cannot open the port: not a serial device \\(port " + name + ", ");
}

// The ways in which another program may hold a port. The value is stored as an int because -1,
// which is none of them, selects the open made by the test itself.
void CliRuns::heldPortIsRefused_data() {
    using Way = testsupport::HoldingProcess::Way;
    QTest::addColumn<int>("way"); // -1: this test's own open through the serial component
    QTest::newRow("a plain reader") << int(Way::Reader);
    QTest::newRow("exclusive mode") << int(Way::Exclusive);
    QTest::newRow("an advisory lock") << int(Way::AdvisoryLock);
    QTest::newRow("a lock file") << int(Way::LockFile);
    QTest::newRow("the tool's own open") << -1;
}

void CliRuns::heldPortIsRefused() {
    QFETCH(int, way);
    testsupport::ScriptedModule module;
    QVERIFY(module.ok());
    // Filled in the rows with a separate holder and kept until the end of the test, so the port
    // stays held during the run. Declared after the module, it is released before the module goes
    // away.
    std::optional<testsupport::HoldingProcess> holder;
    serial::TtyPort tool;
    QString name = QStringLiteral("meter-logger");
    if (way < 0) {
        // The port is opened in this very process, so the message has to name the test program as
        // the holder.
        name = QStringLiteral("tst_cliruns");
        QVERIFY(tool.setDevice(module.path()));
        QVERIFY(tool.setPortOpen(true));
    } else {
        holder.emplace(static_cast<testsupport::HoldingProcess::Way>(way), module.path(), "meter-logger");
        // Without this check a holder that failed to get hold of the port would make the run look
        // like a fault of vt28c71.
        QVERIFY(holder->holding());
    }
    // The script is empty because no request is expected.
    const CliRun run = module.run(QStringList{"read"}, {});
    // The part about a lock file is optional in the pattern, as it belongs to some of the ways and
    // not to others; the name and the process number are required.
    CompareRun(
        run, 3, "^$",
        "^vt28c71: cannot open the port: the port is in use by " + name +
            " \\(pid [0-9]+(, lock file [^)]+)?\\) \\(port /dev/pts/[0-9]+, 9600 baud, address 1\\); close "
            "that program");
    // Refusing is not enough: no byte may reach the line, where it could disturb the program that
    // holds the port.
    QVERIFY(module.requests().isEmpty());
}

// No display is needed. The include below brings in the generated code for the class, which is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CliRuns)
#include "tst_cliruns.moc"
