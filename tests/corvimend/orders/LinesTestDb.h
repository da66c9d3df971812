#pragma once

#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "orders/MovesFields.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

/**
 * The data module on a private copy of the demo database, and an order's item and service
 * lists as the repair order editor holds them.
 */
struct LinesDb
{
    std::unique_ptr<TDM> dm;
    std::unique_ptr<corv::data::CachedList> pmoves;
    std::unique_ptr<corv::data::CachedList> umoves;

    LinesDb(const QString &path, int docuId)
    {
        dm = std::make_unique<TDM>();
        dm->xConnection.open(localParams(path));
        dm->OpenLookups();
        pmoves = std::make_unique<corv::data::CachedList>();
        DeclarePMovesFields(*pmoves, *dm);
        pmoves->setParam(QStringLiteral("CURDOC_ID"), docuId);
        pmoves->open();
        umoves = std::make_unique<corv::data::CachedList>();
        DeclareUMovesFields(*umoves, *dm);
        umoves->setParam(QStringLiteral("CURDOC_ID"), docuId);
        umoves->open();
    }
    ~LinesDb()
    {
        // The lines look up into the data module's lists: they go first.
        pmoves.reset();
        umoves.reset();
        dm.reset();
    }

    /** Appends a line as the editor does: keys, NUM and the defaults; GL.AddingLine set. */
    void appendLine(corv::data::CachedList &lines, const QString &table, int docuId)
    {
        lines.last();
        const int num = lines.isEmpty() ? 1 : lines.fieldByName(QStringLiteral("NUM")).asInt() + 1;
        lines.append();
        lines.fieldByName(QStringLiteral("ID")).setValue(dm->xpGetMovesId.execute(table));
        lines.fieldByName(QStringLiteral("DOC_ID")).setValue(docuId);
        lines.fieldByName(QStringLiteral("NPP")).setValue(dm->xpGetMovesNpp.execute(table));
        if (table == QLatin1String("PMOVES"))
            lines.fieldByName(QStringLiteral("PROCIZN")).setValue(50);
        else
            lines.fieldByName(QStringLiteral("SUMMA")).setValue(0);
        lines.fieldByName(QStringLiteral("NUM")).setValue(num);
        GL.AddingLine = true;
    }

    /** Puts the line with this ID into the edit state as the editor does. */
    void editLine(corv::data::CachedList &lines, int id)
    {
        QVERIFY(lines.locate(QStringLiteral("ID"), id));
        lines.edit();
        GL.AddingLine = false;
    }
};
