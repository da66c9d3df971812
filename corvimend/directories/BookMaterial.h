#pragma once

#include "BookSimple.h"

/** The materials directory (MATERIAL). */
class TfrmBookMaterial : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookMaterial(QWidget *parent = nullptr);
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookMaterial *frmBookMaterial;
