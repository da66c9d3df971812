/*
 * Lets the user pick a report's dates in one of five ways: the current working period, a day, a
 * month, a quarter or a free range. The checked radio button selects, by its index, both the panel
 * shown and the mode handed on. PreparePeriod has to run first, since it supplies the working
 * period and sets the other inputs from today's date. PeriodStart and PeriodEnd then collect the
 * widgets' state through choice() and leave the date arithmetic to the functions of ReportPeriod.
 */
#include "FramePeriod.h"

#include "ReportPeriod.h"
#include "data/CachedList.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QDateEdit *dateEdit(const char *name)
{
    auto *e = new QDateEdit;
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    // The same format is used for the working period's text fields, so dates look alike in all
    // modes.
    e->setDisplayFormat(corv::data::dateDisplayFormat());
    return e;
}

/** A year with its up-down; the text field inside carries the name `editName`. */
QSpinBox *yearBox(const char *name, const char *editName)
{
    auto *s = new QSpinBox;
    s->setObjectName(QLatin1String(name));
    // QSpinBox clamps to this range: a year set from code below 1900 becomes 1900, and one above
    // 2200 becomes 2200.
    s->setRange(1900, 2200);
    // The spin box creates its text field itself, so it has to be looked up among the children
    // before it can be named.
    if (auto *edit = s->findChild<QLineEdit *>())
        edit->setObjectName(QLatin1String(editName));
    return s;
}

QFrame *panel(const char *name)
{
    auto *p = new QFrame;
    p->setObjectName(QLatin1String(name));
    return p;
}

} // namespace

TFramePeriod::TFramePeriod(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FramePeriod"));
    setFocusPolicy(Qt::NoFocus);
    groupBox = new QGroupBox(QStringLiteral("Период"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(groupBox);

    auto radio = [](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("Текущий РП"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("День"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("Месяц"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("Квартал"));
    RadioButton5 = radio("RadioButton5", QStringLiteral("Произвольный"));
    // No signal is connected yet, so the first panel is shown by the explicit call at the end of
    // the constructor.
    RadioButton1->setChecked(true);

    edTekRP1 = corv::ui::lineEdit("edTekRP1", true);
    edTekRP2 = corv::ui::lineEdit("edTekRP2", true);
    dtpDay = dateEdit("dtpDay");
    cbMes = new QComboBox;
    cbMes->setObjectName(QStringLiteral("cbMes"));
    // Positions carry meaning: January is index 0, and both PreparePeriod and choice() convert
    // between the index and the month number.
    cbMes->addItems({QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                     QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
                     QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
                     QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),
                     QStringLiteral("Декабрь")});
    udMesGod = yearBox("udMesGod", "edMesGod");
    cbKva = new QComboBox;
    cbKva->setObjectName(QStringLiteral("cbKva"));
    // Index 0 is the first quarter; this index is passed on unchanged as the quarter.
    cbKva->addItems({QStringLiteral("1 квартал"), QStringLiteral("2 квартал"),
                     QStringLiteral("3 квартал"), QStringLiteral("4 квартал")});
    udKvaGod = yearBox("udKvaGod", "edKvaGod");
    dtpCustom1 = dateEdit("dtpCustom1");
    dtpCustom2 = dateEdit("dtpCustom2");

    // One panel per mode, all in the same place; only the chosen mode's panel shows.
    m_panels = {panel("Panel1"), panel("Panel2"), panel("Panel3"), panel("Panel4"),
                panel("Panel5")};
    auto row = [](QFrame *p) {
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        return l;
    };
    QHBoxLayout *l = row(m_panels[0]);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("с"), edTekRP1));
    l->addWidget(edTekRP1);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("по"), edTekRP2));
    l->addWidget(edTekRP2);
    l = row(m_panels[1]);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("Дата"), dtpDay));
    l->addWidget(dtpDay);
    // The trailing stretch takes the spare width, keeping the label and the date together on the
    // left.
    l->addStretch();
    l = row(m_panels[2]);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("Месяц"), cbMes));
    l->addWidget(cbMes);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("год"), udMesGod));
    l->addWidget(udMesGod);
    l->addStretch();
    l = row(m_panels[3]);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("Квартал"), cbKva));
    l->addWidget(cbKva);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("год"), udKvaGod));
    l->addWidget(udKvaGod);
    l->addStretch();
    l = row(m_panels[4]);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("с"), dtpCustom1));
    l->addWidget(dtpCustom1);
    l->addWidget(corv::ui::buddyLabel(QStringLiteral("по"), dtpCustom2));
    l->addWidget(dtpCustom2);

    auto *grid = new QGridLayout(groupBox);
    auto *radios = new QHBoxLayout;
    for (QRadioButton *r : radioButtons()) {
        radios->addWidget(r);
        // The button switched off also emits toggled; ignoring it leaves one panel update per
        // change of mode.
        connect(r, &QRadioButton::toggled, this, corv::ui::guarded([this](bool on) {
                    if (on)
                        RadioButton1Click();
                }));
    }
    radios->addStretch();
    grid->addLayout(radios, 0, 0);
    for (QFrame *p : m_panels)
        grid->addWidget(p, 1, 0);
    // The month panel's height is reserved for the shared row, so it does not shrink below that
    // when another mode is shown.
    grid->setRowMinimumHeight(1, m_panels[2]->sizeHint().height());
    RadioButton1Click();
}

