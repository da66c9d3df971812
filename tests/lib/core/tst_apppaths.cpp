#include "SmallDisk.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace corv;

class TestAppPaths : public QObject
{
    Q_OBJECT
private:
    static void touch(const QString &path, const QByteArray &content = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    // A copied folder, the build tree and an installed prefix, as the programs meet them.
    void dataFileLookup_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copied folder") << false << true << false << "bin";
        QTest::newRow("beside wins over installed") << false << true << true << "bin";
        QTest::newRow("installed only") << false << false << true << "share/corvimend";
        QTest::newRow("nowhere: the usual place") << false << false << false << "bin";
        QTest::newRow("the user's own copy first") << true << false << true << "home";
    }
    void dataFileLookup()
    {
        QFETCH(bool, own);
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString data = installedDataDir(bin);
        const QString home = root.filePath(QStringLiteral("home"));
        QCOMPARE(data, QDir::cleanPath(root.filePath(QStringLiteral("share/corvimend"))));
        const QString rel = QStringLiteral("Reports/Rep_Kvit_obuv.frf");
        if (own)
            touch(QDir(home).filePath(rel));
        if (beside)
            touch(QDir(bin).filePath(rel));
        if (installed)
            touch(QDir(data).filePath(rel));
        QCOMPARE(QDir::cleanPath(dataFilePath(rel, bin, data, home)),
                 QDir::cleanPath(root.filePath(expected + QLatin1Char('/') + rel)));
    }

    // A changed template goes where the program may write and where it is read first.
    void writableDataFile()
    {
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        const QString rel = QStringLiteral("Reports/Rep_Kvit_obuv.frf");
        const QString copied = root.filePath(QStringLiteral("opt/cm"));
        QDir().mkpath(copied);
        QCOMPARE(writableDataFilePath(rel, copied, home), QDir(copied).filePath(rel));

        const QString prefixBin = root.filePath(QStringLiteral("usr/bin"));
        QDir().mkpath(prefixBin);
        const QString data = installedDataDir(prefixBin);
        touch(QDir(data).filePath(rel), "installed");
        const QString written = writableDataFilePath(rel, prefixBin, home);
        QCOMPARE(written, QDir(home).filePath(rel));
        touch(written, "changed");
        QCOMPARE(dataFilePath(rel, prefixBin, data, home), written);
    }

    void settingsFolder()
    {
        QTemporaryDir root;
        const QString user = root.filePath(QStringLiteral("home/.config/Corvimend"));

        // A copied folder keeps its settings beside the program.
        const QString copied = root.filePath(QStringLiteral("opt/cm"));
        QDir().mkpath(copied);
        QVERIFY(!isInstalledProgram(copied));
        QCOMPARE(settingsDir(copied, user), copied);

        // A program in an install layout (share/corvimend beside bin/) is installed, even in a
        // folder it may write (root, a staged install).
        const QString prefixBin = root.filePath(QStringLiteral("usr/bin"));
        QDir().mkpath(prefixBin);
        QDir().mkpath(installedDataDir(prefixBin));
        QVERIFY(isInstalledProgram(prefixBin));
        QCOMPARE(settingsDir(prefixBin, user), user);

        // Asked once per folder: what the folder looked like at the first question holds for
        // the run, from any thread.
        const QString later = root.filePath(QStringLiteral("later/bin"));
        QDir().mkpath(later);
        QVERIFY(!isInstalledProgram(later));
        QDir().mkpath(installedDataDir(later));
        std::vector<std::thread> askers;
        std::atomic<int> installedAnswers = 0;
        for (int i = 0; i < 8; ++i)
            askers.emplace_back([&] { installedAnswers += isInstalledProgram(later) ? 1 : 0; });
        for (std::thread &t : askers)
            t.join();
        QCOMPARE(installedAnswers.load(), 0);

        // A folder the user cannot write (root may write anything: nothing to check then).
        const QString locked = root.filePath(QStringLiteral("locked"));
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (!QFileInfo(locked).isWritable())
            QCOMPARE(settingsDir(locked, user), user);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    // The help writes its index beside the collection: a read-only collection is used from a
    // copy that follows the installed one when that changes.
    void writableCopyFollowsOriginal()
    {
        QTemporaryDir root;
        const QString from = root.filePath(QStringLiteral("share/mendhelp.qhc"));
        touch(from, "collection 1");
        touch(root.filePath(QStringLiteral("share/mendhelp.qch")), "pages");
        const QString cache = root.filePath(QStringLiteral("cache/help"));
        const QStringList companions{QStringLiteral("mendhelp.qch")};

        const QString copy = writableCopy(from, companions, cache);
        QCOMPARE(copy, QDir(cache).filePath(QStringLiteral("mendhelp.qhc")));
        QVERIFY(QFileInfo::exists(QDir(cache).filePath(QStringLiteral("mendhelp.qch"))));
        QVERIFY(QFileInfo(copy).isWritable());

        // A newer package brings another collection.
        touch(from, "collection 2, longer");
        QCOMPARE(writableCopy(from, companions, cache), copy);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("collection 2, longer"));

        // No copy possible (a missing companion): the original is used.
        QCOMPARE(writableCopy(from, {QStringLiteral("missing.qch")},
                              root.filePath(QStringLiteral("cache/other"))),
                 from);
    }

    // A refresh that runs out of room keeps the earlier copy whole and leaves no part behind.
    void writableCopyOnFullDisk()
    {
        SmallDisk disk(256 * 1024);
        SKIP_WITHOUT_SMALL_DISK(disk);
        QTemporaryDir root;
        const QString from = root.filePath(QStringLiteral("share/mendhelp.qhc"));
        const QByteArray first(8 * 1024, 'a');
        touch(from, first);
        const QString cache = disk.filePath(QStringLiteral("help"));
        const QString copy = writableCopy(from, {}, cache);
        QCOMPARE(copy, QDir(cache).filePath(QStringLiteral("mendhelp.qhc")));

        touch(from, QByteArray(64 * 1024, 'b'));
        disk.fill(4 * 1024);
        QCOMPARE(writableCopy(from, {}, cache), from);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first);
        QCOMPARE(QDir(cache).entryList(QDir::Files | QDir::Hidden),
                 {QStringLiteral("mendhelp.qhc")});

        disk.release();
        QCOMPARE(writableCopy(from, {}, cache), copy);
        QCOMPARE(QFileInfo(copy).size(), 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
