/*
 * Builds labels, line edits and icons for the windows. standardIcon keeps one icon for each style,
 * picture and theme in a table shared by all callers; on a miss it asks themeIconName for a theme
 * name and, when that leads nowhere, uses a LazyStandardIcon, which fetches the style's picture at
 * the first use. The table has no lock, so icons are to be asked for on the GUI thread.
 */
#include "Widgets.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace corv::ui {

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit *lineEdit(const char *name, bool grey, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (grey) {
        edit->setReadOnly(true);
        // Read-only alone would still let Tab or a click put the focus here; NoFocus stops both.
        edit->setFocusPolicy(Qt::NoFocus);
        setGrey(edit, true);
    }
    return edit;
}

void setGrey(QLineEdit *edit, bool grey)
{
    // The colours come from the style's standard palette, not from the edit's own, which may
    // already be grey: that is how a call with false finds the normal colour again. Only the
    // background changes; whether the edit is read-only is up to the caller.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base,
               edit->style()->standardPalette().color(grey ? QPalette::Button : QPalette::Base));
    edit->setPalette(p);
}

namespace {

/**
 * A style's standard icon, made when it is first drawn: making one decodes its pictures in
 * every size, a good part of the start-up for the many windows built hidden.
 */
class LazyStandardIcon final : public QIconEngine
{
public:
    LazyStandardIcon(QStyle *style, QStyle::StandardPixmap icon) : m_style(style), m_which(icon) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Asked when the icon is set on an action; the style's own icons are never null.
    bool isNull() override { return m_made && m_icon.isNull(); }
    // A copy made before the first use has no picture yet and fetches its own; a later one shares
    // the picture already made.
    QIconEngine *clone() const override { return new LazyStandardIcon(*this); }
    QString key() const override { return QStringLiteral("corv-standard-icon"); }

private:
    const QIcon &icon()
    {
        // The flag, not a null test, tells whether the style was asked, so a null answer is kept
        // too instead of being asked for again at every draw.
        if (!m_made) {
            // The style may have been replaced since; the application's one draws then.
            QStyle *style = m_style ? m_style.data() : QApplication::style();
            m_icon = style ? style->standardIcon(m_which) : QIcon();
            m_made = true;
        }
        return m_icon;
    }

    // Turns null by itself when the style is destroyed, as happens when the application gets
    // another one; a plain pointer would dangle, since the icon may outlive the style.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

QString themeIconName(QStyle::StandardPixmap icon)
{
    // The freedesktop names of what the standard pictures show.
    switch (icon) {
    case QStyle::SP_FileIcon:
        return QStringLiteral("document-new");
    case QStyle::SP_TrashIcon:
        return QStringLiteral("edit-delete");
    case QStyle::SP_BrowserReload:
        return QStringLiteral("view-refresh");
    case QStyle::SP_DialogHelpButton:
        return QStringLiteral("help-contents");
    case QStyle::SP_ArrowUp:
        return QStringLiteral("go-up");
    case QStyle::SP_ArrowDown:
        return QStringLiteral("go-down");
    case QStyle::SP_DialogOpenButton:
        return QStringLiteral("document-open");
    case QStyle::SP_DialogSaveButton:
        return QStringLiteral("document-save");
    case QStyle::SP_DialogCloseButton:
        return QStringLiteral("window-close");
    case QStyle::SP_DialogApplyButton:
        return QStringLiteral("dialog-ok-apply");
    case QStyle::SP_DialogDiscardButton:
        return QStringLiteral("edit-clear");
    case QStyle::SP_FileDialogDetailedView:
        return QStringLiteral("document-properties");
    case QStyle::SP_FileDialogNewFolder:
        return QStringLiteral("folder-new");
    case QStyle::SP_DirOpenIcon:
        return QStringLiteral("folder-open");
    case QStyle::SP_DirHomeIcon:
        return QStringLiteral("go-home");
    case QStyle::SP_MessageBoxInformation:
        return QStringLiteral("dialog-information");
    default:
        // An empty name makes standardIcon use the style's own picture.
        return QString();
    }
}

QIcon standardIcon(const QWidget *widget, QStyle::StandardPixmap icon)
{
    // The desktop's icon theme first, so the toolbars look like the desktop's; the style's
    // own picture where the theme has none.
    static QHash<std::pair<std::pair<const QStyle *, int>, QString>, QIcon> made;
    QStyle *style = widget->style();
    // With the theme's name in the key, the first call after a change of theme looks the icon up
    // anew. The style's address only tells styles apart here.
    const auto key = std::make_pair(std::make_pair(static_cast<const QStyle *>(style), int(icon)),
                                    QIcon::themeName());
    auto it = made.constFind(key);
    if (it == made.cend()) {
        const QString name = themeIconName(icon);
        // Costs little even when the theme has the picture, as the engine fetches nothing until it
        // is used. The QIcon owns the engine.
        const QIcon fallback(new LazyStandardIcon(style, icon));
        it = made.insert(key, name.isEmpty() || !QIcon::hasThemeIcon(name)
                                  ? fallback
                                  : QIcon::fromTheme(name, fallback));
    }
    return *it;
}

} // namespace corv::ui
