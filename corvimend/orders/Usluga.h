#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corv::data {
class CachedList;
}

/**
 * The service line dialog of a repair order. It writes straight into the current line of the
 * editor's service list, which the editor has put into the insert or edit state. Its service
 * list holds only the services of the order's kind while it is open. OK posts the line; any
 * other close cancels the line's pending change.
 */
class TfrmUsluga : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUsluga(QWidget *parent = nullptr);
    ~TfrmUsluga() override;

    /** The line to edit (current row of `lines`), the order's kind and the editor's mark. */
    void SetLine(corv::data::CachedList *lines, int kindDocId,
                 std::function<void(bool)> setModified);

    /**
     * Picks a service in the services directory restricted to a kind of order; the chosen ID,
     * or nothing when the operator cancels. While empty the directory button is disabled.
     */
    static std::function<std::optional<int>(QWidget *parent, int kindDocId)> PickUsluga;

    /** The required-field check: the service and the price must be there. */
    bool CheckFields();
    /** Posts the line when it is being edited or inserted and marks the order modified. */
    void AddZapis();

    QLabel *lbNum;
    QLineEdit *edNum;
    QLabel *lbUsluga;
    QComboBox *cbUsluga;
    QToolButton *sbBookUsluga;
    QLabel *lbSumma;
    QLineEdit *edSumma;
    QToolButton *BitBtn1;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();
    void sbBookUslugaClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    corv::data::CachedList *m_lines = nullptr;
    int m_kindDocId = 0;
    std::function<void(bool)> m_setModified;
};

/** The one service line dialog of the run (set by its constructor). */
extern TfrmUsluga *frmUsluga;
