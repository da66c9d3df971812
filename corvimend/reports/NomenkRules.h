#pragma once

#include <QString>

/** How the goods filter of the report dialogs chooses goods. */
enum class NomenkMode { All, Name, Group, Word };

/** Everything the goods filter shows; only the fields of the chosen mode count. */
struct NomenkChoice
{
    NomenkMode mode = NomenkMode::All;
    int tovarId = -1; // -1: no goods item chosen
    QString tovarText;
    int groupId = -1;
    QString groupText;
    bool includeSub = false;
    QString word;
    bool caseSens = false;
};

/** The name mode needs a goods item; every other mode is always ready. */
bool nomenkReady(const NomenkChoice &choice);
/**
 * The text appended after a report query's WHERE clause (goods alias T, groups alias TG):
 * blank or beginning with "AND ". The word is never part of it: the word mode refers to the
 * parameter NOMENK_WORD. Throws corv::AppError "Выберите товар." when not ready.
 */
QString nomenkCondition(const NomenkChoice &choice);
/** The filter's description printed on the report. */
QString nomenkTitle(const NomenkChoice &choice);
/** "%" + word + "%", the word upper-cased as code page 1251 does when case is ignored. */
QString nomenkWordPattern(const QString &word, bool caseSens);
/**
 * Upper case as Windows gives it for code page 1251: a letter whose capital has no code in
 * 1251 (µ, ß, ÿ) stays as it is, so the pattern matches what the server's UPPER gives.
 */
QString upperCp1251(const QString &text);
