#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace corv::ui {

/**
 * Flags of a message box: a button set plus an icon, as the programs have always passed them.
 * Results: 1 OK, 6 Yes, 7 No (2 when the box was closed without a choice).
 */
namespace MB {
constexpr int Ok = 0;
constexpr int YesNo = 4;
constexpr int IconError = 16;
constexpr int IconQuestion = 32;
constexpr int IconWarning = 48;
constexpr int IconInformation = 64;
constexpr int ResultOk = 1;
constexpr int ResultCancel = 2;
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;
} // namespace MB

/**
 * Modal message box with Russian buttons; returns the button pressed. A line longer than a
 * few hundred characters (a 5 MB setting, say) is shown shortened, its start and end with
 * "…" between, and the full text goes to the box's details; details given by the caller are
 * shown there instead.
 */
int messageBox(const QString &title, const QString &text, int flags, QWidget *parent = nullptr,
               const QString &details = QString());

/** The details of the last message box, as its details pane holds them (tests read this). */
QString lastMessageBoxDetails();

/**
 * Replaces every message box by a function (tests answer and record them). Pass nullptr to
 * restore the real boxes.
 */
using MessageBoxHook = std::function<int(const QString &title, const QString &text, int flags)>;
void setMessageBoxHook(MessageBoxHook hook);

} // namespace corv::ui
