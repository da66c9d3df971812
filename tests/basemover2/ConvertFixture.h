/*
 * Builds Firebird databases from the project's SQL scripts and turns a database's user metadata
 * into sorted text lines, so that two databases can be compared as plain lists. The two creating
 * functions make the file, open a connection of their own, run their scripts on it and close it,
 * so a test opens the path itself afterwards. Neither removes a file that is already there, which
 * is left to the caller. Script paths hang on the environment variable CORVIMEND_SOURCE_DIR. A
 * separate helper acts on a dialog while the caller is blocked in its modal run.
 */
#pragma once

#include "db/Connection.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

/** Databases of the base and the current schema, and the metadata that must match. */
namespace fixture {

// With CORVIMEND_SOURCE_DIR set to /src, "cm_1.0.0.sql" gives /src/database/cm_1.0.0.sql. An unset
// variable reads as an empty string and leaves a path from the root folder.
inline QString schemaPath(const QString &name)
{
    return qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/database/") + name;
}

// A script that cannot be opened ends the whole test program through qFatal, so it is never taken
// for an empty script. The bytes are read as UTF-8, which the Cyrillic data needs.
inline QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

// The database field gets a bare path with no host in front, and fields other than the password
// keep the defaults of ConnectParams.
inline corv::db::ConnectParams local(const QString &path)
{
    corv::db::ConnectParams p;
    p.database = path;
    p.password = QStringLiteral("masterkey");
    return p;
}

/** Rows an old workshop database has: documents of both kinds, operators, the organisation. */
inline const char *BaseData = R"(
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (1, 'Квитанция (обувь)', 1, NULL);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (101, 'Приход на склад', 2, 1);
INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (103, 'Реализация со склада', 2, -1);
INSERT INTO ZAKAZCH (ID, NAME) VALUES (1, 'Частное лицо');
INSERT INTO PRIEMSCHIK (ID, FIO) VALUES (1, 'Иванова');
INSERT INTO PRIEMSCHIK (ID, FIO) VALUES (2, 'Петров');
INSERT INTO UCHINFO (NAMEORG, AUTOSKLAD) VALUES ('Мастерская', 'F');
INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (0, -1, 'Товары', 0);
INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES (1, 0, 'Набойка', 10);
INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID,
                  TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT)
VALUES (1, 1, 1, 'АА', 1, '2014-02-03', 1, 1, 100, 0, 0, 0, 100, 100, 0);
INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, PRIEMSCHIK_ID,
                  TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT)
VALUES (2, 1, 7, 'АА', 2, '2014-02-04', 1, 2, 50, 0, 0, 0, 50, 0, 50);
INSERT INTO DOCS (ID, KINDDOC_ID, DATEDOC, NUMBER, SUMMA) VALUES (1, 101, '2014-02-03', '1', 100);
INSERT INTO DOCS (ID, KINDDOC_ID, DATEDOC, NUMBER, SUMMA) VALUES (2, 103, '2014-02-05', '2', 20);
INSERT INTO DOCS (ID, KINDDOC_ID, DATEDOC, NUMBER, SUMMA) VALUES (3, 101, '2014-02-06', '3', 30);
INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) VALUES (1, 1, 1, 10, 10, 100, 1);
INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) VALUES (2, 2, 1, 2, 10, 20, 2);
)";

inline QString partsFixturePath(const QString &name)
{
    return qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
           QStringLiteral("/tests/basemover2/fixtures/") + name;
}

/**
 * A workshop database at version (CM_1.0.0, CM_1.1.0 or CM_1.1.3) as earlier converters left
 * it: the base schema with the old rows, then the later versions' tables as they were made.
 */
inline void createOld(const QString &path, const QString &version)
{
    corv::db::Connection::createDatabase(local(path));
    corv::db::Connection db;
    db.open(local(path));
    corv::db::executeScript(db, readText(schemaPath(QStringLiteral("cm_1.0.0.sql"))));
    // The rows go in while the schema is still the base one, so the parts scripts below run over
    // filled tables, as in a database that was in use.
    corv::db::executeScript(db, QString::fromUtf8(BaseData));
    // The parts build on each other: CM_1.1.0 gets the first script, CM_1.1.3 gets both in this
    // order. A version string not known here would get the first script without complaint.
    if (version != QLatin1String("CM_1.0.0"))
        corv::db::executeScript(db, readText(partsFixturePath(QStringLiteral("parts_1.1.0.sql"))));
    if (version == QLatin1String("CM_1.1.3"))
        corv::db::executeScript(db, readText(partsFixturePath(QStringLiteral("parts_1.1.3.sql"))));
    db.close();
}

