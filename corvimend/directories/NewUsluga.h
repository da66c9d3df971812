#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TfrmNewUslTov;

class TfrmNewUsluga;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewUsluga> frmNewUsluga;

/**
 * The record dialog of the services directory: the service on its first page, the goods it
 * consumes on the second. The consumed goods are changed only in the list until the service
 * is saved; then the service and all its rows are stored together or not at all.
 */
class TfrmNewUsluga : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewUsluga(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    /** The services window's consumed-goods list (cdsBookUsltov), set by that window. */
    corv::data::CachedList *UslTovDataSet = nullptr;
    /** The dialog of one consumed good. */
    TfrmNewUslTov *UslTovForm = nullptr;

    QTabWidget *PageControl1;
    QWidget *tsUsluga;
    QWidget *tsUslTov;
    QLineEdit *edID;
    QLineEdit *edName;
    QLineEdit *edEan13;
    QLineEdit *edNumpr;
    QLineEdit *edSumma;
    QComboBox *cbGroup;
    QTableView *DBGUslTov;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    QPushButton *btnEdit;

public slots:
    void btnAddClick();
    void btnDeleteClick();
    void btnEditClick();

public:
    void done(int result) override;

protected:
    void AfterShow() override;
    std::optional<corv::data::ApplyError> StoreRecord() override;

private:
    /** Shows the consumed-good dialog on the row in insert or edit; posts it on OK. */
    void ShowUslTov(const QString &caption);

private:
    TGlobalPointer<TfrmNewUsluga> m_global{frmNewUsluga, this};
};
