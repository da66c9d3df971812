// Drags one object of a template with 10 000 texts across the designer's canvas and prints the
// median time of a mouse step, the canvas drawn again each time (the target: under 50 ms).
#include "BenchTable.h"
#include "report/ReportFile.h"
#include "reportdesigner/DesignCanvas.h"
#include "reportdesigner/ReportDesigner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace corv::report;

// Builds a one-band template of 100 by 100 small memos, saves it to a temporary file, opens it in
// the designer off screen and times mouse moves on its canvas. The events are sent straight to the
// canvas, in the order a hand would give: a press on one object, one move per timed run, a release
// where the last move ended. The platform must be chosen before QApplication is built, and the
// window shown and its events processed before the object's position is asked for.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ReportTemplate t;
    t.page = PageSetup::a4();
    Band band{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 250, {}, false, {}};
    for (int row = 0; row < 100; ++row) {
        for (int col = 0; col < 100; ++col) {
            ReportObject o;
            o.name = QStringLiteral("Memo%1").arg(row * 100 + col + 1);
            o.geometry = QRectF(col * 1.9, row * 2.5, 1.8, 2.4);
            o.text = QStringLiteral("[frdsReportU.NAME]");
            o.font.pointSize = 4;
            band.objects << o;
        }
    }
    t.bands << band;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.frf"));
    saveTemplate(t, path);

    ReportDesigner designer(path, {});
    designer.resize(1400, 1000);
    designer.show();
    DesignCanvas *canvas = designer.canvas();
    QApplication::processEvents();
    // Band 0, object 5050: row 50, column 50 of the grid, so the dragged object lies amid the
    // others.
    const QPointF start = canvas->objectRect({0, 5050}).center();
    const auto send = [canvas](QEvent::Type type, QPointF pos) {
        QMouseEvent e(type, pos, canvas->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &e);
    };
    send(QEvent::MouseButtonPress, start);
    int step = 0;
    const double ms = bench::medianMs([&] {
        ++step;
        // The offset grows with each run, (4, 3) then (8, 6), so that no move repeats the last
        // position and leaves nothing to redraw.
        send(QEvent::MouseMove, start + QPointF(step * 4, step * 3));
        QApplication::processEvents(); // the canvas draws what the step changed
        QApplication::processEvents();
    });
    send(QEvent::MouseButtonRelease, start + QPointF(step * 4, step * 3));
    QTextStream(stdout) << QStringLiteral("designer drag step, 10 000 objects: %1 ms\n")
                               .arg(QString::number(ms, 'f', 1));
    return 0;
}
