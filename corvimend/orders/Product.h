#pragma once

#include "common/GlobalPointer.h"
#include "orders/LineDialog.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace corv::data {
class CachedList;
class Field;
} // namespace corv::data

class TfrmProduct;
/** The one item line dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmProduct> frmProduct;

/**
 * The item line dialog of a repair order, on the editor's item list (GL.AddingLine tells
 * whether the line is new). The product, colour and material are typed boxes.
 */
class TfrmProduct : public TLineDialog
{
    Q_OBJECT
public:
    explicit TfrmProduct(QWidget *parent = nullptr);
    ~TfrmProduct() override;

    /** The line to edit (current row of `lines`), the order's kind and the editor's mark. */
    void SetLine(corv::data::CachedList *lines, int kindDocId,
                 std::function<void(bool)> setModified);

    /** The required-field check: says no with a message when the product is missing. */
    bool CheckFields() override;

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

protected:
    corv::data::CachedList *lineList() const override { return m_lines; }
    void FormShow() override;

private:
    void selectId(QComboBox *box, const QString &fieldName);

    corv::data::CachedList *m_lines = nullptr;
    int m_kindDocId = 0;

private:
    TGlobalPointer<TfrmProduct> m_global{frmProduct, this};
};
