// The floor of any start-up to a dialog: a Qt Widgets program that shows one small dialog
// (a list, a password field and two buttons, as the sign-in has), and nothing else. It prints
// the milliseconds from the process start to the dialog's first paint and the memory
// high-water mark (`dialog-shown-ms A maxrss-kb B`), the same way Corvimend does for its
// sign-in under CORVIMEND_BENCH_SIGNIN, then ends.
#include "platform/Process.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

class Dialog : public QDialog
{
protected:
    bool event(QEvent *e) override
    {
        const bool done = QDialog::event(e);
        if (e->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            const long long shown = corv::platform::millisecondsSinceProcessStart();
            std::printf("dialog-shown-ms %lld maxrss-kb %lld\n", shown,
                        corv::platform::peakMemoryKilobytes());
            std::fflush(stdout);
            QTimer::singleShot(0, this, &QDialog::reject);
        }
        return done;
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Dialog d;
    d.setWindowTitle(QStringLiteral("Оператор"));
    auto *list = new QListWidget(&d);
    list->addItems({QStringLiteral("Администратор"), QStringLiteral("Приемщик")});
    auto *password = new QLineEdit(&d);
    password->setEchoMode(QLineEdit::Password);
    auto *ok = new QPushButton(QStringLiteral("&Ok"), &d);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), &d);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&d);
    layout->addWidget(list, 1);
    layout->addWidget(new QLabel(QStringLiteral("Пароль"), &d));
    layout->addWidget(password);
    layout->addLayout(buttons);
    d.setFixedSize(320, 360);
    d.exec();
    return 0;
}
