/*
 * Holds the table of version steps and cuts their scripts into single commands. FindStep walks the
 * chain to match a database's version with the step that starts there. A script is a list of lines
 * in which separator lines open the commands; CommandFirstLine and CommandLastLine give a
 * command's bounds, ExtractCommand copies the lines between them and CommandText joins them for
 * sending. The steps live in function-local statics, so pointers to them stay valid while the
 * program runs.
 */
#include "Steps.h"

#include "Memos.h"

namespace basemover {

const QList<tVerInfo> &Chain()
{
    static const QList<tVerInfo> chain = [] {
        const struct
        {
            const char *from, *to, *memo;
        } table[] = {
            {"CM_1.0.0", "CM_1.0.0A", "Memo1_0_0A"}, {"CM_1.0.0A", "CM_1.1.0", "Memo1_1_0"},
            {"CM_1.1.0", "CM_1.1.1", "Memo1_1_1"},   {"CM_1.1.1", "CM_1.1.2", "Memo1_1_2"},
            {"CM_1.1.2", "CM_1.1.3", "Memo1_1_3"},   {"CM_1.1.3", "CM_1.1.4", "Memo1_1_4"},
            {"CM_1.1.4", "CM_1.1.5", "Memo1_1_5"},   {"CM_1.1.5", "CM_1.1.6", "Memo1_1_6"},
        };
        QList<tVerInfo> list;
        for (const auto &row : table) {
            tVerInfo v;
            v.VerFrom = QString::fromLatin1(row.from);
            v.VerTo = QString::fromLatin1(row.to);
            v.StepCaption =
                QStringLiteral("Версия ") + v.VerFrom + QStringLiteral(" ---> Версия ") + v.VerTo;
            // Only the address is kept: the list behind it must outlive the chain.
            v.Script = &Memos::Script(QString::fromLatin1(row.memo));
            list << v;
        }
        return list;
    }();
    return chain;
}

const tVerInfo &CompletionStep()
{
    static const tVerInfo step = [] {
        tVerInfo v;
        // This step stands outside the chain, so FindStep gives nullptr at the last version, not
        // this step.
        v.VerFrom = Chain().last().VerTo;
        v.VerTo = v.VerFrom;
        v.StepCaption = QStringLiteral("Дополнение БД версии ") + v.VerTo;
        v.Script = &Memos::Script(QStringLiteral("Complete1_1_6"));
        return v;
    }();
    return step;
}

bool IsLastVersion(const QString &version)
{
    return version == Chain().last().VerTo;
}

QString FindStep(const QString &version, const tVerInfo **step)
{
    for (const tVerInfo &v : Chain()) {
        if (v.VerFrom == version) {
            *step = &v;
            return v.StepCaption;
        }
    }
    *step = nullptr;
    if (IsLastVersion(version))
        return QStringLiteral("<Это последняя версия БД. Конвертация закончена>");
    return QStringLiteral("<Не найдено подходящее преобразование>");
}

bool IsSeparatorLine(const QString &line)
{
    // A lone slash both starts and ends with one, so the length test is what rejects it; "//"
    // passes.
    if (line.size() < 2 || !line.startsWith(u'/') || !line.endsWith(u'/'))
        return false;
    for (qsizetype i = 1; i + 1 < line.size(); ++i)
        if (line[i] != u'*')
            return false;
    return true;
}

int CommandCount(const QStringList &script)
{
    int n = 0;
    for (const QString &line : script)
        if (IsSeparatorLine(line))
            ++n;
    return n;
}

int CommandFirstLine(const QStringList &script, int k)
{
    int count = 0;
    for (int i = 0; i < script.size(); ++i) {
        if (IsSeparatorLine(script[i]) && ++count == k)
            return i + 1;
    }
    return int(script.size());
}

int CommandLastLine(const QStringList &script, int k)
{
    int count = 0;
    for (int i = 0; i < script.size(); ++i) {
        if (!IsSeparatorLine(script[i]))
            continue;
        // Tested before counting: the separator met when k are already counted is number k + 1,
        // which ends command k.
        if (count == k)
            return i - 1;
        ++count;
    }
    return count >= k && k > 0 ? int(script.size()) - 1 : -1;
}

void ExtractCommand(const QStringList &script, int k, QStringList &list)
{
    list.clear();
    const int first = CommandFirstLine(script, k);
    const int last = CommandLastLine(script, k);
    for (int i = first; i <= last; ++i)
        list << script[i];
}

QString CommandText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}

} // namespace basemover
