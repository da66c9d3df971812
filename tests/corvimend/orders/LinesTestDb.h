#pragma once

#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "orders/MovesFields.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QtTest>
#include <memory>

/** A message box the code under test showed. */
struct ShownBox
{
    QString text;
    int flags;
};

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

/** Records message boxes (answered OK) and errors that reach the application's handler. */
struct Recorder
{
    QList<ShownBox> boxes;
    QStringList errors;

    void install()
    {
        corv::ui::setMessageBoxHook([this](const QString &, const QString &text, int flags) {
            boxes.append({text, flags});
            return corv::ui::MB::ResultOk;
        });
        corv::ui::Application::instance()->setErrorHandler(
            [this](const std::exception_ptr &e) { errors << corv::ui::Application::errorText(e); });
    }
    void clear()
    {
        boxes.clear();
        errors.clear();
    }
};

/** Types text key by key (QTest::keyClicks takes Latin-1 only). */
inline void typeChars(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

/** main() of a line test: the application object of the program, Russian texts. */
#define CORV_LINES_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        corv::ui::Application app(argc, argv);                                                     \
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
