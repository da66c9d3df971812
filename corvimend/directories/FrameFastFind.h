#pragma once

#include <QFrame>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

/**
 * The fast-find panel of the directory windows: a search button and up to FindFieldCount
 * columns, each a radio button over an edit box. Column N searches FindFields[N] and is offered
 * while its caption is not empty.
 */
/** Sort items of a directory window and fields of its fast find. */
constexpr int FindFieldCount = 5;

class TFrameFastFind : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameFastFind(QWidget *parent = nullptr);

    QStringList Captions;
    QStringList FindFields;

    /** Shows the offered columns with their captions and empties the edits. */
    void PrepareFields();
    /** Index of the checked radio button, -1 when none is checked. */
    int CheckedField() const;
    /** Checks radio button `index` as a click would. */
    void CheckField(int index);

    QPushButton *btnSearch;
    /** Tree windows only: search the selected group with all its subgroups. */
    QCheckBox *chbSubgroups;
    QRadioButton *rbField[FindFieldCount];
    QLineEdit *edField[FindFieldCount];

signals:
    /** A radio button was checked: the window re-sorts the list by that field. */
    void fieldChosen(int index);

private:
    void rbField1Click(int index);
};
