/*
 * Builds page setups, finds bands and objects by name, and translates band kinds to and from the
 * names used in template files. Lookups ignore case and return pointers into the template itself,
 * so bindBand changes the band in place.
 */
#include "ReportModel.h"

#include <iterator>

namespace corv::report {

QRectF PageSetup::contentRect() const
{
    const QSizeF s = size();
    return QRectF(marginLeft, marginTop, s.width() - marginLeft - marginRight,
                  s.height() - marginTop - marginBottom);
}

// Margins are 3 mm on each side, so a 58 mm roll leaves 52 mm to print on.
PageSetup PageSetup::roll(double width, double height)
{
    PageSetup p{width, height};
    p.marginLeft = p.marginRight = 3;
    p.marginTop = p.marginBottom = 3;
    return p;
}

PageSetup PageSetup::endlessRoll(double width)
{
    // A nominal height is still needed, since readTemplate refuses a page height of zero.
    PageSetup p = roll(width, 297);
    p.endless = true;
    return p;
}

Band *ReportTemplate::findBand(const QString &name)
{
    // The first match wins. The pointer may dangle once bands are added or removed.
    for (Band &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band *ReportTemplate::findBand(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->findBand(name);
}

bool ReportTemplate::bindBand(const QString &bandName, const QString &dataSource)
{
    Band *b = findBand(bandName);
    if (!b)
        return false;
    b->dataSource = dataSource;
    return true;
}

ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (Band &b : bands)
        for (ReportObject &o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

namespace {
// Indexed by BandKind, so the order must follow that enum.
const char *const KindNames[] = {"reportTitle", "pageHeader",   "masterHeader",
                                 "masterData",  "masterFooter", "reportSummary",
                                 "pageFooter",  "groupHeader",  "groupFooter"};
}

QString bandKindName(BandKind kind)
{
    return QString::fromLatin1(KindNames[int(kind)]);
}

bool bandKindFromName(const QString &name, BandKind *kind)
{
    for (int i = 0; i < int(std::size(KindNames)); ++i) {
        if (name == QLatin1String(KindNames[i])) {
            *kind = BandKind(i);
            return true;
        }
    }
    // *kind is left untouched for an unknown name.
    return false;
}

} // namespace corv::report
