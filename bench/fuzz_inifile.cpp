// Random settings files for the settings file reader and writer (corv::IniFile).
//
// Built with clang and -DCORV_LIBFUZZER=ON it is a libFuzzer target; otherwise main() below
// feeds it a bounded number of random and mutated files from a fixed seed:
//   fuzz_inifile [count] [seed]
// Either way every input must read without a crash, and a value set and saved must read back
// while the lines it did not touch stay as they were.
#include "core/AppError.h"
#include "core/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

QString scratchPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.ini"));
}

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "fuzz_inifile: %s\ninput (hex): %s\n", what, input.toHex().constData());
    std::abort();
}

void runOne(const QByteArray &input)
{
    const QString path = scratchPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the scratch file", input);
        f.write(input);
    }
    corv::IniFile ini(path);
    const QStringList before = ini.lines();
    // Read what the programs read.
    for (const char *key : {"DB_ConnectKind", "DB_LocalDBName", "DB_Port", "Left"}) {
        ini.readString(QStringLiteral("Database"), QLatin1String(key));
        ini.readInteger(QStringLiteral("MainForm"), QLatin1String(key), 100);
        ini.readBool(QStringLiteral("Misc"), QLatin1String(key), true);
    }
    // Write one value and read the file again.
    const QString value = QStringLiteral("/базы/%1.fdb").arg(input.size());
    try {
        ini.setString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName"), value);
        ini.save();
    } catch (const corv::AppError &) {
        return; // refused with a message: allowed, the file must then be unchanged
    }
    corv::IniFile again(path);
    if (again.readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")) != value)
        fail("a saved value does not read back", input);
    // Every line that was there is there still, the changed key's line aside.
    int kept = 0;
    for (const QString &line : before)
        kept += again.lines().contains(line) ? 1 : 0;
    if (kept + 1 < before.size())
        fail("lines were lost by a save", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runOne(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}

#ifndef CORV_LIBFUZZER
int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 16u;
    QRandomGenerator rng(seed);
    // Pieces a settings file is made of, and some it should not be.
    const QByteArray pieces[] = {"[Database]",
                                 "[MainForm]",
                                 "[Misc]",
                                 "[",
                                 "]",
                                 "=",
                                 ";",
                                 "\r\n",
                                 "\n",
                                 "\r",
                                 " ",
                                 "DB_LocalDBName",
                                 "DB_ConnectKind",
                                 "Left",
                                 "99",
                                 "-1",
                                 "2147483648",
                                 "\xEF\xBB\xBF",
                                 "\xC0\xFF",
                                 "\xD0\x91",
                                 "\0",
                                 "wsMaximized",
                                 "[Database"};
    for (int i = 0; i < count; ++i) {
        QByteArray input;
        const int parts = int(rng.bounded(40));
        for (int p = 0; p < parts; ++p) {
            if (rng.bounded(4) == 0) {
                input.append(char(rng.bounded(256)));
            } else {
                const QByteArray &piece = pieces[rng.bounded(int(std::size(pieces)))];
                input.append(piece.isEmpty() ? QByteArray(1, '\0') : piece);
            }
        }
        runOne(input);
    }
    std::printf("fuzz_inifile: %d inputs, seed %u, no fault\n", count, seed);
    return 0;
}
#endif
