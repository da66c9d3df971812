#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corv::data {
class CachedList;
class Field;
} // namespace corv::data

/**
 * The item line dialog of a repair order. It writes straight into the current line of the
 * editor's item list, which the editor has put into the insert or edit state (GL.AddingLine
 * tells which). OK posts the line; any other close cancels the line's pending change.
 */
class TfrmProduct : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProduct(QWidget *parent = nullptr);
    ~TfrmProduct() override;

    /** The line to edit (current row of `lines`), the order's kind and the editor's mark. */
    void SetLine(corv::data::CachedList *lines, int kindDocId,
                 std::function<void(bool)> setModified);

    /** The required-field check: says no with a message when the product is missing. */
    bool CheckFields();
    /** Posts the line when it is being edited or inserted and marks the order modified. */
    void AddZapis();

    QLabel *lbNum;
    QLineEdit *edNum;
    QLabel *lbPpara;
    QComboBox *cbPpara;
    QLabel *lbProduct;
    QComboBox *cbProduct;
    QLabel *lbColor;
    QComboBox *cbColor;
    QLabel *lbMaterial;
    QComboBox *cbMaterial;
    QLabel *lbProcizn;
    QLineEdit *edProcizn;
    QToolButton *BitBtn1;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    /** cbProductChange: the field of the box follows what its text names. */
    void cbProductChange(QComboBox *box, const QString &fieldName);
    void selectId(QComboBox *box, const QString &fieldName);

    corv::data::CachedList *m_lines = nullptr;
    int m_kindDocId = 0;
    std::function<void(bool)> m_setModified;
    bool m_active = false; // from show to close
};

/** The one item line dialog of the run (set by its constructor). */
extern TfrmProduct *frmProduct;
