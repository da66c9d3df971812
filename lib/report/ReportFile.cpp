/*
 * Reads and writes report templates as XML. Loading from a file or from bytes ends in
 * readTemplate, which checks the root element and the version, then walks the page and band
 * elements with a Reader that shares its XML stream; saving goes through writeTemplate, which
 * hands each object to writeObject. Both directions use the same name tables and number format, so
 * an attribute changed on one side must be changed on the other. Damaged input is reported by
 * throwing ReportFileError, so a caller does not receive a half-read template.
 */
#include "ReportFile.h"

#include "Expression.h"
#include "core/AppError.h"
#include "core/AppPaths.h"
#include "core/SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace corv::report {

namespace {

// Written as the outermost element and demanded on reading, which is how other XML files are told
// apart from templates.
const QString Root = QStringLiteral("corvimend-report");
/** Largest length (mm) or font size (points) a template may hold: ten metres of paper. */
constexpr double MaxNumber = 10000;
/**
 * Largest side of a page and height of a band, mm: beyond A0, and small enough that a page
 * drawn on the screen still fits in memory.
 */
constexpr double MaxPageMm = MaxTemplatePageMm;
/** More bands or objects than any form holds: a file with more is damaged, not drawn. */
constexpr int MaxBands = MaxTemplateBands;
constexpr int MaxObjects = MaxTemplateObjects;

// The position in each of these three tables is the value of the enum: writeObject indexes them by
// the enum and enumOf casts the index back. Their order must follow the enums in the model, and a
// new object kind needs a tag here before it can be written.
const char *const ObjectTags[] = {"text", "line", "rect", "picture", "barcode"};
const char *const HNames[] = {"left", "center", "right"};
const char *const VNames[] = {"top", "center", "bottom"};

// Ten significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, and 297 as 297.
// The decimal sign is a point whatever the locale, which Reader::number expects.
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// One letter for each side whose bit is set: left and bottom give "lb", no frame gives an empty
// string.
QString frameText(int f)
{
    QString s;
    if (f & FrameLeft)
        s += QLatin1Char('l');
    if (f & FrameTop)
        s += QLatin1Char('t');
    if (f & FrameRight)
        s += QLatin1Char('r');
    if (f & FrameBottom)
        s += QLatin1Char('b');
    return s;
}

// Inverse of frameText. The order of the letters does not matter, unknown ones are ignored, and an
// absent attribute means no frame.
int frameFlags(QStringView s)
{
    int f = 0;
    if (s.contains(QLatin1Char('l')))
        f |= FrameLeft;
    if (s.contains(QLatin1Char('t')))
        f |= FrameTop;
    if (s.contains(QLatin1Char('r')))
        f |= FrameRight;
    if (s.contains(QLatin1Char('b')))
        f |= FrameBottom;
    return f;
}

// Exact, case-sensitive lookup; a missing or unknown name yields the fallback instead of an error.
// A caller that must refuse unknown names passes a fallback outside the table, as Reader::band
// does.
template <typename E, size_t N> E enumOf(QStringView s, const char *const (&names)[N], E fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (s == QLatin1String(names[i]))
            return E(i);
    return fallback;
}

// Writes one object inside the band element that is currently open. Attributes have to come before
// the element's content, because the stream writer closes the start tag at the first characters.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(QLatin1String(ObjectTags[int(o.kind)]));
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), num(o.geometry.x()));
    w.writeAttribute(QStringLiteral("y"), num(o.geometry.y()));
    w.writeAttribute(QStringLiteral("width"), num(o.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), num(o.geometry.height()));
    w.writeAttribute(QStringLiteral("color"), o.color.name());
    // No fill is expressed by leaving the attribute out; the reader then keeps the object's
    // initial fill.
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    w.writeAttribute(QStringLiteral("line-width"), num(o.lineWidth));
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        w.writeAttribute(QStringLiteral("size"), num(o.font.pointSize));
        // The letters of the set styles run together: bold and underlined gives "bu", plain gives
        // an empty string.
        w.writeAttribute(QStringLiteral("style"),
                         QString(o.font.bold ? QStringLiteral("b") : QString()) +
                             (o.font.italic ? QStringLiteral("i") : QString()) +
                             (o.font.underline ? QStringLiteral("u") : QString()));
    }
    if (o.kind == ObjectKind::Text) {
        w.writeAttribute(QStringLiteral("align"), QLatin1String(HNames[int(o.hAlign)]));
        w.writeAttribute(QStringLiteral("valign"), QLatin1String(VNames[int(o.vAlign)]));
        w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
        w.writeAttribute(QStringLiteral("wrap"),
                         o.wordWrap ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("stretch"),
                         o.stretch ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Any type other than Ean13 is written as code128, matching the reader, which takes anything
    // but "ean13" as Code128.
    if (o.kind == ObjectKind::Barcode)
        w.writeAttribute(QStringLiteral("type"), o.barcode == BarcodeType::Ean13
                                                     ? QStringLiteral("ean13")
                                                     : QStringLiteral("code128"));
    if (o.kind == ObjectKind::Text && !o.format.isEmpty())
        w.writeAttribute(QStringLiteral("format"), o.format);
    if (!o.visibleIf.isEmpty())
        w.writeAttribute(QStringLiteral("visible-if"), o.visibleIf);
    // The highlight colours are written only along with a condition, so colours set without one
    // are not kept in the file.
    if (o.kind == ObjectKind::Text && !o.highlightIf.isEmpty()) {
        w.writeAttribute(QStringLiteral("highlight-if"), o.highlightIf);
        w.writeAttribute(QStringLiteral("highlight-color"), o.highlightColor.name());
        if (o.highlightFill.isValid())
            w.writeAttribute(QStringLiteral("highlight-fill"), o.highlightFill.name());
    }
    if (o.locked)
        w.writeAttribute(QStringLiteral("locked"), QStringLiteral("1"));
    if (o.kind == ObjectKind::Picture && o.keepAspect)
        w.writeAttribute(QStringLiteral("keep-aspect"), QStringLiteral("1"));
    // The element's content depends on its kind: image bytes as Base64 for a picture, the text
    // itself for texts and barcodes, nothing for lines and rectangles.
    if (o.kind == ObjectKind::Picture)
        w.writeCharacters(QString::fromLatin1(o.imageData.toBase64()));
    else if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
        w.writeCharacters(o.text);
    w.writeEndElement();
}

// Reads values from the element the shared XML stream currently stands on. It holds the stream by
// reference, so readTemplate and the Reader advance the same position, and the stream must outlive
// it.
class Reader
{
public:
    Reader(QXmlStreamReader &r, const QString &file) : m_r(r), m_file(file) {}

    // Does not return, so callers need no fallback path after a failed check. The line reported is
    // where the stream stands at that moment, which may lie past the faulty attribute.
    [[noreturn]] void fail(const QString &what)
    {
        throw ReportFileError(QStringLiteral("Шаблон отчёта «%1» повреждён (строка %2): %3")
                                  .arg(QDir::toNativeSeparators(m_file))
                                  .arg(m_r.lineNumber())
                                  .arg(what));
    }

    // A missing or empty attribute gives the fallback, while one that is present but unreadable
    // fails. Negative values pass, since a line may run upwards; callers that need a positive
    // value check it themselves.
    double number(const QString &name, double fallback)
    {
        const QStringView v = m_r.attributes().value(name);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // "inf" and "nan" read as numbers, and a length of kilometres lays out into pages
        // without end: neither is a template anyone drew.
        if (!ok || !std::isfinite(d))
            fail(QStringLiteral("неверное число в атрибуте «%1»").arg(name));
        // The limit itself is allowed: 10000 passes, 10000.5 and -10001 do not.
        if (std::abs(d) > MaxNumber)
            fail(QStringLiteral("число %1 в атрибуте «%2» больше допустимого (%3)")
                     .arg(v.toString(), name, num(MaxNumber)));
        return d;
    }

    // A missing attribute reads as an empty string, so flags compared with "1" come out false when
    // absent.
    QString text(const QString &name) { return m_r.attributes().value(name).toString(); }

    // Reads the attributes without regard to the kind; those that writeObject leaves out for a
    // kind take their fallbacks. The stream must stand on the object's start tag, and on return it
    // stands on its end tag.
    ReportObject object(ObjectKind kind)
    {
        ReportObject o;
        o.kind = kind;
        o.name = text(QStringLiteral("name"));
        o.geometry =
            QRectF(number(QStringLiteral("x"), 0), number(QStringLiteral("y"), 0),
                   number(QStringLiteral("width"), 0), number(QStringLiteral("height"), 0));
        // A line may run upwards; any other box has a size.
        if (kind != ObjectKind::Line && (o.geometry.width() < 0 || o.geometry.height() < 0))
            fail(QStringLiteral("у объекта «%1» отрицательная ширина или высота").arg(o.name));
        // The colour attributes are looked for first, because an empty string would make an
        // invalid QColor and overwrite the object's initial colour.
        if (m_r.attributes().hasAttribute(QStringLiteral("color")))
            o.color = QColor(text(QStringLiteral("color")));
        if (m_r.attributes().hasAttribute(QStringLiteral("fill")))
            o.fill = QColor(text(QStringLiteral("fill")));
        o.lineWidth = number(QStringLiteral("line-width"), o.lineWidth);
        if (m_r.attributes().hasAttribute(QStringLiteral("font")))
            o.font.family = text(QStringLiteral("font"));
        o.font.pointSize = number(QStringLiteral("size"), o.font.pointSize);
        const QString style = text(QStringLiteral("style"));
        o.font.bold = style.contains(QLatin1Char('b'));
        o.font.italic = style.contains(QLatin1Char('i'));
        o.font.underline = style.contains(QLatin1Char('u'));
        o.hAlign = enumOf(m_r.attributes().value(QStringLiteral("align")), HNames, HAlign::Left);
        o.vAlign = enumOf(m_r.attributes().value(QStringLiteral("valign")), VNames, VAlign::Top);
        o.frame = frameFlags(m_r.attributes().value(QStringLiteral("frame")));
        // Absent means off for these flags, whatever the object's initial value was, which is why
        // writeObject writes wrap and stretch even as "0".
        o.wordWrap = text(QStringLiteral("wrap")) == QLatin1String("1");
        o.stretch = text(QStringLiteral("stretch")) == QLatin1String("1");
        o.keepAspect = text(QStringLiteral("keep-aspect")) == QLatin1String("1");
        o.format = text(QStringLiteral("format"));
        o.locked = text(QStringLiteral("locked")) == QLatin1String("1");
        o.visibleIf = text(QStringLiteral("visible-if"));
        o.highlightIf = text(QStringLiteral("highlight-if"));
        if (m_r.attributes().hasAttribute(QStringLiteral("highlight-color")))
            o.highlightColor = QColor(text(QStringLiteral("highlight-color")));
        if (m_r.attributes().hasAttribute(QStringLiteral("highlight-fill")))
            o.highlightFill = QColor(text(QStringLiteral("highlight-fill")));
        o.barcode = text(QStringLiteral("type")) == QLatin1String("ean13") ? BarcodeType::Ean13
                                                                           : BarcodeType::Code128;
        // Comes after the attributes because it moves the stream to the end tag, where they are no
        // longer available. A nested element puts the stream into an error state, which ends the
        // reading loops and is reported at the end of readTemplate.
        const QString body = m_r.readElementText();
        if (kind == ObjectKind::Picture)
            o.imageData = QByteArray::fromBase64(body.toLatin1());
        else
            o.text = body;
        return o;
    }

    // Reads one band with its objects. The attributes are taken before the loop, since moving to
    // the first object replaces them.
    Band band()
    {
        Band b;
        b.name = text(QStringLiteral("name"));
        if (!bandKindFromName(text(QStringLiteral("kind")), &b.kind))
            fail(QStringLiteral("неизвестный вид полосы «%1»").arg(text(QStringLiteral("kind"))));
        b.height = number(QStringLiteral("height"), b.height);
        if (b.height < 0 || b.height > MaxPageMm)
            fail(QStringLiteral("высота полосы «%1» (%2 мм) должна быть от 0 до %3 мм")
                     .arg(b.name, num(b.height), num(MaxPageMm)));
        b.dataSource = text(QStringLiteral("data-source"));
        b.repeatOnEveryPage = text(QStringLiteral("repeat")) == QLatin1String("1");
        b.condition = text(QStringLiteral("condition"));
        // Ends at the band's end tag and also on an XML error; the two are told apart later, by
        // hasError in readTemplate.
        while (m_r.readNextStartElement()) {
            // -1 lies outside the tag table and so marks an unknown tag; a real kind as fallback
            // would let a foreign element through as that object.
            const ObjectKind kind = enumOf(m_r.name(), ObjectTags, ObjectKind(-1));
            if (int(kind) < 0)
                fail(QStringLiteral("неизвестный объект «%1»").arg(m_r.name()));
            if (++m_objects > MaxObjects)
                fail(QStringLiteral("объектов больше допустимого (%1)").arg(MaxObjects));
            b.objects << object(kind);
        }
        return b;
    }

private:
    QXmlStreamReader &m_r;
    QString m_file;
    // Runs on across the bands of a file, so MaxObjects limits the template as a whole and not
    // each band.
    int m_objects = 0;
};

} // namespace

