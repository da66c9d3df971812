#include "Fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

// The fonts live in a static library: their resource must be registered by hand, outside any
// namespace.
static void initFontResource()
{
    Q_INIT_RESOURCE(fonts);
}

namespace corv::report {

const QStringList &registerReportFonts()
{
    static QStringList families;
    static bool done = false;
    // The font database exists only with the application object; try again once it does.
    if (done || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return families;
    done = true;
    initFontResource();
    const QDir dir(QStringLiteral(":/corv/report/fonts"));
    for (const QString &name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
        if (id < 0) {
            qWarning("report font %s not loaded", qPrintable(name));
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families << family;
    }
    return families;
}

bool fontFamilyAvailable(const QString &family)
{
    registerReportFonts();
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace corv::report
