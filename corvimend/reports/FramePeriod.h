#pragma once

#include <QDate>
#include <QFrame>
#include <QList>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;
struct ReportPeriodChoice;

/**
 * The period frame of the report dialogs: the user's choice of a period (the current working
 * period, a day, a month, a quarter or a range) turned into a first and a last date.
 */
class TFramePeriod : public QFrame
{
    Q_OBJECT
public:
    explicit TFramePeriod(QWidget *parent = nullptr);

    /**
     * Resets the dates to today's month, quarter and year and the working period's dates
     * (`periodDate1`, `periodDate2`); keeps the mode chosen last time.
     */
    void PreparePeriod(const QDate &periodDate1, const QDate &periodDate2,
                       const QDate &today = QDate::currentDate());
    /** First and last date of the chosen period, without time. */
    QDate PeriodStart() const;
    QDate PeriodEnd() const;

    QGroupBox *groupBox;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4, *RadioButton5;
    QLineEdit *edTekRP1, *edTekRP2;
    QDateEdit *dtpDay;
    QComboBox *cbMes;
    QSpinBox *udMesGod; // with its text field edMesGod inside
    QComboBox *cbKva;
    QSpinBox *udKvaGod; // edKvaGod inside
    QDateEdit *dtpCustom1, *dtpCustom2;

private:
    /** Shows the panel of the chosen mode only. */
    void RadioButton1Click();
    QList<QRadioButton *> radioButtons() const;
    ReportPeriodChoice choice() const;

    QList<QFrame *> m_panels;
    QDate m_periodDate1, m_periodDate2;
};
