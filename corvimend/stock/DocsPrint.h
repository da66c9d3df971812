#pragma once

#include "orders/OrgRequisites.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

/** What a stock document prints from: the organisation row and the header as edited. */
struct DocsPrintSource : OrgRequisites
{
    // DOCS header
    QString kindName;
    QDate dateDoc;
    QString number;
    QString docuTitle;
    QString comment;
};

/** Texts of a stock document's variables; one member per variable. */
struct TDOCSVAR : OrgVariables
{
    QString DocCaption;
    QString Number, Datedoc, DocuTitle, Comment;
};

/**
 * "Number": a whole number padded with zeros to six digits ("57" -> "000057"); any other
 * text prints as it stands, so that a document numbered by hand still prints.
 */
QString DocsNumberText(const QString &number);

/** Fills every variable; values of a previous document never remain. */
TDOCSVAR MakeDOCSVAR(const DocsPrintSource &source);

/** A name of the variable table (letter case included) gets its text; others stay as they are. */
void frReportDocsGetValue(const TDOCSVAR &vars, const QString &name, QVariant &value);
/** Every name frReportDocsGetValue answers, in its table's order (the designer lists them). */
QStringList DocsVariableNames();

/** The template a kind prints with ("Reports\\RepDoc"), empty for a kind that prints nothing. */
QString DocsTemplateOfKind(int kind);
