/*
 * Checks how error texts become explanations, each with a kind code and two lines for the user.
 * The first tests feed written-out texts to the server table, which compares beginnings, and to
 * the data table, which compares whole texts. The later ones run statements that a real Firebird
 * server refuses, each on its own copy of a template database, and explain what comes back.
 * ExplainOwnError works from the exception and the database and gives explanations the tables
 * lack; where it has one, it takes precedence over the table's. Kinds A0 and B0 are the general
 * answers for a text that no entry matches.
 */
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "errors/ErrorTexts.h"

#include <QtTest>

using corv::db::DatabaseError;

// Lets TErrorExplanation be a test data column in linesOfKinds_data. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TErrorExplanation)

namespace {

// Part of every entry in the server table: the same text without it is explained as B0.
const QString serverPrefix = QStringLiteral("Database Server Error: ");

// Builds the first line of a foreign key refusal, ending with the closing quote of the table name.
// Further server lines are appended by the caller.
QString fk(const QString &name, const QString &table)
{
    return serverPrefix +
           QStringLiteral("violation of FOREIGN KEY constraint \"%1\" on table \"%2\"")
               .arg(name, table);
}

// The same for primary and unique keys, which the server reports with one common wording.
QString unq(const QString &name, const QString &table)
{
    return serverPrefix +
           QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"%1\" on table \"%2\"")
               .arg(name, table);
}

// Starts with its own line feed, so it can be appended directly to fk(). For FK_ELEMENT_1 this
// second line changes the kind from B4 to B13.
const QString targetMissing = QStringLiteral("\nForeign key reference target does not exist");

} // namespace

class TestErrorTexts : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;

