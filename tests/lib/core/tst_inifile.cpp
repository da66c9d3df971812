/*
 * Checks how IniFile reads settings and how it writes them back without losing the other settings
 * in the file. The tests put exact bytes into a temporary folder, read or change them through
 * IniFile, and compare the bytes on disk afterwards. Changes pass through two stages: a setter
 * checks the name and value and keeps them pending, and save() merges the pending ones into the
 * file's current content and replaces the file. Either stage may throw AppError, and the file must
 * then be as it was. Failing saves are provoked by a hook in SaveFile, a full disk and file
 * permissions.
 */
#include "SmallDisk.h"
#include "core/AppError.h"
#include "core/CodePage.h"
#include "core/IniFile.h"
#include "core/SaveFile.h"
#include "platform/Process.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using corv::IniFile;

// QtTest runs each private slot as a test; a slot with a partner named `_data` runs once per row
// of that partner, and QFETCH picks the columns by name and type.
class TestIniFile : public QObject
{
    Q_OBJECT
private:
    // One folder serves every test and row of the run, so a file written earlier is still there
    // later. Tests that depend on a file's absence use a name of their own or remove it first.
    QTemporaryDir m_dir;

    // Replaces the whole file and returns its full path. A failure ends the program through
    // qFatal, because QVERIFY returns without a value and so cannot stand in a function that
    // returns a QString.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("t.ini"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

    // The marker makes a missing or locked file differ from an empty one, so a comparison with
    // expected bytes cannot pass by accident.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    /** The AppError text that `f` throws, or "<no error>". */
    template <typename F> static QString errorOf(F f)
    {
        // Only AppError is turned into text. Another exception type passes through and fails the
        // test by itself.
        try {
            f();
        } catch (const corv::AppError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    /** A file whose replacement must fail, the writer's values and the old bytes. */
    void checkRefusedSave(const QString &path, const std::function<void(IniFile &)> &change,
                          const QString &expectedText)
    {
        const QByteArray before = bytesOf(path);
        // The listing is taken before the save, since m_dir also holds files of other tests; only
        // a difference counts.
        const QStringList filesBefore = QFileInfo(path).dir().entryList(QDir::Files);
        IniFile ini(path);
        // Covers refusals at both stages: if the change itself throws, save() is not reached,
        // otherwise save() has to throw. When neither does, the text is "<no error>" and the check
        // below fails.
        const QString error = errorOf([&] {
            change(ini);
            ini.save();
        });
        QVERIFY2(error.contains(expectedText), qPrintable(error));
        QCOMPARE(bytesOf(path), before);
        // No temporary file is left beside it either.
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files), filesBefore);
    }

private slots:
    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<default>" when the default comes back

