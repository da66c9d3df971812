#include "MessageBox.h"

#include "core/ShortText.h"
#include "ui/Application.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace corv::ui {

namespace {

MessageBoxHook &hook()
{
    static MessageBoxHook h;
    return h;
}

QString &lastDetails()
{
    static QString d;
    return d;
}

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & 0x70) {
    case MB::IconError:
        return QMessageBox::Critical;
    case MB::IconQuestion:
        return QMessageBox::Question;
    case MB::IconWarning:
        return QMessageBox::Warning;
    case MB::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

/** Texts come with "\r\n" or a lone "\r" as line breaks; the box wants "\n". */
QString displayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

void setMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}

QString lastMessageBoxDetails()
{
    return lastDetails();
}

int messageBox(const QString &title, const QString &text, int flags, QWidget *parent,
               const QString &details)
{
    const QString full = displayText(text);
    const QString shown = shortenLongLines(full);
    lastDetails() = !details.isEmpty() ? displayText(details) : shown != full ? full : QString();
    if (Application::isTerminating()) {
        // The program is being stopped: the text goes where a log collects it; the answer is
        // the one that changes nothing.
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                     full.toLocal8Bit().constData());
        return (flags & 0x0F) == MB::YesNo ? MB::ResultNo : MB::ResultCancel;
    }
    if (hook())
        return hook()(title, text, flags);

    QMessageBox box(parent);
    box.setWindowTitle(title);
    // Plain text always: a message such as "<не опр.>" must not be taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    if (!lastDetails().isEmpty())
        box.setDetailedText(lastDetails());
    box.setIcon(iconOf(flags));

    // Our own texts: the boxes read Russian whatever translation Qt has loaded.
    auto add = [&box](QMessageBox::StandardButton b, const QString &caption) {
        box.addButton(b)->setText(caption);
    };
    switch (flags & 0x0F) {
    case 1: // OK and Cancel
        add(QMessageBox::Ok, OkCaption);
        add(QMessageBox::Cancel, corv::ui::CancelCaption);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case 3: // Yes, No and Cancel
        add(QMessageBox::Yes, QStringLiteral("Да"));
        add(QMessageBox::No, QStringLiteral("Нет"));
        add(QMessageBox::Cancel, corv::ui::CancelCaption);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB::YesNo:
        add(QMessageBox::Yes, QStringLiteral("Да"));
        add(QMessageBox::No, QStringLiteral("Нет"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    default:
        add(QMessageBox::Ok, OkCaption);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }

    // The window system cuts a title longer than the box ("Кор… енд"): the box is made wide
    // enough for it and the frame's own buttons. QMessageBox sizes itself to its layout, so the
    // width goes in as a spacer.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int titleRoom = box.fontMetrics().horizontalAdvance(title) + scaled(150);
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return MB::ResultOk;
    case QMessageBox::Yes:
        return MB::ResultYes;
    case QMessageBox::No:
        return MB::ResultNo;
    default:
        return MB::ResultCancel;
    }
}

} // namespace corv::ui
