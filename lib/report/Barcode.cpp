/*
 * Encodes text into a grid of dark and light modules with zint, then turns that grid into
 * rectangles to draw. encodeBarcode reports failure through the error text and leaves width at 0,
 * so isValid is false and barcodeBars returns no bars.
 */
#include "Barcode.h"

#include <memory>
#include <zint.h>

namespace corv::report {

BarcodeSymbol encodeBarcode(BarcodeType type, const QString &data)
{
    BarcodeSymbol result;
    // The deleter frees the zint symbol on every return path; the result holds copies only.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> sym(ZBarcode_Create(), ZBarcode_Delete);
    sym->symbology = type == BarcodeType::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    sym->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("Нет данных для штрихкода");
        return result;
    }
    // EAN-13 takes twelve digits (the check digit is added) or thirteen with a right one.
    if (type == BarcodeType::Ean13 && (bytes.size() < 12 || bytes.size() > 13)) {
        // The size test counts UTF-8 bytes; whether they are digits is left to zint.
        result.error = QStringLiteral("Штрихкод EAN-13 требует 12 или 13 цифр: «%1»").arg(data);
        return result;
    }
    const int rc = ZBarcode_Encode(
        sym.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still usable.
    if (rc >= ZINT_ERROR) {
        result.error = QStringLiteral("Не удалось построить штрихкод «%1»: %2")
                           .arg(data, QString::fromLatin1(sym->errtxt));
        return result;
    }
    result.width = sym->width;
    result.rows = sym->rows;
    for (int r = 0; r < sym->rows; ++r) {
        // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
        QList<bool> row(sym->width);
        for (int c = 0; c < sym->width; ++c)
            row[c] = (sym->encoded_data[r][c >> 3] >> (c & 7)) & 1;
        result.modules.append(row);
    }
    result.humanText = QString::fromUtf8(reinterpret_cast<const char *>(sym->text));
    return result;
}

QList<QRectF> barcodeBars(const BarcodeSymbol &symbol, const QRectF &rect)
{
    QList<QRectF> bars;
    if (!symbol.isValid())
        return bars;
    const double mw = rect.width() / symbol.width;
    const double rh = rect.height() / symbol.rows;
    for (int r = 0; r < symbol.rows; ++r) {
        const QList<bool> &row = symbol.modules[r];
        for (int c = 0; c < symbol.width;) {
            if (!row[c]) {
                ++c;
                continue;
            }
            // The run starts on a dark module, so end moves at least one step. With modules 1101
            // across 40 units, the bars are 20 wide at 0 and 10 wide at 30.
            int end = c;
            while (end < symbol.width && row[end])
                ++end;
            bars.append(QRectF(rect.left() + c * mw, rect.top() + r * rh, (end - c) * mw, rh));
            c = end;
        }
    }
    return bars;
}

} // namespace corv::report
