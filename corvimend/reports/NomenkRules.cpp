/*
 * Turns a goods filter choice into the SQL condition, the printed title and the LIKE pattern of a
 * report. In word mode the condition only refers to the parameter NOMENK_WORD, so the caller binds
 * the result of nomenkWordPattern() to it, with the same case flag for both.
 */
#include "NomenkRules.h"

#include "core/AppError.h"
#include "core/CodePage.h"

bool nomenkReady(const NomenkChoice &c)
{
    return c.mode != NomenkMode::Name || c.tovarId >= 0;
}

QString nomenkCondition(const NomenkChoice &c)
{
    if (!nomenkReady(c))
        throw corv::AppError(QStringLiteral("Выберите товар."));
    switch (c.mode) {
    case NomenkMode::All:
        return QStringLiteral(" ");
    case NomenkMode::Name:
        return QStringLiteral("AND (T.ID=%1)  ").arg(c.tovarId);
    case NomenkMode::Group:
        // One arg() call fills both places of %1, so group 7 is tested directly and as the
        // ancestor given to ISCHILDGR.
        if (c.includeSub)
            return QStringLiteral("AND (TG.ID=%1 OR (SELECT RES FROM ISCHILDGR(%1,T.GR_ID))=1)  ")
                .arg(c.groupId);
        return QStringLiteral("AND TG.ID=%1  ").arg(c.groupId);
    case NomenkMode::Word:
        return c.caseSens ? QStringLiteral("AND (T.NAME LIKE :NOMENK_WORD)  ")
                          : QStringLiteral("AND (UPPER(T.NAME) LIKE :NOMENK_WORD)  ");
    }
    return QStringLiteral(" ");
}

QString nomenkTitle(const NomenkChoice &c)
{
    switch (c.mode) {
    case NomenkMode::All:
        return QStringLiteral("Вся номенклатура");
    case NomenkMode::Name:
        return QStringLiteral("Наименование ") + c.tovarText;
    case NomenkMode::Group:
        return QStringLiteral("Группа ") + c.groupText +
               (c.includeSub ? QStringLiteral(" (включая подгруппы)") : QString());
    case NomenkMode::Word:
        return QStringLiteral("Наименования содержащие \"") + c.word + QLatin1Char('"');
    }
    return {};
}

QString nomenkWordPattern(const QString &word, bool caseSens)
{
    return QLatin1Char('%') + (caseSens ? word : upperCp1251(word)) + QLatin1Char('%');
}

QString upperCp1251(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Going character by character keeps the length: "Ключ" becomes "КЛЮЧ", while a character
    // equal to its own capital skips the code page test.
    for (const QChar ch : text) {
        const QChar up = ch.toUpper();
        QByteArray code;
        out += (up != ch && corv::toCp1251(QString(up), &code)) ? up : ch;
    }
    return out;
}
