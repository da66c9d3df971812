#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class TfrmNewDoc;
/** The one kind chooser of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewDoc> frmNewDoc;

/**
 * The kind chooser "Создать документ": the kinds of repair orders (TYPEDOC 1) or of stock
 * documents (TYPEDOC 2) from DM->cdsKindDoc, in ID order. Ok ends it with a kind selected.
 */
class TfrmNewDoc : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewDoc(QWidget *parent = nullptr);
    ~TfrmNewDoc() override;

    /** The KINDDOC.TYPEDOC of the kinds offered, set before showing: 1 or 2. */
    int TypeDoc = 1;
    /** The ID of the kind chosen; valid after Ok. */
    int SelectedKind() const;

    QListWidget *ListBox;
    QPushButton *Ok;
    QPushButton *btnCancel;

public slots:
    /** Throws AppError when no entry is selected (no kind of the type exists). */
    void OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

private:
    TGlobalPointer<TfrmNewDoc> m_global{frmNewDoc, this};
};