/** Creates a database file from a schema script (and optional data). */
inline void create(const QString &path, const QString &schema, const QString &data = {})
{
    corv::db::Connection::createDatabase(local(path));
    corv::db::Connection db;
    db.open(local(path));
    corv::db::executeScript(db, readText(schemaPath(schema)));
    // The data may rely on the tables of the schema script, which has already run; the default
    // empty string means a schema without extra rows.
    if (!data.isEmpty())
        corv::db::executeScript(db, data);
    db.close();
}

/**
 * The user metadata as sorted text lines: domains, columns with type, size, nullability and
 * default (column order aside), constraints with their fields, foreign keys with their rules,
 * indexes, generators, triggers and procedures with their parameters.
 */
inline QStringList metadata(corv::db::Connection &db)
{
    QStringList out;
    // One row becomes the tag, a space and the cells joined by bars, for example "trigger
    // DOCU_AIUD|DOCU|...". NULL is spelled out to keep it apart from an empty string, and trimming
    // drops the blanks that pad system names. The first cell must stay the object's name, since
    // metadataByMeaning() cuts it out by position.
    auto add = [&](const QString &tag, const QString &sql) {
        const auto rs = db.select(sql);
        for (const auto &row : rs.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
            out << tag + u' ' + cells.join(u'|');
        }
    };
    // Firebird numbers the unnamed domains behind plain columns (RDB$1, RDB$2 and so on), so those
    // names differ between equal databases and are blanked. Nullability and default are taken from
    // the column first, then from its domain.
    add(QStringLiteral("column"),
        QStringLiteral(
            "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, "
            "CASE WHEN RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' "
            "ELSE RF.RDB$FIELD_SOURCE END, "
            "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
            "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, "
            "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
            "CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
            "RF.RDB$FIELD_SOURCE JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
            "RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("domain"),
        QStringLiteral("SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_LENGTH, "
                       "RDB$FIELD_SCALE, RDB$NULL_FLAG, "
                       "CAST(RDB$DEFAULT_SOURCE AS VARCHAR(200)) FROM RDB$FIELDS "
                       "WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
                       "AND RDB$FIELD_NAME NOT STARTING WITH 'MON$' "
                       "AND RDB$FIELD_NAME NOT STARTING WITH 'SEC$' "
                       "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // A key of several columns gives one line per column, with its position. CHECK and NOT NULL
    // constraints are left out; nullability shows in the column lines instead.
    add(QStringLiteral("constraint"),
        QStringLiteral("SELECT C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, "
                       "C.RDB$RELATION_NAME, S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION "
                       "FROM RDB$RELATION_CONSTRAINTS C "
                       "LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "WHERE C.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                       "AND C.RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
                       "AND C.RDB$RELATION_NAME NOT STARTING WITH 'SEC$' "
                       "AND C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE')"));
    add(QStringLiteral("reference"),
        QStringLiteral("SELECT R.RDB$CONSTRAINT_NAME, P.RDB$CONSTRAINT_NAME, R.RDB$UPDATE_RULE, "
                       "R.RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS R "
                       "JOIN RDB$RELATION_CONSTRAINTS P "
                       "ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ"));
    // Indexes that Firebird names itself start with RDB$ and are skipped. The inner join also
    // drops indexes without segments, that is, those on an expression.
    add(QStringLiteral("index"),
        QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, "
                       "I.RDB$INDEX_TYPE, S.RDB$FIELD_NAME FROM RDB$INDICES I "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "WHERE I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$' "
                       "AND COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"));
    // Names alone are compared, so two databases may count as equal while their generators stand
    // at different values.
    add(QStringLiteral("generator"), QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // The body is not part of the line: a trigger with the same name, table, type and position but
    // other code compares as equal. The same goes for the procedures below.
    add(QStringLiteral("trigger"),
        QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
                       "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) "
                       "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("procedure"),
        QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_INPUTS, RDB$PROCEDURE_OUTPUTS, "
                       "RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES "
                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    add(QStringLiteral("parameter"),
        QStringLiteral("SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME, "
                       "P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, F.RDB$FIELD_TYPE, "
                       "F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION "
                       "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F "
                       "ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                       "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"));
    // The queries have no ORDER BY, so the rows may come in a different order from each database;
    // sorting makes equal sets equal lists.
    out.sort();
    return out;
}

} // namespace fixture

/** Runs `action` once `dialog` shows up while the caller's click (a modal run) goes on. */
inline void whenShown(QWidget *dialog, const std::function<void()> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, action] {
        if (dialog->isVisible()) {
            // The timer is stopped before the action, because the action may run an event loop of
            // its own, in which another tick would start it a second time.
            timer->stop();
            timer->deleteLater();
            action();
        }
    });
    // The call returns at once, so it has to come before the blocking click; the event loop of the
    // modal run then delivers the ticks. The dialog must stay alive until then, as the timer keeps
    // a bare pointer to it.
    timer->start();
}
