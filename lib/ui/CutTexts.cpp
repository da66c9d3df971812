/*
 * Finds captions that are drawn cut off, or spelled unlike the program's standard ones, and
 * returns a line of text for each. CutTexts walks the window's descendants and hands labels,
 * buttons and headers to the check for their kind; the check works out the room left for text,
 * measures the need with textWidth and appends what falls short to the shared list. Widths are
 * taken as they stand, so the window's layout has to be done before the call. OddCaptions compares
 * spelling only, whatever the sizes.
 */
#include "CutTexts.h"

#include "Widgets.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>

namespace corv::ui {

namespace {

/**
 * The text as drawn: without the mnemonic's ampersand, its widest line. A leader of dots at
 * the end only fills the line ("Квитанция ........") and may run out of sight.
 */
int textWidth(const QFontMetrics &fm, QString text)
{
    // Four dots or more count as a leader, so an ellipsis of three is measured with the rest of
    // the text.
    static const QRegularExpression leader(QStringLiteral("\\s*\\.{4,}$"));
    text.remove(leader);
    // A doubled ampersand is drawn as one, so it is parked as a control character while the single
    // ones go: "Save && &Close" is measured as "Save & Close".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                     : w->objectName();
}

QString entry(const QWidget *w, const QString &text, int lacks)
{
    return QStringLiteral("%1 «%2»: %3 px short").arg(nameOf(w), text).arg(lacks);
}

int iconRoom(const QAbstractButton *b)
{
    return b->icon().isNull() ? 0 : b->iconSize().width() + 4;
}

void checkLabel(const QLabel *l, QStringList &cut)
{
    // Tags would be measured as if they were drawn, and a wrapping label has no single line to
    // compare with its width.
    if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
        return;
    // The indent is negative until it is set, and then counts as nothing: contents 100 wide with
    // margin 2 and indent -1 leave 96, so a text of 110 is reported as 14 short.
    const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
    const int need = textWidth(l->fontMetrics(), l->text());
    if (need > room)
        cut << entry(l, l->text(), need - room);
}

void checkButton(const QAbstractButton *b, QStringList &cut)
{
    if (b->text().isEmpty())
        return;
    const QStyle *style = b->style();
    int room = b->width() - iconRoom(b);
    if (qobject_cast<const QPushButton *>(b)) {
        // The style's own padding of a push button's contents.
        room -= style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    } else if (qobject_cast<const QCheckBox *>(b)) {
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    } else if (qobject_cast<const QRadioButton *>(b)) {
        room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    } else if (const auto *t = qobject_cast<const QToolButton *>(b)) {
        // A tool button that follows the style is taken to show its icon alone if it has one;
        // without an icon its text gets measured.
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (t->toolButtonStyle() == Qt::ToolButtonFollowStyle && !t->icon().isNull()))
            return;
        // Here the icon takes height rather than width, so the deduction made at the start is
        // undone.
        if (t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            room = b->width();
        if (t->popupMode() == QToolButton::MenuButtonPopup)
            room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
        room -= 4;
    } else {
        return;
    }
    const int need = textWidth(b->fontMetrics(), b->text());
    if (need > room)
        cut << entry(b, b->text(), need - room);
}

void checkHeader(const QHeaderView *h, QStringList &cut)
{
    const QAbstractItemModel *model = h->model();
    if (!model || h->orientation() != Qt::Horizontal)
        return;
    // The styles draw a header's label bold (Fusion every one, others the current section's):
    // measured bold, a label fits in either case.
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i))
            continue;
        const QString text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column that opens out of sight is as unread as a cut one.
        const int pos = h->sectionViewportPosition(i);
        // The right edge decides, with one pixel of tolerance: a section at 180, 120 wide, passes
        // in a viewport of 299 and is reported in one of 298. This comes before the test for an
        // empty caption, so a column without one is reported too.
        if (pos + h->sectionSize(i) > h->viewport()->width() + 1) {
            cut << QStringLiteral("%1 «%2»: out of sight")
                       .arg(nameOf(h->parentWidget() ? h->parentWidget() : h), text);
            continue;
        }
        if (text.isEmpty())
            continue;
        int need = textWidth(fm, text) + margin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
            need += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h);
        if (need > h->sectionSize(i))
            cut << entry(h->parentWidget() ? h->parentWidget() : h, text, need - h->sectionSize(i));
    }
}

} // namespace

QStringList CutTexts(const QWidget *window)
{
    QStringList cut;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (const QWidget *w : all) {
        // isVisibleTo asks whether the widget would show once the window does, so a window not yet
        // shown can be checked as well.
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        if (const auto *l = qobject_cast<const QLabel *>(w))
            checkLabel(l, cut);
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            checkButton(b, cut);
        else if (const auto *h = qobject_cast<const QHeaderView *>(w))
            checkHeader(h, cut);
    }
    return cut;
}

QStringList OddCaptions(const QWidget *window)
{
    QStringList odd;
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    for (const QAbstractButton *b : buttons) {
        const QString caption = QString(b->text()).remove(QLatin1Char('&')).trimmed();
        // The ampersands are already gone, so "&OK" passes and "&Ok" is reported. The second
        // comparison is with Cyrillic letters, which look the same but are different characters.
        const bool ok = caption.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0 ||
                        caption == QStringLiteral("ОК");
        if ((ok && caption != OkCaption) || caption == QLatin1String("?"))
            odd << QStringLiteral("%1 «%2»").arg(nameOf(b), b->text());
    }
    return odd;
}

} // namespace corv::ui
