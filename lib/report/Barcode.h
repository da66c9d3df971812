#pragma once

#include "ReportModel.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace corv::report {

/** Modules of a barcode symbol encoded by zint, ready to be drawn as bars. */
struct BarcodeSymbol
{
    int width = 0; // modules across
    int rows = 0;
    QList<QList<bool>> modules; // [row][column], true: dark
    QString humanText;
    QString error; // Russian text when the data cannot be encoded
    bool isValid() const { return error.isEmpty() && width > 0; }
};

BarcodeSymbol encodeBarcode(BarcodeType type, const QString &data);

/** Dark bars of the symbol fitted into rect, runs of dark modules merged into one bar each. */
QList<QRectF> barcodeBars(const BarcodeSymbol &symbol, const QRectF &rect);

} // namespace corv::report
