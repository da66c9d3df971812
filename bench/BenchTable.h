#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <functional>

// What the benchmarks that print bench/run.sh's table share: medians and the table's lines.
namespace bench {

constexpr int Runs = 7;

/** Median milliseconds of `Runs` runs of `work`. */
inline double medianMs(const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

/** One line of the table: name, program figure, reference figure, their ratio. */
inline void line(const QString &name, double program, double reference)
{
    QTextStream out(stdout);
    out << QStringLiteral("%1%2%3%4\n")
               .arg(name, -44)
               .arg(QString::number(program, 'f', 1), 12)
               .arg(QString::number(reference, 'f', 1), 12)
               .arg(QString::number(program / reference, 'f', 2), 8);
    out.flush();
}

} // namespace bench