// Only opening is handled here; what the file holds is judged by readTemplate, with the same name
// in its messages.
ReportTemplate loadTemplate(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportFileError(QStringLiteral("Не удалось открыть шаблон отчёта «%1»: %2")
                                  .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return readTemplate(&file, fileName);
}

// The device must already be open for reading. The root and version are checked before anything
// else is interpreted.
ReportTemplate readTemplate(QIODevice *device, const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QXmlStreamReader r(device);
    // Empty input or text that is not XML ends here too, as no start element is found.
    if (!r.readNextStartElement() || r.name() != Root)
        throw ReportFileError(QStringLiteral("Файл «%1» не является шаблоном отчёта этой "
                                             "программы")
                                  .arg(shown));
    // A missing or non-numeric version converts to 0 and is refused together with the unknown
    // ones.
    const int version = r.attributes().value(QStringLiteral("version")).toInt();
    if (version < 1 || version > TemplateFormatVersion)
        throw ReportFileError(QStringLiteral("Шаблон отчёта «%1» записан в неизвестной версии "
                                             "формата (%2)")
                                  .arg(shown)
                                  .arg(version));
    Reader in(r, fileName);
    // Begins with the model's initial values, so a file without a page element keeps the initial
    // page setup.
    ReportTemplate tpl;
    // Version 1 kept objects under a stretching text in place; a later file says so itself
    // when it was saved from one.
    tpl.moveBelowStretch =
        version >= 2 && r.attributes().value(QStringLiteral("move-below-stretch")) != u"0";
    // Page and band elements may come in any order; bands keep the order of the file. The loop
    // ends at the root's end tag or on an XML error.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("page")) {
            PageSetup &p = tpl.page;
            // Each value falls back to the one already held, so an absent attribute leaves that
            // setting unchanged. The checks follow once the whole setup is read, because the
            // margins are judged against the final size.
            p.width = in.number(QStringLiteral("width"), p.width);
            p.height = in.number(QStringLiteral("height"), p.height);
            p.landscape = in.text(QStringLiteral("orientation")) == QLatin1String("landscape");
            p.marginLeft = in.number(QStringLiteral("left"), p.marginLeft);
            p.marginTop = in.number(QStringLiteral("top"), p.marginTop);
            p.marginRight = in.number(QStringLiteral("right"), p.marginRight);
            p.marginBottom = in.number(QStringLiteral("bottom"), p.marginBottom);
            p.endless = in.text(QStringLiteral("endless")) == QLatin1String("1");
            if (p.width <= 0 || p.height <= 0)
                in.fail(QStringLiteral("размер страницы должен быть больше нуля"));
            if (p.width > MaxPageMm || p.height > MaxPageMm)
                in.fail(QStringLiteral("страница %1 × %2 мм больше допустимой (%3 мм по стороне)")
                            .arg(num(p.width), num(p.height), num(MaxPageMm)));
            // Margins that exactly use up the paper are refused as well: 30 + 28 mm on a width of
            // 58 mm leaves nothing to print on.
            if (p.marginLeft < 0 || p.marginTop < 0 || p.marginRight < 0 || p.marginBottom < 0 ||
                p.marginLeft + p.marginRight >= p.width || p.marginTop + p.marginBottom >= p.height)
                in.fail(QStringLiteral("поля страницы не оставляют места для печати"));
            // Moves to the page's end tag. Without it the next readNextStartElement would meet
            // that end tag, return false and end the loop before the bands.
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("band")) {
            // Tested before the band is read, so a file with exactly MaxBands bands is still
            // accepted.
            if (tpl.bands.size() >= MaxBands)
                in.fail(QStringLiteral("полос больше допустимого (%1)").arg(MaxBands));
            tpl.bands << in.band();
        } else {
            in.fail(QStringLiteral("неизвестный элемент «%1»").arg(r.name()));
        }
    }
    // A truncated file ends the loop just as a complete one does; this check keeps the part read
    // so far from being returned as a whole template.
    if (r.hasError())
        in.fail(r.errorString());
    return tpl;
}

