#pragma once

class QLabel;
class QPlainTextEdit;
class QWidget;

/** The error picture of the error windows: the platform's critical message icon. */
QLabel *ErrorPicture(QWidget *parent);

/** Paints a memo in the window colour, so that its text reads as part of the window. */
void SetWindowColour(QPlainTextEdit *memo);
