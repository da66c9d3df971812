// The floor of any start-up to a dialog: a Qt Widgets program that shows one small dialog
// (a list, a password field and two buttons, as the sign-in has), and nothing else. It prints
// the milliseconds from the process start to the dialog's first paint and the memory
// high-water mark (`dialog-shown-ms A maxrss-kb B`), the same way Corvimend does for its
// sign-in under CORVIMEND_BENCH_SIGNIN, then ends.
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
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

/** Milliseconds since the kernel started this process, as Corvimend's sign-in counts them. */
long long msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t pos = text.rfind(')');
    if (pos == std::string::npos)
        return -1;
    long long start = -1;
    for (int field = 3; field <= 22 && pos != std::string::npos; ++field) {
        pos = text.find(' ', pos + 1);
        if (field == 22 && pos != std::string::npos)
            start = std::stoll(text.substr(pos + 1));
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long long ticks = sysconf(_SC_CLK_TCK);
    if (start < 0 || ticks <= 0)
        return -1;
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000 - start * 1000LL / ticks;
}

class Dialog : public QDialog
{
protected:
    bool event(QEvent *e) override
    {
        const bool done = QDialog::event(e);
        if (e->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            const long long shown = msSinceProcessStart();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("dialog-shown-ms %lld maxrss-kb %ld\n", shown, usage.ru_maxrss);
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
