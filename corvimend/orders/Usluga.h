#pragma once

#include "common/GlobalPointer.h"
#include "orders/LineDialog.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace corv::data {
class CachedList;
}

class TfrmUsluga;
/** The one service line dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmUsluga> frmUsluga;

/**
 * The service line dialog of a repair order, on the editor's service list. Its service list
 * holds only the services of the order's kind while it is open.
 */
class TfrmUsluga : public TLineDialog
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
    bool CheckFields() override;

    QLabel *lbNum;
    QLineEdit *edNum;
    QLabel *lbUsluga;
    QComboBox *cbUsluga;
    QToolButton *sbBookUsluga;
    QLabel *lbSumma;
    QLineEdit *edSumma;

public slots:
    void sbBookUslugaClick();

protected:
    corv::data::CachedList *lineList() const override { return m_lines; }
    void FormShow() override;
    void closing() override;

private:
    corv::data::CachedList *m_lines = nullptr;
    int m_kindDocId = 0;

private:
    TGlobalPointer<TfrmUsluga> m_global{frmUsluga, this};
};
