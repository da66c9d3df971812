#pragma once

#include "core/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace corv::db {
class Connection;
}

/**
 * What the operator typed into the journal's search field, read as one of its forms:
 * series and number ("АА 000041", "АА41"), a receipt number or the receipt's barcode digits
 * ("41", "000041"), part of a phone number ("+7 (912) 000-11-22") or part of a name.
 */
struct OrderQuery
{
    /** Upper case; empty: any series. */
    QString series;
    std::optional<int> number;
    /** Digits a customer's phone must contain (spaces, brackets and dashes left out). */
    QString phoneDigits;
    /** Part of the customer's name, letter case ignored. */
    QString namePart;

    bool isEmpty() const { return !number && phoneDigits.isEmpty() && namePart.isEmpty(); }
};

/**
 * Reads the typed text. Digits alone are a receipt number (the barcode carries the number with
 * leading zeros); seven digits and more are also looked for in phones. Digits with phone marks
 * (+, brackets, dashes, blanks between digits) are a phone. Letters up to six followed by
 * digits are series and number, and with three letters or more also part of a name. Anything
 * else is part of a name. A blank text is empty.
 */
OrderQuery ParseOrderQuery(const QString &text);

/**
 * The digits of a phone for searching: marks and blanks dropped, and a leading country code
 * dropped too, so that "+7 912…", "8 912…" and "7 912…" all look for "912…". The code is
 * recognised as "+7" in front, or as 7 or 8 in front of eleven digits; a shorter piece that
 * begins with 7 or 8 keeps it, for it may be part of the number itself.
 */
QString PhoneSearchDigits(const QString &text);

/** Whether the digits could be a receipt's barcode: six digits or more, nothing else. */
bool IsReceiptBarcode(const QString &text);

/** One repair order found, with its customer and its working period. */
struct OrderFound
{
    int id = 0;
    int kindDocId = 0;
    int periodId = 0;
    QDate dateP;
    QString series;
    int number = 0;
    QString customer;
    QString phone;
    corv::Decimal total;
    corv::Decimal debt;
    QDate periodDate1;
    QDate periodDate2;
    bool periodOpen = false;

    /** "АБ 000042", as the journal shows it. */
    QString serNum() const;
    /** "01.12.2017 - 31.12.2017 (Закрыт)" in the locale's short date format. */
    QString periodText() const;
};

/** The most orders one search returns; a broader query must be narrowed. */
inline constexpr int OrderSearchLimit = 200;

/**
 * Finds the repair orders of every working period that match the query, newest first, at most
 * `limit` of them. The database does the search; the typed values travel as parameters.
 */
QList<OrderFound> FindOrders(corv::db::Connection &db, const OrderQuery &query,
                             int limit = OrderSearchLimit);

/**
 * Tells a barcode scanner from a person at the keyboard: a scanner types its digits and Enter
 * within a few milliseconds of each other, a person takes far longer between keys. Fed with
 * every key press of the journal, it answers on Enter whether the digits before it were
 * scanned.
 */
class ScanDetector
{
public:
    /** Longest pause between two keys of one scan, in milliseconds. */
    static constexpr qint64 MaxGapMs = 50;

    /** `clock`: milliseconds of a steady clock; tests give their own. */
    explicit ScanDetector(std::function<qint64()> clock = {});

    /** A key with its text; Enter is not fed here. */
    void key(const QString &text);
    /** Enter: the scanned digits when a scan has just ended, else empty. Starts afresh. */
    QString enter();
    /** Whether digits typed quickly are waiting for Enter. */
    bool pending() const;
    void reset();

private:
    std::function<qint64()> m_clock;
    QString m_digits;
    qint64 m_last = 0;
};
