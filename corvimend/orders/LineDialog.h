#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace corv::data {
class CachedList;
class DataBinding;
} // namespace corv::data

/**
 * What the line dialogs of an order and of a stock document share. The dialog writes straight
 * into the current line of the editor's list, which the editor has put into the insert or edit
 * state; OK commits what is still being typed, checks the line (CheckFields) and posts it
 * (AddZapis); any other close cancels the line's pending change.
 */
class TLineDialog : public QDialog
{
    Q_OBJECT
public:
    /** `helpTopic`: the page BitBtn1 opens. */
    explicit TLineDialog(const QString &helpTopic, QWidget *parent = nullptr);

    /** The required-field check: says no with a message when something is missing. */
    virtual bool CheckFields() = 0;
    /** Posts the line when it is being edited or inserted and marks the document modified. */
    virtual void AddZapis();

    QToolButton *BitBtn1;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();
    void done(int result) override;

protected:
    /** The line list the dialog writes into; null before the editor has set it. */
    virtual corv::data::CachedList *lineList() const = 0;
    /** Fills the boxes and sets title and focus; runs on every showing. */
    virtual void FormShow() = 0;
    /** Runs as the dialog closes, before the line's pending change is cancelled. */
    virtual void closing() {}

    void showEvent(QShowEvent *event) override;

    /** Help, then Ok and Отмена on the right: the row every line dialog ends with. */
    QHBoxLayout *buttonRow() const { return m_buttons; }
    /** Whether the line is in the insert or edit state. */
    bool lineChanging() const;
    /** Writes what the operator is still typing in the bound edits into the line. */
    void commitTypedText();
    /** Shows the message of a missing-fields check; true when there is none. */
    static bool warnMissing(const QString &message);
    /**
     * A typed box: the key field follows the entry its text names, and is cleared when the
     * text names none. Only while the dialog is open and the line changes.
     */
    void connectTypedBox(QComboBox *box, const QString &keyField);

    /** The bound edits whose typed text commitTypedText() writes. */
    QList<QPointer<corv::data::DataBinding>> m_typedBindings;
    /** Tells the editor its document changed (AddZapis); may be empty. */
    std::function<void(bool)> m_setModified;
    /** From show to close. */
    bool m_active = false;

private:
    QHBoxLayout *m_buttons;
};
