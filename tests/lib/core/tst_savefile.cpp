/*
 * Checks that SaveFile replaces a file completely or not at all. Data goes into a temporary file
 * first, and commit() puts it in the target's place; a cancelled, dropped or failed write must
 * leave the old bytes and no extra file. The tests follow that path from opening to commit, stop
 * it at different points and look at the folder afterwards. They also cover writeFileSafely, which
 * does the same in one call, and publish, which renames a finished file but refuses to replace an
 * existing one.
 */
#include "SmallDisk.h"
#include "core/AppError.h"
#include "core/SaveFile.h"

#include <QTextStream>
#include <QtTest>

using corv::AppError;
using corv::SaveFile;

namespace {

// A missing file and an empty one both give an empty array, so tests compare with content that is
// not empty.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing alone empties an existing file, and the file is closed on return, so the
// bytes are in place for the next step.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An empty result means that nothing was thrown.
QString errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Шаблон.xml"));
        put(path, "old");
        // Owner-only access, to be compared with the permissions after the replacement.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        SaveFile f(path, QStringLiteral("шаблон"));
        f.openOrThrow();
        // Through a stream, in more than one buffer's worth.
        QTextStream out(&f);
        // Roughly 369 kB in UTF-8, far more than a stream or file buffer holds, so data reaches
        // the temporary file in many pieces.
        for (int i = 0; i < 20000; ++i)
            out << "строка " << i << "\n";
        // The stream keeps text in a buffer of its own; without the flush the tail would be
        // missing at commit().
        out.flush();
        QVERIFY(QFile::exists(f.temporaryFileName()));
        // Before the commit both files exist side by side and the target still has its old
        // content.
        QCOMPARE(bytesOf(path), QByteArray("old"));
        f.commit();
        QVERIFY(bytesOf(path).startsWith("строка 0\nстрока 1\n"));
        QVERIFY(bytesOf(path).endsWith("строка 19999\n"));
        // A private file stays private.
        const auto others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void refusalsKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "cancel"
                                   << "запись прервана. Прежний файл не изменён.";
        QTest::newRow("dropped without commit") << "drop"
                                                << "";
    }
    void refusalsKeepTheOldFile()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        put(path, "old");
        const QString error = errorOf([&] {
            // The object lives inside the lambda, so in the "drop" row its destructor runs without
            // a commit and has to clear away the temporary file.
            SaveFile f(path);
            f.openOrThrow();
            f.write("new text");
            if (how == QLatin1String("cancel")) {
                f.cancelWriting();
                f.commit();
            }
        });
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(bytesOf(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("a.ini")});
    }

    void aLinkStaysALink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("Corvimend.ini"));
        put(real, "old");
        QVERIFY(QFile::link(real, link));
        // Renaming the temporary file over the link itself would leave a plain file there and
        // real.ini unchanged, so the write has to go to the file the link points to.
        corv::writeFileSafely(link, "new");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(bytesOf(real), QByteArray("new"));
    }

    void aFolderIsNotReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.csv")));
        SaveFile f(dir.filePath(QStringLiteral("x.csv")));
        // open() reports the refusal by returning false with an error text; a commit() after it
        // must throw and not pass for a save.
        QVERIFY(!f.open(QIODevice::WriteOnly));
        QVERIFY2(f.errorString().contains(QStringLiteral("под этим именем папка")),
                 qPrintable(f.errorString()));
        QVERIFY_THROWS_EXCEPTION(AppError, f.commit());
    }

    void fullDiskNeverCommits_data()
    {
        // Bytes left free on the disk, bytes written.
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("size");
        QTest::newRow("nothing free, small file") << qint64(0) << 100;
        // Part of the 200000 bytes fits into the 8192 free ones, so writing starts well and breaks
        // off later.
        QTest::newRow("a little free, a short write") << qint64(8192) << 200000;
        QTest::newRow("nothing free, many buffers") << qint64(0) << 300000;
    }
    void fullDiskNeverCommits()
    {
        QFETCH(qint64, room);
        QFETCH(int, size);
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString path = disk.filePath(QStringLiteral("Corvimend.ini"));
        const QByteArray old(3000, 'o');
        put(path, old);
        disk.fill(room);

        const QString error = errorOf([&] {
            SaveFile f(path, QStringLiteral("файл настроек"));
            f.openOrThrow();
            // The result of write() is not looked at: a short write has to be remembered and
            // raised by commit() at the latest.
            f.write(QByteArray(size, 'n'));
            f.commit();
        });
        QVERIFY2(error.startsWith(QStringLiteral("На диске нет места: не удалось записать файл "
                                                 "настроек")),
                 qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("Прежний файл не изменён.")), qPrintable(error));
        QCOMPARE(bytesOf(path), old);
        // The partial temporary file must be gone, since it would hold the little room there is.
        QCOMPARE(disk.leftovers(), QStringList{QStringLiteral("Corvimend.ini")});

        // With room again the same write goes through.
        disk.release();
        corv::writeFileSafely(path, QByteArray(size, 'n'));
        QCOMPARE(bytesOf(path), QByteArray(size, 'n'));
    }

    void publishNeverReplaces()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral(".new.fdb.creating"));
        const QString to = dir.filePath(QStringLiteral("база.fdb"));
        put(from, "new");
        put(to, "old");
        const QString error =
            errorOf([&] { corv::publish(from, to, QStringLiteral("Файл %1 уже есть.")); });
        // %1 in the caller's text is filled with the target path.
        QCOMPARE(error, QStringLiteral("Файл %1 уже есть.").arg(to));
        QCOMPARE(bytesOf(to), QByteArray("old"));
        QVERIFY(QFile::remove(to));
        // With the target gone the same call succeeds, and as a rename it also removes the source.
        // That is why the repeated call below fails.
        corv::publish(from, to);
        QCOMPARE(bytesOf(to), QByteArray("new"));
        QVERIFY(!QFile::exists(from));
        QVERIFY(
            errorOf([&] { corv::publish(from, to); }).contains(QStringLiteral("переименовать")));
    }
};

// Needs only a core application; the .moc include supplies the meta-object code for the class
// above.
QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