private slots:
    // Created once, because the tests change only copies of it. If this fails, QtTest runs none of
    // the test functions.
    void initTestCase() { QVERIFY(m_demo.create(true)); }

    // The comparison is exact, character by character: no folding of case, and no treating of
    // similar letters as equal.
    void hasPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("result");
        QTest::newRow("begins") << "Database Server Error: x"
                                << "Database" << true;
        QTest::newRow("whole") << "abc"
                               << "abc" << true;
        // An empty start is a prefix of any text, so an empty table entry would match everything.
        QTest::newRow("empty start") << "abc"
                                     << "" << true;
        QTest::newRow("start longer") << "ab"
                                      << "abc" << false;
        QTest::newRow("inside, not at start") << "xabc"
                                              << "abc" << false;
        QTest::newRow("letter case") << "database"
                                     << "Database" << false;
        QTest::newRow("Cyrillic case") << "поле"
                                       << "Поле" << false;
        // The two letters are different characters, and a locale-aware comparison might treat them
        // as alike.
        QTest::newRow("е is not ё") << "ёлка"
                                    << "елка" << false;
    }

    void hasPrefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(bool, result);
        QCOMPARE(HasPrefix(text, start), result);
    }

    // Every entry of the server table, written out, and texts around them.
    void serverTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        // Kept in the table's order, as the row names below count from it: FK_ELEMENT_1 alone is
        // entry 6 and the same with the missing target line is entry 7.
        const std::pair<QString, const char *> entries[] = {
            {fk("FK_MOVES_2", "MOVES"), "B1"},
            {fk("FK_DOCS_2", "DOCS"), "B1"},
            {fk("FK_DOCS_4", "DOCS"), "B1"},
            {fk("FK_DOCS_5", "DOCS"), "B1"},
            {fk("FK_MOVES_3", "MOVES"), "B1"},
            {fk("FK_ELEMENT_1", "ELEMENT"), "B4"},
            {fk("FK_ELEMENT_1", "ELEMENT") + targetMissing, "B13"},
            {fk("FK_SBORKA_2", "SBORKA"), "B11"},
            {fk("FK_SBORKA_1", "SBORKA"), "B12"},
            {unq("PK_ELEMENT", "ELEMENT"), "B3"},
            {unq("UNQ1_ELEMENT", "ELEMENT"), "B2"},
            {unq("PK_EDIZM", "EDIZM"), "B3"},
            {unq("UNQ1_EDIZM", "EDIZM"), "B2"},
            {unq("PK_SKLAD", "SKLAD"), "B3"},
            {unq("UNQ1_SKLAD", "SKLAD"), "B2"},
            {unq("PK_POSTAV", "POSTAV"), "B3"},
            {unq("UNQ1_POSTAV", "POSTAV"), "B2"},
            {unq("UNQ1_POKUP", "POKUP"), "B14"},
            {unq("UNQ1_SOTRUD", "SOTRUD"), "B5"},
            {unq("UNQ2_ELEMENT", "ELEMENT"), "B6"},
            {unq("UNQ1_USERTAB", "USERTAB"), "B7"},
            {unq("UNQ3_ELEMENT", "ELEMENT"), "B8"},
            {unq("PK_ANALOG", "ANALOG"), "B9"},
            {unq("PK_SBORKA", "SBORKA"), "B10"},
        };
        // Numbered from 1, so a failing "entry 7" is the seventh line of the list above.
        int n = 0;
        for (const auto &[text, kind] : entries)
            QTest::addRow("entry %d", ++n) << text << QString::fromLatin1(kind);

        // The server goes on after the constraint: the key values, a dot, more lines.
        QTest::newRow("continues with lines")
            << fk("FK_DOCS_2", "DOCS") + "\nForeign key references are present for the record\n"
                                         "Problematic key value is (\"ID\" = 101)"
            << "B1";
        // Matches although the text is longer than the entry, because only its beginning is
        // compared.
        QTest::newRow("trailing dot") << unq("UNQ1_POKUP", "POKUP") + "."
                                      << "B14";
        // Entry 7 extends entry 6; being later, it wins over B4.
        QTest::newRow("entry 7 over entry 6") << fk("FK_ELEMENT_1", "ELEMENT") + targetMissing +
                                                     "\nProblematic key value is (\"EDIZM_ID\" = 7)"
                                              << "B13";
        // Entry 7 needs its own second line. With a different one only entry 6 still fits, which
        // gives B4.
        QTest::newRow("entry 6 with another second line")
            << fk("FK_ELEMENT_1", "ELEMENT") + "\nForeign key references are present for the record"
            << "B4";
        // The carriage return stands where entry 7 expects a line feed, so entry 7 fails. Entry 6
        // ends before that point and still matches.
        QTest::newRow("CR LF before entry 7's line") // the layer joins lines with LF alone
            << fk("FK_ELEMENT_1", "ELEMENT") + "\r" + targetMissing << "B4";

        QTest::newRow("letter case of the prefix") << fk("FK_DOCS_2", "DOCS").toLower() << "B0";
        QTest::newRow("letter case of the constraint") << fk("fk_docs_2", "DOCS") << "B0";
        // Only the closing quote is gone, but the text is now shorter than the entry, so the entry
        // cannot be its beginning.
        QTest::newRow("cut short") << fk("FK_DOCS_2", "DOCS").chopped(1) << "B0";
        QTest::newRow("without the prefix")
            << fk("FK_DOCS_2", "DOCS").mid(serverPrefix.size()) << "B0";
        QTest::newRow("unknown text") << serverPrefix + "lock conflict on no wait transaction"
                                      << "B0";
        // The table knows constraints, not tables: FK_DOCS_2, 4 and 5 are listed for DOCS and
        // FK_DOCS_3 is not.
        QTest::newRow("other constraint of a listed table") << fk("FK_DOCS_3", "DOCS") << "B0";
        QTest::newRow("empty") << ""
                               << "B0";
    }

    // Compares the kind alone; the wording behind some of the kinds is checked in linesOfKinds.
    void serverTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(ExplainServerError(text).Kind, kind);
    }

    void dataTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        // Labels as they stand between the quotes of the message. A column name and a Russian
        // caption can share a kind, as NAME and Наименование share A1.
        const std::pair<const char *, const char *> entries[] = {
            {"NAME", "A1"},         {"DEF_EDIZM_ID", "A2"}, {"Код", "A3"},
            {"Наименование", "A1"}, {"Таб.№", "A4"},        {"Фамилия", "A5"},
            {"Имя", "A6"},          {"Отчество", "A7"},     {"Должность", "A8"},
        };
        for (const auto &[label, kind] : entries) {
            // Builds the whole message around the label, for example "Field 'Код' must have a
            // value" for A3.
            QTest::addRow("%s", label)
                << "Field '" + QString::fromUtf8(label) + "' must have a value"
                << QString::fromLatin1(kind);
        }
        // Compared whole: nothing before, after or in another case matches.
        QTest::newRow("trailing dot") << "Field 'NAME' must have a value."
                                      << "A0";
        QTest::newRow("letter case of the label") << "Field 'Name' must have a value"
                                                  << "A0";
        QTest::newRow("letter case of the text") << "field 'NAME' must have a value"
                                                 << "A0";
        QTest::newRow("other label") << "Field 'Телефон' must have a value"
                                     << "A0";
        // The two tables are separate: a text the server table explains as B1 is unknown to this
        // one.
        QTest::newRow("server text") << fk("FK_DOCS_2", "DOCS") << "A0";
        QTest::newRow("empty") << ""
                               << "A0";
    }

    void dataTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(ExplainDataError(text).Kind, kind);
    }

    // The explanations are worked out while the rows are built, so the test function only compares
    // two finished strings.
    void linesOfKinds_data()
    {
        QTest::addColumn<TErrorExplanation>("explanation");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        const QString general = "Ошибка при работе с базой данных";
        const QString details =
            "Для более подробной информации нажмите кнопку \"Дополнительно >>\".";
        // "?" is in neither table. A0 and B0 differ in their code but show the user the same two
        // lines.
        QTest::newRow("A0") << ExplainDataError("?") << general << details;
        QTest::newRow("B0") << ExplainServerError("?") << general << details;
        QTest::newRow("A1") << ExplainDataError("Field 'Наименование' must have a value")
                            << "Поле \"Наименование\" не должно быть пустым."
                            << "Рекомендация: Заполните поле \"Наименование\".";
        // The dot and the sign inside the label must pass into both lines unchanged.
        QTest::newRow("A4") << ExplainDataError("Field 'Таб.№' must have a value")
                            << "Поле \"Таб.№\" не должно быть пустым."
                            << "Рекомендация: Заполните поле \"Таб.№\".";
        QTest::newRow("B1") << ExplainServerError(fk("FK_MOVES_2", "MOVES"))
                            << "Ошибка ссылки. Имеются документы, в которых есть ссылка на эту "
                               "запись."
                            << "Рекомендация: Для того чтобы удалить эту запись, необходимо "
                               "сначала удалить все документы, которые на нее ссылаются.";
        // The longer server text leads to different advice: the record is to be added to a
        // directory, not deleted.
        QTest::newRow("B13") << ExplainServerError(fk("FK_ELEMENT_1", "ELEMENT") + targetMissing)
                             << "Ошибка ссылки. Нет соответствующей записи в справочнике единиц "
                                "измерения."
                             << "Рекомендация: Добавьте соответствующую запись в справочник "
                                "единиц измерения вручную или через импорт справочника единиц "
                                "измерения.";
        QTest::newRow("B14") << ExplainServerError(unq("UNQ1_POKUP", "POKUP"))
                             << "Нарушение уникальности поля \"Название организации\". Запись с "
                                "таким значением поля уже имеется."
                             << "Рекомендация: Измените поле \"Название организации\".";
    }

    // The first line says what happened and the second what to do about it; the windows show them
    // one under the other.
    void linesOfKinds()
    {
        QFETCH(TErrorExplanation, explanation);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QCOMPARE(explanation.Explanation, line1);
        QCOMPARE(explanation.Recommendation, line2);
    }

    void originalText()
    {
        // The header and the rule end in CR LF, while the LF inside the server's own text is left
        // as it came.
        QCOMPARE(OriginalErrorText("Database Server Error: a\nb"),
                 "Внутреннее сообщение об ошибке:\r\n" + QString(58, u'-') +
                     "\r\nDatabase Server Error: a\nb");
    }

    // What a real Firebird server says when our schema refuses a change.
    void realServerTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("kind");
        // Only the beginning is given, because the server may add a line with the key values of
        // the row concerned.
        QTest::newRow("kind of stock document in use (FK_DOCS_2)")
            << "DELETE FROM KINDDOC WHERE ID = 101"
            << fk("FK_DOCS_2", "DOCS") + "\nForeign key references are present for the record"
            << "B1";
        QTest::newRow("goods in a stock document (FK_MOVES_2)")
            << "DELETE FROM TOVAR WHERE ID = 8"
            << fk("FK_MOVES_2", "MOVES") + "\nForeign key references are present for the record"
            << "B1";
        // The second line the server gives here is the one entry 7 expects after its constraint.
        QTest::newRow("line with goods that do not exist (FK_MOVES_2)")
            << "INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) "
               "VALUES (900, 1, 999, 1, 1, 1, 900)"
            << fk("FK_MOVES_2", "MOVES") + targetMissing << "B1";
        // No entry names a key of this schema's own tables: the general explanation.
        QTest::newRow("kind of document twice (PK_KINDDOC)")
            << "INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (101, 'Ещё', 2, 1)"
            << unq("PK_KINDDOC", "KINDDOC") + "\nProblematic key value is (\"ID\" = 101)"
            << "B0";
    }

    // Guards against a server whose wording differs from the texts written out above: the real
    // message must begin as expected and must lead to the expected kind.
    void realServerTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, begins);
        QFETCH(QString, kind);
        // A statement that goes through by mistake changes this copy and not the template the
        // other tests use.
        const QString db = m_demo.copy(QStringLiteral("refused.fdb"));
        // Stays empty if the statement is accepted. The startsWith check then fails, so a missing
        // refusal cannot pass unnoticed.
        QString text;
        try {
            execSql(db, {sql});
        } catch (const DatabaseError &e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::Server);
            text = e.message();
        }
        QVERIFY2(text.startsWith(begins), qPrintable(text));
        QCOMPARE(ExplainServerError(text).Kind, kind);
    }

    // A change to a period another workstation has closed: the database's Russian text
    // becomes the explanation, whatever the statement.
    void closedPeriodRefusal_data()
    {
        QTest::addColumn<QString>("sql");
        // With no WHERE clause, the statement reaches the rows of the closed period whatever their
        // IDs are in the template.
        QTest::newRow("stock document") << "UPDATE DOCS SET COMMENT = 'x'";
        QTest::newRow("goods line") << "DELETE FROM MOVES";
        QTest::newRow("service line of an order") << "UPDATE UMOVES SET SUMMA = SUMMA + 1";
    }

    // Closes the newest period first, then tries to change data in it and explains the refusal.
    // The result must be the same kind for all three tables.
    void closedPeriodRefusal()
    {
        QFETCH(QString, sql);
        const QString db = m_demo.copy(QStringLiteral("closed.fdb"));
        // MAX(ID) picks the latest period, so the test does not depend on a fixed ID in the
        // template.
        execSql(db, {QStringLiteral("EXECUTE PROCEDURE P_PERIOD_CLOSE((SELECT MAX(ID) FROM "
                                    "RPERIOD), NULL)")});
        // The exception itself is kept, not just its text, because ExplainOwnError takes the
        // exception together with the database.
        std::exception_ptr error;
        try {
            execSql(db, {sql});
        } catch (const DatabaseError &) {
            error = std::current_exception();
        }
        // Still null if the closed period accepted the change, which is a failure here.
        QVERIFY(error);
        const std::optional<TErrorExplanation> e = ExplainOwnError(error, db);
        QVERIFY(e.has_value());
        QCOMPARE(e->Kind, QStringLiteral("C6"));
        // The text between the two fragments names the period and depends on the template's data,
        // so only the fixed parts around it are compared.
        QVERIFY2(e->Explanation.startsWith(QStringLiteral("Рабочий период ")),
                 qPrintable(e->Explanation));
        QVERIFY2(e->Explanation.contains(QStringLiteral(" закрыт другим рабочим местом")),
                 qPrintable(e->Explanation));
        QVERIFY(e->Recommendation.startsWith(QStringLiteral("Рекомендация: ")));
    }

    // Refusals of our own schema the tables leave general: the window names what to do.
    void ownExplanationsOfRealRefusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("explanation");
        // The subquery picks a customer that a receipt refers to, so the delete is certain to hit
        // the foreign key.
        QTest::newRow("customer in use (FK_DOCU_3)")
            << "DELETE FROM ZAKAZCH WHERE ID = (SELECT MAX(ZAKAZCH_ID) FROM DOCU)"
            << "C3"
            << "Ошибка ссылки. Эту запись используют квитанции (поле \"Заказчик\").";
        // The same constraint as the row above, broken from the other side: a receipt is pointed
        // at a customer that does not exist. The kind stays C3, but the wording has to change from
        // "in use" to "not found".
        QTest::newRow("customer deleted elsewhere (FK_DOCU_3)")
            << "UPDATE DOCU SET ZAKAZCH_ID = 999999 WHERE ID = (SELECT MIN(ID) FROM DOCU)"
            << "C3"
            << "Запись, выбранная в поле \"Заказчик\", не найдена: ее удалили или изменили, "
               "возможно, на другом рабочем месте.";
        QTest::newRow("service of an order deleted (FK_UMOVES_2)")
            << "UPDATE UMOVES SET USLUGA_ID = 999999 WHERE ID = (SELECT MIN(ID) FROM UMOVES)"
            << "C3"
            << "Запись, выбранная в поле \"Услуга\", не найдена: ее удалили или изменили, "
               "возможно, на другом рабочем месте.";
        // Takes the highest number among the other receipts of the same period and series and
        // gives it to the first receipt. The template must hold a second receipt there; with none,
        // MAX would return NULL.
        QTest::newRow("receipt number twice in a period (UNQ_DOCU_NUMBER)")
            << "UPDATE DOCU D SET NUMBER = (SELECT MAX(O.NUMBER) FROM DOCU O WHERE O.ID <> D.ID "
               "AND O.RPERIOD_ID = D.RPERIOD_ID AND O.SERIES = D.SERIES) "
               "WHERE D.ID = (SELECT MIN(ID) FROM DOCU)"
            << "B15"
            << "Нарушение уникальности номера квитанции. Квитанция с такими серией и номером в "
               "этом рабочем периоде уже имеется.";
        // Works like the row above but without the series: stock documents are numbered by period
        // alone.
        QTest::newRow("stock number twice in a period (UNQ_DOCS_NUMBER)")
            << "UPDATE DOCS D SET NUMBER = (SELECT MAX(O.NUMBER) FROM DOCS O WHERE O.ID <> D.ID "
               "AND O.RPERIOD_ID = D.RPERIOD_ID) WHERE D.ID = (SELECT MIN(ID) FROM DOCS)"
            << "B16"
            << "Нарушение уникальности номера документа. Складской документ с таким номером в "
               "этом рабочем периоде уже имеется.";
    }

    void ownExplanationsOfRealRefusals()
    {
        QFETCH(QString, sql);
        QFETCH(QString, kind);
        QFETCH(QString, explanation);
        const QString db = m_demo.copy(QStringLiteral("own.fdb"));
        std::exception_ptr error;
        try {
            execSql(db, {sql});
        } catch (const DatabaseError &) {
            error = std::current_exception();
        }
        // Has to precede the rethrow below, as rethrowing a null exception_ptr is undefined
        // behaviour.
        QVERIFY(error);
        TErrorExplanation got;
        // Rethrown only to reach the typed exception and its message for the table lookup.
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseError &e) {
            got = ExplainServerError(e.message());
        }
        // An own explanation replaces the one from the table; without one, the table's answer
        // stands.
        if (const auto own = ExplainOwnError(error, db))
            got = *own;
        QCOMPARE(got.Kind, kind);
        // The explanation is compared whole, since C3 alone does not tell the two directions of a
        // broken reference apart.
        QCOMPARE(got.Explanation, explanation);
        QVERIFY(got.Recommendation.startsWith(QStringLiteral("Рекомендация: ")));
    }

    // A conflict between concurrent updates names no constraint, so no entry of the server table
    // fits it. It gets its own kind, C4, instead of the general one.
    void conflictSaysSo()
    {
        // Made by hand, so no second connection is needed. The full text is again the prefix plus
        // the listed messages joined with a line feed.
        DatabaseError e(DatabaseError::Kind::Server,
                        serverPrefix + "deadlock\nupdate conflicts with concurrent update",
                        {"deadlock", "update conflicts with concurrent update"}, -913, 335544336L);
        const auto own = ExplainOwnError(std::make_exception_ptr(e), QString());
        QVERIFY(own);
        QCOMPARE(own->Kind, QStringLiteral("C4"));
    }
};

// Explaining needs no windows, so the tests run on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestErrorTexts)

#include "tst_errortexts.moc"
