#pragma once

#include "report/ReportFile.h"
#include "reportdesigner/DesignDocument.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

/** What the designer's tests share: a template copy, mouse steps, answered message boxes. */
namespace designertest {

using namespace corv::report;

/** A copy of the shoe repair receipt in a folder of its own. */
class ReceiptCopy
{
public:
    explicit ReceiptCopy(const QString &name = QStringLiteral("Rep_Kvit_obuv.frf"))
    {
        path = dir.filePath(name);
        QFile::copy(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") + QStringLiteral("/Reports/") +
                        name,
                    path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
    QString path;
};

inline ObjRef find(const ReportTemplate &t, const QString &name)
{
    for (int b = 0; b < t.bands.size(); ++b)
        for (int o = 0; o < t.bands[b].objects.size(); ++o)
            if (t.bands[b].objects[o].name == name)
                return {b, o};
    return {};
}

inline QRectF geometryOf(const ReportTemplate &t, const QString &name)
{
    const ObjRef r = find(t, name);
    return t.bands[r.band].objects[r.object].geometry;
}

inline void mouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}

/** Presses at `from`, moves in two steps to `to` and releases, as a hand would. */
inline void drag(QWidget *w, QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
{
    mouse(w, QEvent::MouseButtonPress, from, mods);
    mouse(w, QEvent::MouseMove, (from + to) / 2, mods);
    mouse(w, QEvent::MouseMove, to, mods);
    mouse(w, QEvent::MouseButtonRelease, to, mods);
}

inline QAction *act(QWidget *w, const char *name)
{
    auto *a = w->findChild<QAction *>(QLatin1String(name));
    if (!a)
        qWarning() << "no action" << name;
    return a;
}

/** Message boxes answered by the test while it lives; records what they asked. */
struct Answers : MessageBoxRecorder
{
    explicit Answers(int answer) : MessageBoxRecorder(answer)
    {
        recordErrors = false;
        install();
    }
    QStringList asked() const { return texts(); }
};

/** The template as its file would hold it: two equal snapshots are equal templates. */
inline QByteArray snapshot(const ReportTemplate &t)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.frf"));
    saveTemplate(t, path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

template <class W> W *child(QWidget *w, const char *name)
{
    W *c = w->findChild<W *>(QLatin1String(name));
    if (!c)
        qWarning() << "no widget" << name;
    return c;
}

} // namespace designertest
