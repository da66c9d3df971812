/*
 * Supplies the look shared by both error windows: the critical icon as a label, and read-only
 * memos that blend into the window.
 */
#include "ErrorPicture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>

QLabel *ErrorPicture(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("imgError"));
    QStyle *style = parent->style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, parent);
    label->setPixmap(
        style->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, parent).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

void SetWindowColour(QPlainTextEdit *memo)
{
    QPalette palette = memo->palette();
    // A text edit paints its background with the Base colour, so Base is replaced by the palette's
    // own Window colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    memo->setPalette(palette);
}
