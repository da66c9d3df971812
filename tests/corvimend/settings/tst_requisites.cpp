/*
 * Feeds sets of six requisites to CheckRequisites and checks which field, if any, it blames.
 * QtTest runs checks once for each row that checks_data adds, handing over the values by column
 * name. A failing row expects one column code and a fragment of the message, an accepted row
 * expects both to be empty. Each failing row holds a single fault, so the expected answer doesn't
 * depend on the order in which the fields are checked.
 */
#include "settings/Requisites.h"

#include <QtTest>

/** The check digits of the organisation's requisites. */
class TestRequisites : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs this slot with checks by the _data suffix, so the two must be renamed together.
    // Values are streamed into a row in the order of the addColumn calls.
    void checks_data()
    {
        QTest::addColumn<QString>("inn");
        QTest::addColumn<QString>("kpp");
        QTest::addColumn<QString>("ogrn");
        QTest::addColumn<QString>("bik");
        QTest::addColumn<QString>("schet");
        QTest::addColumn<QString>("korSchet");
        QTest::addColumn<QString>("column"); // "" accepted
        QTest::addColumn<QString>("names");  // a word the message must hold

        // These three agree with each other, and later rows spoil one at a time. The settlement
        // account is keyed with the last three BIK digits: 225 and the account, weighted 7, 1, 3
        // in turn, sum to 190, which ends in 0. The correspondent account is keyed with 0 and BIK
        // digits 5-6: 025 and the account give 110.
        const QString bik = "044525225";
        const QString schet = "40702810938700000000";
        const QString kor = "30101810400000000225";
        QTest::newRow("all blank") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        // The INN's first nine digits, weighted 2, 4, 10, 3, 5, 9, 4, 6, 8, sum to 267, and 267
        // mod 11 is 3, its last digit. For the OGRN, 102770013219 mod 11 is 5.
        QTest::newRow("a real organisation") << "7707083893"
                                             << "773601001"
                                             << "1027700132195" << bik << schet << kor << ""
                                             << "";
        // A 12-digit INN has two check digits: here the sums 148 and 141 leave 5 and 9 mod 11. The
        // 15-digit number is taken mod 13: 30450011610003 leaves 11, of which the last digit, 1,
        // is kept, so this row also covers a two-digit remainder.
        QTest::newRow("an entrepreneur") << "500100732259"
                                         << ""
                                         << "304500116100031"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("spaces around are no fault") << " 7707083893 "
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "";
        // The weighted sum is 214, which leaves 5 mod 11, while the number ends in 7.
        QTest::newRow("INN with a wrong check digit") << "7451234567"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "INN"
                                                      << "ИНН";
        // The eleventh digit is still right, so only a check of the twelfth, 9 by the sum, can
        // catch this.
        QTest::newRow("INN of 12 with its last digit wrong") << "500100732258"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "INN"
                                                             << "ИНН";
        // A valid INN of 10 with one digit more; the message has to speak of the length.
        QTest::newRow("INN of 11 digits") << "77070838931"
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "INN"
                                          << "10 цифр";
        // The last character is a Cyrillic letter that looks like the digit 3 of the valid INN.
        // Keep it when retyping the row, or the number becomes a correct one.
        QTest::newRow("INN with a letter") << "770708389З"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "INN"
                                           << "ИНН";
        // Positions 5-6 of a KPP may hold letters, so a digits-only test of the whole field would
        // break this row.
        QTest::newRow("KPP with letters in 5-6") << ""
                                                 << "7736AB001"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "";
        QTest::newRow("KPP of 8") << ""
                                  << "77360100"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "KPP"
                                  << "КПП";
        // Nine characters long, so it is the place of the letter and not the length that must be
        // refused.
        QTest::newRow("KPP with a letter in front") << ""
                                                    << "A73601001"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "KPP"
                                                    << "КПП";
        QTest::newRow("OGRN with a wrong check digit") << ""
                                                       << ""
                                                       << "1027700132194"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "OGRN"
                                                       << "ОГРН";
        // The remainder 11 calls for a final 1, not 0.
        QTest::newRow("OGRNIP with a wrong check digit") << ""
                                                         << ""
                                                         << "304500116100030"
                                                         << ""
                                                         << ""
                                                         << ""
                                                         << "OGRN"
                                                         << "ОГРН";
        // The valid 13-digit number with a 0 added, a length that fits neither 13 nor 15.
        QTest::newRow("OGRN of 14") << ""
                                    << ""
                                    << "10277001321950"
                                    << ""
                                    << ""
                                    << ""
                                    << "OGRN"
                                    << "13 цифр";
        QTest::newRow("BIK of 8") << ""
                                  << ""
                                  << ""
                                  << "04452522"
                                  << ""
                                  << ""
                                  << "BANKBIK"
                                  << "БИК";
        // The last digit has weight 1, so changing 0 to 1 moves the sum from 190 to 191.
        QTest::newRow("settlement account not of the bank")
            << ""
            << ""
            << "" << bik << "40702810938700000001" << kor << "SCHET"
            << "Расчетный счет";
        QTest::newRow("correspondent account not of the bank")
            << ""
            << ""
            << "" << bik << schet << "30101810400000000226"
            << "KORSCHET"
            << "Корреспондентский счет";
        // The account is sound for the first BIK but not for this one: the key starts with 030
        // instead of 025, and the sum falls from 110 to 96. The message must quote the BIK it was
        // compared with.
        QTest::newRow("correspondent account of another bank") << ""
                                                               << ""
                                                               << ""
                                                               << "044030653"
                                                               << "" << kor << "KORSCHET"
                                                               << "БИК 044030653";
        QTest::newRow("account of 19 digits") << ""
                                              << ""
                                              << "" << bik << "4070281093870000000"
                                              << ""
                                              << "SCHET"
                                              << "20 цифр";
        // The account itself is well formed, but it can't be verified without a BIK, so the blame
        // goes to the empty BIK field.
        QTest::newRow("an account without a BIK") << ""
                                                  << ""
                                                  << ""
                                                  << "" << schet << ""
                                                  << "BANKBIK"
                                                  << "БИК";
    }

    void checks()
    {
        QFETCH(QString, inn);
        QFETCH(QString, kpp);
        QFETCH(QString, ogrn);
        QFETCH(QString, bik);
        QFETCH(QString, schet);
        QFETCH(QString, korSchet);
        QFETCH(QString, column);
        QFETCH(QString, names);
        // The braces fill the fields by position and all six are strings, so a swapped pair would
        // still compile.
        const RequisiteProblem p = CheckRequisites({inn, kpp, ogrn, bik, schet, korSchet});
        QCOMPARE(p.column, column);
        // An accepted row has an empty fragment, which contains finds in any string, so this line
        // proves nothing for it.
        QVERIFY2(p.message.contains(names), qPrintable(p.message));
        // Closes that gap: a message must be present exactly when a column is named.
        QCOMPARE(p.message.isEmpty(), column.isEmpty());
    }
};

// Runs without an application object, so the checked code must not need one. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestRequisites)
#include "tst_requisites.moc"
