#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace basemover {

/** One conversion step: from one database version to the next, with its script. */
struct tVerInfo
{
    QString VerFrom;
    QString VerTo;
    QString StepCaption;
    const QStringList *Script = nullptr;
};

/** The eight steps, in chain order, built on first use. */
const QList<tVerInfo> &Chain();

/**
 * The completion of the last version: adds what the programs need beyond the version's own
 * tables (lib/db/SchemaCompleteness), each object only where it is missing. Databases that
 * earlier converters brought to the last version lack them. VerFrom and VerTo are both the
 * last version.
 */
const tVerInfo &CompletionStep();

/** True when version is the last step's target ("CM_1.1.6"); exact comparison. */
bool IsLastVersion(const QString &version);

/**
 * The first step starting from version: its caption and the step. With no such step the
 * text is "<Это последняя версия БД. Конвертация закончена>" at the last version and
 * "<Не найдено подходящее преобразование>" otherwise, and step is nullptr.
 */
QString FindStep(const QString &version, const tVerInfo **step);

// Script operations; lines are indexed from 0, commands counted from 1.

/** "/" + any number of "*" + "/", nothing else on the line, at least two characters. */
bool IsSeparatorLine(const QString &line);
int CommandCount(const QStringList &script);
/** Index after the k-th separator; the number of lines when there are fewer separators. */
int CommandFirstLine(const QStringList &script, int k);
/** Index of the line before the separator after the k-th; the last line when there is none;
 *  -1 when there are fewer than k separators. */
int CommandLastLine(const QStringList &script, int k);
/** Clears list and fills it with the lines of command k (empty when there is none). */
void ExtractCommand(const QStringList &script, int k, QStringList &list);
/** The command's text as it is sent: its lines, each followed by a line break. */
QString CommandText(const QStringList &lines);

} // namespace basemover