// The device must be open for writing. Values equal to what the reader assumes for an absent
// attribute are partly left out, such as endless, repeat and empty conditions.
void writeTemplate(const ReportTemplate &tpl, QIODevice *device)
{
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(Root);
    // The version depends on the content, so the template is scanned by templateVersion before its
    // first band is written.
    w.writeAttribute(QStringLiteral("version"), QString::number(templateVersion(tpl)));
    if (!tpl.moveBelowStretch) // read from version 1: laid out as it was
        w.writeAttribute(QStringLiteral("move-below-stretch"), QStringLiteral("0"));
    const PageSetup &p = tpl.page;
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(p.width));
    w.writeAttribute(QStringLiteral("height"), num(p.height));
    w.writeAttribute(QStringLiteral("orientation"),
                     p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(p.marginLeft));
    w.writeAttribute(QStringLiteral("top"), num(p.marginTop));
    w.writeAttribute(QStringLiteral("right"), num(p.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), num(p.marginBottom));
    if (p.endless)
        w.writeAttribute(QStringLiteral("endless"), QStringLiteral("1"));
    w.writeEndElement();
    for (const Band &b : tpl.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("kind"), bandKindName(b.kind));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataSource.isEmpty())
            w.writeAttribute(QStringLiteral("data-source"), b.dataSource);
        if (b.repeatOnEveryPage)
            w.writeAttribute(QStringLiteral("repeat"), QStringLiteral("1"));
        if (!b.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), b.condition);
        // Objects are written in list order and read back in it.
        for (const ReportObject &o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
}