QList<QRadioButton *> TFramePeriod::radioButtons() const
{
    // This order is a contract with m_panels and with the modes array in choice(); a new mode
    // needs its place in all three.
    return {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
}

void TFramePeriod::RadioButton1Click()
{
    const QList<QRadioButton *> radios = radioButtons();
    for (int i = 0; i < radios.size(); ++i)
        m_panels[i]->setVisible(radios[i]->isChecked());
}

void TFramePeriod::PreparePeriod(const QDate &periodDate1, const QDate &periodDate2,
                                 const QDate &today)
{
    dtpDay->setDate(today);
    // Months count from 1 and entries from 0, so May selects index 4.
    cbMes->setCurrentIndex(today.month() - 1);
    udMesGod->setValue(today.year());
    // Integer division groups the months by three: May gives (5 - 1) / 3 = 1, the second quarter,
    // and December gives 11 / 3 = 3, the fourth.
    cbKva->setCurrentIndex((today.month() - 1) / 3);
    udKvaGod->setValue(today.year());
    // The free range starts out as the whole calendar year of today.
    dtpCustom1->setDate(QDate(today.year(), 1, 1));
    dtpCustom2->setDate(QDate(today.year(), 12, 31));
    // The dates are kept as values, so choice() does not have to parse them back from the
    // displayed text.
    m_periodDate1 = periodDate1;
    m_periodDate2 = periodDate2;
    // An invalid date formats as an empty string, leaving the field blank.
    edTekRP1->setText(periodDate1.toString(corv::data::dateDisplayFormat()));
    edTekRP2->setText(periodDate2.toString(corv::data::dateDisplayFormat()));
    RadioButton1Click();
}

ReportPeriodChoice TFramePeriod::choice() const
{
    ReportPeriodChoice c;
    // Listed in the order of radioButtons(), so the index of the checked button picks its mode.
    const ReportPeriodMode modes[] = {ReportPeriodMode::CurrentPeriod, ReportPeriodMode::Day,
                                      ReportPeriodMode::Month, ReportPeriodMode::Quarter,
                                      ReportPeriodMode::Range};
    const QList<QRadioButton *> radios = radioButtons();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            c.mode = modes[i];
    // The inputs of all modes are copied, including those of hidden panels; c.mode tells which of
    // them count.
    c.current1 = m_periodDate1;
    c.current2 = m_periodDate2;
    c.day = dtpDay->date();
    // A combo box without a selection has index -1, which qMax turns into 0, meaning January. The
    // month is passed on counting from 1, while the quarter below counts from 0.
    c.month = qMax(0, cbMes->currentIndex()) + 1;
    c.monthYear = udMesGod->value();
    c.quarter = qMax(0, cbKva->currentIndex());
    c.quarterYear = udKvaGod->value();
    c.custom1 = dtpCustom1->date();
    c.custom2 = dtpCustom2->date();
    return c;
}

QDate TFramePeriod::PeriodStart() const
{
    // The widgets are read at the moment of the call, so the start and the end belong together as
    // long as the user changes nothing between the two calls.
    return reportPeriodStart(choice());
}

QDate TFramePeriod::PeriodEnd() const
{
    return reportPeriodEnd(choice());
}
