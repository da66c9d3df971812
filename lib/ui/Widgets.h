#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace corv::ui {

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

} // namespace corv::ui
