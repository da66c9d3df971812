#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

class QLabel;
class QLineEdit;
class QWidget;

namespace corv::ui {

/** The captions of the standard buttons, one for each in every window of both programs. */
inline const QString OkCaption = QStringLiteral("OK");
inline const QString CancelCaption = QStringLiteral("Отмена");
inline const QString HelpCaption = QStringLiteral("Справка");

/**
 * A label for `buddy`: its mnemonic focuses the edit, and a screen reader names the edit by
 * it. `name` is the label's objectName when given.
 */
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent = nullptr,
                   const char *name = nullptr);

/** A named line edit; a grey one is read-only and skipped by Tab (see setGrey). */
QLineEdit *lineEdit(const char *name, bool grey = false, QWidget *parent = nullptr);

/** Grey is how the forms show an edit the operator cannot change; otherwise the window colour. */
void setGrey(QLineEdit *edit, bool grey);

/**
 * The picture of `icon` from the desktop's icon theme (QIcon::fromTheme, by its freedesktop
 * name), or else the widget's style's standard icon, made when first drawn: making one decodes
 * its pictures, and the windows created hidden at start ask for the same few icons many times.
 */
QIcon standardIcon(const QWidget *widget, QStyle::StandardPixmap icon);

/** The freedesktop icon name of a standard picture; empty when it has none. */
QString themeIconName(QStyle::StandardPixmap icon);

} // namespace corv::ui
