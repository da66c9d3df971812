#pragma once

#include "BookTT.h"
#include "common/GlobalPointer.h"

class TfrmBookUsluga;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookUsluga> frmBookUsluga;

/**
 * The services directory (USLUGA, groups USLUGAGR), with the goods each service consumes.
 * KindDocFilter restricts the groups to one kind of order (0: all); callers set it.
 */
class TfrmBookUsluga : public TfrmBookTT
{
    Q_OBJECT
public:
    explicit TfrmBookUsluga(QWidget *parent = nullptr);

    /** The consumed goods of the service being edited (the service dialog's second page). */
    corv::data::CachedList *cdsBookUsltov;

protected:
    QString MoveRefusal(int group) override;
    QString DeleteRefusal() override;
    void BeforeShow() override;

private:
    TGlobalPointer<TfrmBookUsluga> m_global{frmBookUsluga, this};
};
