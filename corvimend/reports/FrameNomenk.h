#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrmSelTovar;
class TfrmSelGroup;
struct NomenkChoice;

namespace corv::data {
class CachedList;
}

/**
 * The goods filter of the report dialogs: all goods, one item, one group (with or without its
 * subgroups) or the goods whose name holds a word; turned into a condition on the report query
 * (goods table alias T, goods group alias TG) and a title printed on the report.
 */
class TFrameNomenk : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameNomenk(QWidget *parent = nullptr);

    /** The pickers the "..." buttons open; not owned (the application creates them once). */
    void SetPickers(TfrmSelTovar *selTovar, TfrmSelGroup *selGroup);

    /**
     * Refills the goods and group lists from the lookup lists (`tovarLU`: ID, NAME, GR_ID;
     * `tovarGrLU`: ID, FULLPATH), first entries selected; keeps the mode, the check boxes and
     * the word.
     */
    void PrepareNomenk(const corv::data::CachedList &tovarLU,
                       const corv::data::CachedList &tovarGrLU);

    /**
     * False when the filter cannot be built: the name mode without a goods item chosen. The
     * dialog then shows NomenkProblem() and runs nothing.
     */
    bool NomenkReady() const;
    /** "Выберите товар." when NomenkReady() is false; empty otherwise. */
    QString NomenkProblem() const;
    /** Text appended after the query's WHERE clause: blank or beginning with "AND ". */
    QString NomenkCondition() const;
    /** True in the word mode: the query then takes the parameter NOMENK_WORD. */
    bool UsesWord() const;
    /** Value of NOMENK_WORD: "%" + word + "%", the word upper-cased when case is ignored. */
    QString NomenkWord() const;
    /** The filter's description, the report variable NOMENK_TEXT. */
    QString NomenkTitle() const;

    QGroupBox *groupBox;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QLabel *lblAll;
    QComboBox *cbName;
    QPushButton *btnSelTovar;
    QComboBox *cbGroup;
    QCheckBox *chbIncludeSub;
    QPushButton *btnSelGroup;
    QLineEdit *edWord;
    QCheckBox *chbCaseSens;

private:
    /** Shows the panel of the chosen mode only. */
    void RadioButton1Click();
    QList<QRadioButton *> radioButtons() const;
    /** Entry of the chosen goods item, or -1 when the shown text names none. */
    int selectedTovarIndex() const;
    NomenkChoice choice() const;
    void btnSelTovarClick();
    void btnSelGroupClick();

    QList<QFrame *> m_panels;
    QPointer<TfrmSelTovar> m_selTovar;
    QPointer<TfrmSelGroup> m_selGroup;
    const corv::data::CachedList *m_tovarLU = nullptr;
};