// Produces the complete document in memory; saveTemplate uses it so that nothing reaches the disk
// before the text is finished.
QByteArray templateBytes(const ReportTemplate &tpl)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeTemplate(tpl, &buffer);
    return bytes;
}

ReportTemplate templateFromBytes(const QByteArray &bytes, const QString &shownName)
{
    QBuffer buffer;
    // The data must be set before opening, as QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readTemplate(&buffer, shownName);
}

// Turns an AppError from writing into ReportFileError, so loading and saving fail with the same
// type.
void saveTemplate(const ReportTemplate &tpl, const QString &fileName)
{
    // Replaces the file only once the whole template is on the disk.
    try {
        corv::writeFileSafely(fileName, templateBytes(tpl), QStringLiteral("шаблон отчёта"));
    } catch (const corv::AppError &e) {
        throw ReportFileError(e.message());
    }
}

// Looks for the first feature that needs version 4 and stops there. The reader refuses versions
// above its own, so an overstated number would shut out older programs, and an understated one
// would let them open what they cannot interpret.
int templateVersion(const ReportTemplate &tpl)
{
    // Accepts whatever name it is asked about, since no data is at hand here and only the use of
    // formulas matters.
    const auto anySource = [](const QString &) { return true; };
    for (const Band &b : tpl.bands) {
        for (const ReportObject &o : b.objects) {
            if (!o.format.isEmpty() || !o.visibleIf.isEmpty() || !o.highlightIf.isEmpty())
                return 4;
            // Limited to the kinds whose text is written as an expression to print; a text left on
            // another kind does not raise the version.
            if ((o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) &&
                Expression::parse(o.text, anySource).usesFormulas())
                return 4;
        }
        // A condition without brackets is one bracket (as the engine reads it).
        const QString c = b.condition.trimmed();
        // A condition such as Goods.Kind is parsed as [Goods.Kind]; one that already holds a
        // bracket is parsed as it stands.
        if (Expression::parse(
                c.contains(QLatin1Char('[')) ? c : QLatin1Char('[') + c + QLatin1Char(']'),
                anySource)
                .usesFormulas())
            return 4;
    }
    // The lowest version written, even for a template read from version 1 or 2; what version 1
    // laid out differently travels in the move-below-stretch attribute.
    return 3;
}

QString templatePath(const QString &name)
{
    QString relative = name;
    // Reports\Rep_Kvit_obuv becomes Reports/Rep_Kvit_obuv, and the extension is appended after
    // that, so a name passed in must not carry it.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Beside the program, or in the installed data folder.
    return corv::dataFilePath(relative + QStringLiteral(".frf"));
}

} // namespace corv::report
