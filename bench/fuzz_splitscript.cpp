// Random scripts for the splitter of isql scripts (corv::db::splitScript), which builds the
// databases from the schema files.
//
// Built with clang and -DCORV_LIBFUZZER=ON it is a libFuzzer target; otherwise main() below
// feeds it a bounded number of random scripts from a fixed seed:
//   fuzz_splitscript [count] [seed]
// Every script must split without a crash or a hang, and no statement may be empty or hold
// more text than the script.
#include "db/Connection.h"

#include <QRandomGenerator>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &script)
{
    std::fprintf(stderr, "fuzz_splitscript: %s\nscript (hex): %s\n", what,
                 script.toUtf8().toHex().constData());
    std::abort();
}

void runOne(const QString &script)
{
    const QStringList statements = corv::db::splitScript(script);
    qsizetype total = 0;
    for (const QString &s : statements) {
        if (s.trimmed().isEmpty())
            fail("an empty statement", script);
        total += s.size();
    }
    if (total > script.size())
        fail("statements hold more than the script", script);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runOne(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}

#ifndef CORV_LIBFUZZER
int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 16u;
    QRandomGenerator rng(seed);
    const char *const pieces[] = {"SET TERM ^ ;",
                                  "SET TERM ; ^",
                                  "SET TERM",
                                  "^",
                                  ";",
                                  "'",
                                  "''",
                                  "\"",
                                  "--",
                                  "/*",
                                  "*/",
                                  "\n",
                                  "\r\n",
                                  " ",
                                  "COMMIT",
                                  "COMMIT WORK",
                                  "SELECT 1 FROM RDB$DATABASE",
                                  "BEGIN",
                                  "END",
                                  "SET SQL DIALECT 3",
                                  "SET NAMES WIN1251",
                                  "Ёлка",
                                  "set term"};
    for (int i = 0; i < count; ++i) {
        QString script;
        const int parts = int(rng.bounded(30));
        for (int p = 0; p < parts; ++p) {
            if (rng.bounded(5) == 0)
                script += QChar(char16_t(rng.bounded(1, 0x500)));
            else
                script += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
        }
        runOne(script);
    }
    std::printf("fuzz_splitscript: %d scripts, seed %u, no fault\n", count, seed);
    return 0;
}
#endif
