#include "RoutsLog.h"
#include "SmallDisk.h"
#include "core/AppError.h"
#include "core/CodePage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

using namespace basemover;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads as empty, so a missing log shows up as a failed comparison
    // in the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY and QCOMPARE return from the function they stand in, so this helper must be void. A
    // failure marks the test as failed but doesn't stop the caller.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

/** lineCount numbered lines "NNNNN" + padding, each ending in CR LF, of lineBytes bytes. */
QByteArray numberedLines(int lineCount, int lineBytes)
{
    QByteArray all;
    for (int i = 0; i < lineCount; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(5, '0');
        // Padding fills what five digits and CR LF leave: 121 bytes for a 128-byte line. lineBytes
        // must be at least 7 for the length to come out right.
        line += QByteArray(lineBytes - 2 - line.size(), 'x');
        all += line + "\r\n";
    }
    return all;
}

} // namespace

class tst_RoutsLog : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString path;

private slots:
    // Qt Test runs this before each test function and each data row. The directory is shared by
    // all of them, so the old log must be removed, and SetLogFile undoes a path set by an earlier
    // test.
    void init()
    {
        path = dir.filePath(QStringLiteral("Basemover.log"));
        QFile::remove(path);
        SetLogFile(path, 4242);
    }

    void headLineFormat()
    {
        const QDateTime t(QDate(2014, 2, 3), QTime(4, 5, 6));
        // The process number comes from the argument, not from the 4242 given to SetLogFile.
        QCOMPARE(LogHeadLine(QStringLiteral("Команда 7"), t, 123),
                 QStringLiteral("03.02.2014 04:05:06 [PID: 123] - Команда 7"));
    }

    void createdOnFirstLineInCp1251WithCrLf()
    {
        QVERIFY(!QFile::exists(path));
        LogLine(QStringLiteral("Команда 1"));
        LogLines({QStringLiteral("CREATE GENERATOR G"), QString(), QStringLiteral("Ё")});
        LogLine(QStringLiteral("Команда 2"));
        LogLines({QStringLiteral("SELECT 1")});
        const QByteArray bytes = readAll(path);
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 7); // six lines and the empty piece after the last CR LF
        for (int i = 0; i < 6; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        QVERIFY(!bytes.contains("\r\r") && !bytes.contains("\n\n"));
        const QRegularExpression head(
            QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d \\[PID: 4242\\] - "));
        QVERIFY(head.match(corv::fromCp1251(lines[0])).hasMatch());
        QVERIFY(lines[0].endsWith(corv::toCp1251(QStringLiteral(" - Команда 1\r"))));
        QCOMPARE(lines[1], QByteArray("\tCREATE GENERATOR G\r"));
        QCOMPARE(lines[2], QByteArray("\t\r"));
        QCOMPARE(lines[3], QByteArray("\t\xa8\r")); // "Ё" in Windows-1251
        QVERIFY(lines[4].endsWith(corv::toCp1251(QStringLiteral(" - Команда 2\r"))));
        QCOMPARE(lines[5], QByteArray("\tSELECT 1\r"));
    }

    void appendsToExisting()
    {
        writeAll(path, "old\r\n");
        LogLine(QStringLiteral("x"));
        QVERIFY(readAll(path).startsWith("old\r\n"));
    }

    void trimming_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("lineBytes");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<int>("kept");
        // 800 blocks of 128 bytes is still fine; a block more is trimmed.
        QTest::newRow("102400 bytes") << 800 << 128 << false << 800;
        QTest::newRow("102527 bytes") << 1 << 102527 << false << 1;
        // The limit works in whole 128-byte blocks: 102527 / 128 gives 800, 102528 / 128 gives
        // 801. Trimming drops 1001 lines, so 801 lines leave none and 3000 leave 1999.
        QTest::newRow("102528 bytes, few lines") << 801 << 128 << true << 0;
        QTest::newRow("exactly 1001 lines") << 1001 << 103 << true << 0;
        QTest::newRow("1002 lines keep one") << 1002 << 103 << true << 1;
        QTest::newRow("3000 lines keep 1999") << 3000 << 40 << true << 1999;
    }
    void trimming()
    {
        QFETCH(int, lineCount);
        QFETCH(int, lineBytes);
        QFETCH(bool, trimmed);
        QFETCH(int, kept);
        const QByteArray before = numberedLines(lineCount, lineBytes);
        writeAll(path, before);
        LogLine(QStringLiteral("Команда 1"));
        const QByteArray after = readAll(path);
        // The final CR LF starts at size - 2, so searching back from size - 3 finds the end of the
        // line before the head line. With nothing kept there is none, and the whole file is the
        // head line.
        const qsizetype at = after.lastIndexOf("\r\n", after.size() - 3);
        const QByteArray head = at < 0 ? after : after.mid(at + 2);
        QVERIFY(head.endsWith(corv::toCp1251(QStringLiteral(" - Команда 1\r\n"))));
        const QByteArray body = after.left(after.size() - head.size());
        if (!trimmed) {
            QCOMPARE(body, before);
            // Without trimming the body must match byte for byte, so kept is not compared.
            return;
        }
        QCOMPARE(body.count("\r\n"), kept);
        // What is kept is the end of the old log, unchanged.
        QVERIFY(before.endsWith(body));
    }

    void trimmingWritesBesideAndRenames()
    {
        // A second name of the old log keeps its whole text: trimming made a new file and
        // renamed it over, so a crash in the middle could not have left half a log.
        const QByteArray before = numberedLines(1500, 128);
        writeAll(path, before);
        const QString second = dir.filePath(QStringLiteral("second-name.log"));
        QFile::remove(second);
        std::error_code linked;
        std::filesystem::create_hard_link(path.toStdString(), second.toStdString(), linked);
        QVERIFY2(!linked, linked.message().c_str());
        LogLine(QStringLiteral("Команда 1"));
        QCOMPARE(readAll(second), before);
        QVERIFY(readAll(path).size() < before.size());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
    }

    void logLinesDoesNotTrim()
    {
        // 900 lines of 128 bytes are 115200 bytes, over the limit at which LogLine trims, so an
        // unchanged body shows that LogLines skips that step.
        const QByteArray before = numberedLines(900, 128);
        writeAll(path, before);
        LogLines({QStringLiteral("A")});
        QCOMPARE(readAll(path), before + "\tA\r\n");
    }

    void fullDiskKeepsTheLogWhole_data()
    {
        // Bytes of the log before, bytes left free on the disk.
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("room");
        QTest::newRow("append, nothing free") << 10 << qint64(0);
        QTest::newRow("append, part of the lines fits") << 10 << qint64(4096);
        QTest::newRow("trim, nothing free") << 1500 << qint64(0);
    }
    void fullDiskKeepsTheLogWhole()
    {
        QFETCH(int, lines);
        QFETCH(qint64, room);
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString log = disk.filePath(QStringLiteral("Basemover.log"));
        const QByteArray before = numberedLines(lines, 128);
        writeAll(log, before);
        SetLogFile(log, 7);
        disk.fill(room);
        QString error;
        try {
            LogLine(QStringLiteral("Команда 1"));
            LogLines(QStringList(200, QString(100, u'ж')));
        } catch (const corv::AppError &e) {
            error = e.message();
        }
        QVERIFY2(error.startsWith(QStringLiteral("На диске нет места: не удалось записать журнал")),
                 qPrintable(error));
        // Whole lines only: the old log, perhaps with the head line that fitted.
        const QByteArray after = readAll(log);
        QVERIFY(after.startsWith(before.left(qMin(before.size(), after.size()))) ||
                after.size() < before.size());
        if (lines < 1000)
            QVERIFY(after.startsWith(before));
        QVERIFY(after.endsWith("\r\n"));
        QVERIFY(!after.contains(corv::toCp1251(QString(100, u'ж'))));
        QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("Basemover.log")});
    }

    void unwritableLogThrows()
    {
        // Creating a file doesn't create its parent directories, so the log can't be opened.
        // SetLogFile must accept such a path; the exception is expected from LogLine.
        SetLogFile(dir.filePath(QStringLiteral("missing/dir/Basemover.log")), 1);
        QVERIFY_THROWS_EXCEPTION(corv::AppError, LogLine(QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(tst_RoutsLog)
#include "tst_routslog.moc"
