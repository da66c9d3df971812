/*
 * Turns the header of a stock document into the texts its report prints, and chooses the report by
 * document kind. MakeDOCSVAR builds all texts at once; frReportDocsGetValue then answers the
 * report by name from that copy. One table links names to members and also feeds
 * DocsVariableNames, so a new variable needs a member, a table row and a line that fills it.
 */
#include "DocsPrint.h"

#include "common/DocKind.h"
#include "common/RoutsString.h"

#include <QLocale>

namespace {

struct Entry
{
    const char *name;
    QString TDOCSVAR::*member;
};

const Entry Table[] = {
    {"DocCaption", &TDOCSVAR::DocCaption},
    {"NameOrg", &TDOCSVAR::NameOrg},
    {"Rukovod", &TDOCSVAR::Rukovod},
    {"Glavbuh", &TDOCSVAR::Glavbuh},
    {"AdresOrg", &TDOCSVAR::AdresOrg},
    {"PhoneOrg", &TDOCSVAR::PhoneOrg},
    {"INN", &TDOCSVAR::INN},
    {"KPP", &TDOCSVAR::KPP},
    {"OGRN", &TDOCSVAR::OGRN},
    {"Bankname", &TDOCSVAR::Bankname},
    {"BankBik", &TDOCSVAR::BankBik},
    {"Schet", &TDOCSVAR::Schet},
    {"KorSchet", &TDOCSVAR::KorSchet},
    {"Dened", &TDOCSVAR::Dened},
    {"Number", &TDOCSVAR::Number},
    {"Datedoc", &TDOCSVAR::Datedoc},
    {"DocuTitle", &TDOCSVAR::DocuTitle},
    {"Comment", &TDOCSVAR::Comment},
};

QString dateText(const QDate &d)
{
    // A missing date gives empty text, so the caption still prints, with nothing between "от" and
    // "№".
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

} // namespace

QString DocsNumberText(const QString &number)
{
    bool whole = false;
    const qint64 n = number.trimmed().toLongLong(&whole);
    // Spaces around a whole number are dropped with the padding, while text such as "57а" comes
    // back untouched.
    return whole ? IntToStrZ(n, 6) : number;
}

TDOCSVAR MakeDOCSVAR(const DocsPrintSource &s)
{
    TDOCSVAR v;
    // The caption takes the number as typed: document 57 reads "№ 57" here but "000057" in Number.
    v.DocCaption = s.kindName + QStringLiteral(" от ") + dateText(s.dateDoc) +
                   QStringLiteral(" № ") + s.number;
    FillOrgVariables(v, s);
    v.Number = DocsNumberText(s.number);
    v.Datedoc = dateText(s.dateDoc);
    v.DocuTitle = s.docuTitle;
    v.Comment = s.comment;
    return v;
}

void frReportDocsGetValue(const TDOCSVAR &vars, const QString &name, QVariant &value)
{
    for (const Entry &e : Table) {
        // An unknown name falls out of the loop with `value` untouched.
        if (name == QLatin1String(e.name)) {
            value = vars.*e.member;
            return;
        }
    }
}

QString DocsTemplateOfKind(int kind)
{
    switch (kind) {
    case DocKind::StockIn:
    case DocKind::StockOut:
    case DocKind::StockInOther:
    case DocKind::StockOutOther:
        return QStringLiteral("Reports\\RepDoc");
    case DocKind::Sale:
        return QStringLiteral("Reports\\RepDoc_Realiz");
    default:
        return QString();
    }
}

QStringList DocsVariableNames()
{
    QStringList names;
    for (const Entry &e : Table)
        names << QLatin1String(e.name);
    return names;
}