        // Mixes CR LF and LF line ends on purpose, and ends with a section [a] that differs from
        // [A] only in case.
        const QByteArray base = "; comment=1\r\n[A]\r\nKey=one\r\n  Spaced  =  two words  \r\n"
                                "Empty=\r\n[B]\nKey=b\nKey=second\n[a]\nKey=duplicate section\n";
        // Also shows which of two like-named sections counts: [A] and [a] both hold Key, and the
        // first one's "one" is expected, not "duplicate section".
        QTest::newRow("plain") << base << "A"
                               << "Key"
                               << "one";
        QTest::newRow("section and key in other case") << base << "a"
                                                       << "KEY"
                                                       << "one";
        QTest::newRow("spaces around key and value") << base << "A"
                                                     << "spaced"
                                                     << "two words";
        // A key that is present with nothing after the equals sign gives an empty string; the
        // default is for absent keys only.
        QTest::newRow("empty value is not the default") << base << "A"
                                                        << "Empty"
                                                        << "";
        QTest::newRow("key of another section") << base << "A"
                                                << "Missing"
                                                << "<default>";
        QTest::newRow("first of two keys") << base << "B"
                                           << "Key"
                                           << "b";
        QTest::newRow("missing section") << base << "C"
                                         << "Key"
                                         << "<default>";
        QTest::newRow("comment line is no key") << base << "A"
                                                << "; comment"
                                                << "<default>";
        // Key=x stands above [A], so it belongs to no section and must not be found in A.
        QTest::newRow("key before any section") << QByteArray("Key=x\n[A]\nOther=y\n") << "A"
                                                << "Key"
                                                << "<default>";
        // The line is split at the first equals sign only: key "Key", value "a=b".
        QTest::newRow("value with equals sign") << QByteArray("[A]\nKey=a=b\n") << "A"
                                                << "Key"
                                                << "a=b";
        QTest::newRow("cp1251 text")
            << QByteArray("[A]\nKey=") + corv::toCp1251(QStringLiteral("Путь")) << "A"
            << "Key"
            << "Путь";
    }
    void readsValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini(write(content));
        // The marker text appears in none of the contents, so getting it back proves that the
        // default was used.
        const QString value = ini.readString(section, key, QStringLiteral("<default>"));
        QCOMPARE(value, expected);
        // hasKey must agree with readString: true for the empty value, false wherever the default
        // came back.
        QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<default>"));
    }

    void readsIntegersAndBooleans_data()
    {
        // The defaults 7 and true are chosen so that a fallback shows: no row holds a readable 7,
        // and false can come only from a value that was read as 0.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");  // default 7
        QTest::addColumn<bool>("boolean"); // default true
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("two") << "2" << 2 << true;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("letters") << "abc" << 7 << true;
        // Digits at the front are not enough: "12x" gives the default 7, not 12.
        QTest::newRow("number with letters") << "12x" << 7 << true;
        QTest::newRow("empty") << "" << 7 << true;
        // 99999999999 is above 2147483647, the largest 32-bit int. It must give the default and
        // not a number cut to fit.
        QTest::newRow("too large") << "99999999999" << 7 << true;
    }
    void readsIntegersAndBooleans()
    {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        const IniFile ini(write("[S]\nK=" + value.toLatin1() + "\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), integer);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), boolean);
    }

    void missingFileGivesDefaults()
    {
        // Opening a file that does not exist is no error: the object is usable, reports itself as
        // not loaded and hands back whatever default the caller passes.
        const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        QVERIFY(!ini.isLoaded());
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), false), false);
    }

    void writesValuesInPlace_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("changes"); // section|key|value
        QTest::addColumn<QByteArray>("after");

        const QByteArray file = "; settings\r\n[Database]\r\nDB_ConnectKind=1\r\n"
                                "Unknown = keep me\r\n\r\n[Misc]\r\n;MS_ShowHintMes=0\r\n"
                                "Other=1\r\n";
        // The change names DATABASE and db_connectkind, yet the line stays DB_ConnectKind=2. Names
        // are matched without regard to case and the file's own spelling is kept.
        QTest::newRow("changed key keeps its line and spelling")
            << file << QStringList{"DATABASE|db_connectkind|2"}
            << QByteArray("; settings\r\n[Database]\r\nDB_ConnectKind=2\r\n"
                          "Unknown = keep me\r\n\r\n[Misc]\r\n;MS_ShowHintMes=0\r\n"
                          "Other=1\r\n");
        QTest::newRow("new key goes to the end of its section, before the blank line")
            << file << QStringList{"Database|DB_Port|3052"}
            << QByteArray("; settings\r\n[Database]\r\nDB_ConnectKind=1\r\n"
                          "Unknown = keep me\r\nDB_Port=3052\r\n\r\n[Misc]\r\n"
                          ";MS_ShowHintMes=0\r\nOther=1\r\n");
        // The line ;MS_ShowHintMes=0 is left as it is and a real key is added at the end of the
        // section.
        QTest::newRow("commented key is not the key")
            << file << QStringList{"Misc|MS_ShowHintMes|1"}
            << QByteArray("; settings\r\n[Database]\r\nDB_ConnectKind=1\r\n"
                          "Unknown = keep me\r\n\r\n[Misc]\r\n;MS_ShowHintMes=0\r\n"
                          "Other=1\r\nMS_ShowHintMes=1\r\n");
        // Both keys go under one new header in the order they were set, with a blank line between
        // the header and the earlier text. The next row shows that a new file gets no such blank
        // line at its top.
        QTest::newRow("new section at the end of the file")
            << file << QStringList{"MainForm|Left|5", "MainForm|Top|-7"}
            << QByteArray("; settings\r\n[Database]\r\nDB_ConnectKind=1\r\n"
                          "Unknown = keep me\r\n\r\n[Misc]\r\n;MS_ShowHintMes=0\r\n"
                          "Other=1\r\n\r\n[MainForm]\r\nLeft=5\r\nTop=-7\r\n");
        QTest::newRow("missing file is created")
            << QByteArray("<none>") << QStringList{"Misc|MS_ShowHintMes|0"}
            << QByteArray("[Misc]\r\nMS_ShowHintMes=0\r\n");
        // Saving rewrites the line ends of the whole file, not just of the changed line, and ends
        // the last line too.
        QTest::newRow("LF line ends become CR LF, no last line end")
            << QByteArray("[A]\nK=1\n\n[B]\nX=y") << QStringList{"B|X|z"}
            << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nX=z\r\n");
        // Writing must hit the same line that reading finds. With K=1, K=2 and a second section
        // [a], only K=1 becomes 9; changing another duplicate would leave readers with the old
        // value.
        QTest::newRow("the first of two sections and keys")
            << QByteArray("[A]\r\nK=1\r\nK=2\r\n[a]\r\nK=3\r\n") << QStringList{"a|k|9"}
            << QByteArray("[A]\r\nK=9\r\nK=2\r\n[a]\r\nK=3\r\n");
        QTest::newRow("keys before any section stay")
            << QByteArray("Loose=1\r\n[A]\r\n") << QStringList{"A|Loose|2"}
            << QByteArray("Loose=1\r\n[A]\r\nLoose=2\r\n");
        // "A|K|" still splits into three parts, because QString::split keeps empty parts by
        // default; the third is the empty value.
        QTest::newRow("empty value")
            << QByteArray("[A]\r\nK=x\r\n") << QStringList{"A|K|"} << QByteArray("[A]\r\nK=\r\n");
    }
    void writesValuesInPlace()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, changes);
        QFETCH(QByteArray, after);
        const QString path = m_dir.filePath(QStringLiteral("w.ini"));
        QFile::remove(path);
        if (before != "<none>")
            write(before, QStringLiteral("w.ini"));
        IniFile ini(path);
        for (const QString &c : std::as_const(changes)) {
            const QStringList p = c.split(QLatin1Char('|'));
            ini.setString(p.at(0), p.at(1), p.at(2));
            // The values set are read back before they are saved.
            QCOMPARE(ini.readString(p.at(0), p.at(1)), p.at(2));
        }
        // Setting a value only marks it as pending; the flag falls when save() succeeds, not
        // before.
        QVERIFY(ini.hasPendingChanges());
        ini.save();
        QVERIFY(!ini.hasPendingChanges());
        QCOMPARE(bytesOf(path), after);
    }

    void writesIntegersAndBooleans()
    {
        const QString path = m_dir.filePath(QStringLiteral("n.ini"));
        QFile::remove(path);
        IniFile ini(path);
        ini.setInteger(QStringLiteral("S"), QStringLiteral("I"), -42);
        ini.setBool(QStringLiteral("S"), QStringLiteral("T"), true);
        ini.setBool(QStringLiteral("S"), QStringLiteral("F"), false);
        ini.save();
        QCOMPARE(bytesOf(path), QByteArray("[S]\r\nI=-42\r\nT=1\r\nF=0\r\n"));
        // A second object reads from disk, so the answers cannot come from values held by the
        // first. Each default differs from the stored value (0 against -42, false against true,
        // true against false), so a lost key would be noticed.
        const IniFile again(path);
        QCOMPARE(again.readInteger(QStringLiteral("S"), QStringLiteral("I"), 0), -42);
        QCOMPARE(again.readBool(QStringLiteral("S"), QStringLiteral("T"), false), true);
        QCOMPARE(again.readBool(QStringLiteral("S"), QStringLiteral("F"), true), false);
    }

    void cyrillicRoundTripThroughCp1251()
    {
        // The existing comment line is in Windows-1251 as well, and its bytes must survive the
        // save unchanged.
        const QString path = write(QByteArray("[Database]\r\n; ") +
                                   corv::toCp1251(QStringLiteral("путь к базе")) + "\r\n");
        // Holds characters beyond the plain Cyrillic letters that Windows-1251 still has: the
        // number sign, the angle quotes and Ё.
        const QString value = QStringLiteral("C:\\Мастерская\\База №1 «Ёж».fdb");
        IniFile ini(path);
        ini.setString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName"), value);
        ini.save();
        // The bytes are spelled out instead of calling toCp1251, so the test does not lean on the
        // converter it checks. The digit 1 is written \x31 because a hex escape takes in every hex
        // digit after it, and \xB91 would be read as one escape.
        QCOMPARE(bytesOf(path),
                 QByteArray("[Database]\r\n; \xEF\xF3\xF2\xFC \xEA \xE1\xE0\xE7\xE5\r\n"
                            "DB_LocalDBName=C:\\\xCC\xE0\xF1\xF2\xE5\xF0\xF1\xEA\xE0\xFF"
                            "\\\xC1\xE0\xE7\xE0 \xB9\x31 \xAB\xA8\xE6\xBB.fdb\r\n"));
        QCOMPARE(
            IniFile(path).readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
            value);
    }

    void refusesValuesTheFileCannotHold_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("outside Windows-1251")
            << QStringLiteral("D:\\база\u4E2D.fdb") << QStringLiteral("Windows-1251");
        QTest::newRow("emoji") << QStringLiteral("a\U0001F600") << QStringLiteral("Windows-1251");
        // Written as it is, this value would take two lines, and the second would be read back as
        // the setting DB_ConnectKind=2.
        QTest::newRow("line break would make a new key")
            << QStringLiteral("x\r\nDB_ConnectKind=2") << QStringLiteral("перевод строки");
        // A line feed without a carriage return also ends a line here, so this one would open a
        // section [Misc].
        QTest::newRow("line feed alone")
            << QStringLiteral("x\n[Misc]") << QStringLiteral("перевод строки");
    }
    void refusesValuesTheFileCannotHold()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString path = write("[Database]\r\nDB_LocalDBName=old\r\n", QStringLiteral("r.ini"));
        // The setter already throws here, so save() is not reached and the file is not touched.
        checkRefusedSave(
            path,
            [&](IniFile &ini) {
                ini.setString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName"), value);
            },
            message);
        // The refusal names the key, in Russian.
        IniFile ini(path);
        const QString error = errorOf([&] {
            ini.setString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName"), value);
        });
        QVERIFY2(error.contains(QStringLiteral("DB_LocalDBName не записано в файл настроек")),
                 qPrintable(error));
        // A refused value leaves no trace in the object either: nothing is pending and the old
        // value is still read, so a later save cannot write half of it.
        QVERIFY(!ini.hasPendingChanges());
        QCOMPARE(ini.readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
                 QStringLiteral("old"));
    }

    void interruptedWriteLeavesTheOldFile()
    {
        const QString path =
            write("; keep\r\n[MainForm]\r\nLeft=1\r\nTop=2\r\n", QStringLiteral("i.ini"));
        // The temporary file got part of the new text, then the write failed (a full disk,
        // a crash): the rename never happens.
        corv::SaveFile::setBeforeCommitHookForTesting([](corv::SaveFile &f) {
            // Leaves partial text in the temporary file before cancelling, so the old bytes can
            // survive only if the target is not written directly.
            f.write("[MainForm]\r\nLe");
            f.cancelWriting();
        });
        checkRefusedSave(
            path,
            [](IniFile &ini) {
                ini.setInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 50);
            },
            QStringLiteral("Не удалось записать файл настроек"));
        // The hook belongs to the class and not to one object. It must be cleared, or the saves of
        // later tests would be cancelled too.
        corv::SaveFile::setBeforeCommitHookForTesting({});

        // The value stays pending: a later save writes it.
        IniFile ini(path);
        ini.setInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 50);
        corv::SaveFile::setBeforeCommitHookForTesting([](corv::SaveFile &f) { f.cancelWriting(); });
        // This failed save must not drop the pending value; the second save() on the same object,
        // without the hook, has to write Left=50.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, ini.save());
        corv::SaveFile::setBeforeCommitHookForTesting({});
        QVERIFY(ini.hasPendingChanges());
        ini.save();
        QCOMPARE(bytesOf(path), QByteArray("; keep\r\n[MainForm]\r\nLeft=50\r\nTop=2\r\n"));
    }

    void fullDiskKeepsTheSettings()
    {
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString path = disk.filePath(QStringLiteral("Corvimend.ini"));
        const QByteArray before =
            "[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=/bases/shop.fdb\r\n" +
            QByteArray(2000, ';') + "\r\n";
        {
            // The inner block closes the file, so its bytes have reached the disk before fill()
            // takes the remaining room.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        disk.fill();
        IniFile ini(path);
        // Each ж is one byte in Windows-1251, so the new text needs about 5000 bytes more than the
        // old file.
        ini.setString(QStringLiteral("MainForm"), QStringLiteral("Caption"), QString(5000, u'ж'));
        const QString error = errorOf([&] { ini.save(); });
        // The message has to open with the lack of room, which tells this case from the general
        // write failure checked in the other tests.
        QVERIFY2(error.startsWith(QStringLiteral("На диске нет места: не удалось записать файл "
                                                 "настроек")),
                 qPrintable(error));
        QCOMPARE(bytesOf(path), before);
        QVERIFY(ini.hasPendingChanges());
        disk.release();
        // The same object saves again with no new setter call: the value kept from the failed
        // attempt is what gets written.
        ini.save();
        QCOMPARE(IniFile(path).readString(QStringLiteral("MainForm"), QStringLiteral("Caption")),
                 QString(5000, u'ж'));
        QCOMPARE(
            IniFile(path).readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
            QStringLiteral("/bases/shop.fdb"));
    }

    void unwritablePlacesRaiseErrors()
    {
        auto setLeft = [](IniFile &ini) {
            ini.setInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 1);
        };
        // A folder that does not exist.
        const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/x.ini"));
        // Opening and setting work without the folder; the error comes only from save(), which
        // must not create the folder or the file.
        IniFile lost(nowhere);
        setLeft(lost);
        QVERIFY_THROWS_EXCEPTION(corv::AppError, lost.save());
        QVERIFY(!QFile::exists(nowhere));

        // Something there that cannot be read as a file is not replaced.
        const QString dirPath = m_dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(dirPath));
        // The path exists but is a folder, so the error speaks of reading: save() needs the
        // current content to merge into and gives up when it cannot get it.
        IniFile folder(dirPath);
        setLeft(folder);
        const QString error = errorOf([&] { folder.save(); });
        QVERIFY2(error.contains(QStringLiteral("не удалось прочитать")), qPrintable(error));
        QVERIFY(QFileInfo(dirPath).isDir());

        // A read-only folder (root may write anywhere, so only for other users).
        if (corv::platform::permissionsBypassed())
            QSKIP("the superuser writes into read-only folders");
        QTemporaryDir ro;
        const QString path = ro.filePath(QStringLiteral("ro.ini"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[MainForm]\r\nLeft=7\r\n");
        }
        // Without write permission on the folder no new file can be made in it, so the temporary
        // file cannot be created. Read and execute permission still let the test list the folder
        // and read ro.ini.
        QVERIFY(QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner));
        checkRefusedSave(path, setLeft, QStringLiteral("Не удалось записать файл настроек"));
        // Write permission is given back so that QTemporaryDir can remove the folder's content
        // when it goes out of scope.
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void readOnlyFileIsRespected()
    {
        // As the superuser too: the file's mode says nobody is to change it.
        const QString path = write("[MainForm]\r\nLeft=7\r\n", QStringLiteral("ro-file.ini"));
        // Only the file is read-only; its folder stays writable. A replacement by rename needs
        // just the folder's permission and would succeed, so the refusal has to come from looking
        // at the file's mode.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        checkRefusedSave(
            path,
            [](IniFile &ini) {
                ini.setInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 1);
            },
            QStringLiteral("только для чтения"));
        // The refused save must not have switched on a write permission.
        QVERIFY(!(QFile::permissions(path) &
                  (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
        // Made writable again, it is written as usual.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        IniFile ini(path);
        ini.setInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 1);
        ini.save();
        QCOMPARE(bytesOf(path), QByteArray("[MainForm]\r\nLeft=1\r\n"));
    }

    void byteOrderMarkIsTolerated_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("utf-8 with mark")
            << bom +
                   QStringLiteral("[Database]\r\nDB_LocalDBName=/базы/мастерская.fdb\r\n").toUtf8()
            << QStringLiteral("/базы/мастерская.fdb");
        // The mark does not settle the encoding: here it stands before bytes that are
        // Windows-1251, and the name must still be read correctly.
        QTest::newRow("mark before windows-1251")
            << bom + corv::toCp1251(
                         QStringLiteral("[Database]\r\nDB_LocalDBName=/базы/мастерская.fdb\r\n"))
            << QStringLiteral("/базы/мастерская.fdb");
        // Found by bench/fuzz_inifile: a second mark came back as the mark after a save.
        QTest::newRow("two marks")
            << bom + bom + QByteArray("[Database]\r\nDB_LocalDBName=/b/a.fdb\r\n")
            << QStringLiteral("/b/a.fdb");
        QTest::newRow("mark, ascii") << bom + QByteArray("[Database]\nDB_LocalDBName=/b/a.fdb\n")
                                     << QStringLiteral("/b/a.fdb");
    }

    void byteOrderMarkIsTolerated()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString path = write(bytes, QStringLiteral("bom.ini"));
        IniFile ini(path);
        // The mark comes directly before "[Database]". If it were taken as part of the first line,
        // the section would not be found.
        QVERIFY(ini.hasSection(QStringLiteral("Database")));
        QCOMPARE(ini.readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
                 name);
        // Written back in the file's own code page, without the mark.
        ini.setInteger(QStringLiteral("Database"), QStringLiteral("DB_ConnectKind"), 1);
        ini.save();
        const QByteArray after = bytesOf(path);
        QVERIFY(!after.startsWith("\xEF\xBB\xBF"));
        // For the UTF-8 row this shows that the name was converted on saving, since the file no
        // longer has its mark.
        QCOMPARE(
            IniFile(path).readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
            name);
    }

    void saveKeepsWhatAnotherProgramChanged()
    {
        const QString path = write("[Database]\r\nDB_Server=a\r\n", QStringLiteral("c.ini"));
        // Reads DB_Server=a. The write below replaces the file behind this object's back.
        IniFile ours(path);
        // Another program writes after we read.
        write("[Database]\r\nDB_Server=b\r\nDB_RemoteLogin=admin\r\n", QStringLiteral("c.ini"));
        ours.setString(QStringLiteral("Database"), QStringLiteral("DB_Port"),
                       QStringLiteral("3052"));
        // Only the key that was set is laid over the file as it is now. Writing back the content
        // read earlier would restore DB_Server=a and lose DB_RemoteLogin.
        ours.save();
        QCOMPARE(
            bytesOf(path),
            QByteArray("[Database]\r\nDB_Server=b\r\nDB_RemoteLogin=admin\r\nDB_Port=3052\r\n"));
        // After the save the object also shows the other program's value, not the one it first
        // read.
        QCOMPARE(ours.readString(QStringLiteral("Database"), QStringLiteral("DB_Server")),
                 QStringLiteral("b"));
    }

    void badNamesAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty key") << "S"
                                   << "";
        // Key a=b with value v would give the line a=b=v, which reads back as key a with value
        // b=v.
        QTest::newRow("equals sign in key") << "S"
                                            << "a=b";
        QTest::newRow("bracket in section") << "S]x"
                                            << "K";
        QTest::newRow("line break in key") << "S"
                                           << "K\nX";
    }
    void badNamesAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        IniFile ini(m_dir.filePath(QStringLiteral("names.ini")));
        // The setter refuses the name at once, so a bad one never becomes pending and cannot block
        // a later save.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, ini.setString(section, key, QStringLiteral("v")));
        QVERIFY(!ini.hasPendingChanges());
    }
};

// Makes a main() without a GUI application. The .moc include is needed because a class with
// Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
