#pragma once

#include "report/ReportData.h"
#include "report/ReportModel.h"
#include "report/ReportPages.h"

#include <QList>
#include <QObject>
#include <QUndoStack>
#include <memory>

namespace corv::report {

/** An object of the template being designed: band index and object index in it. */
struct ObjRef
{
    int band = -1;
    int object = -1;
    friend bool operator==(const ObjRef &, const ObjRef &) = default;
};

enum class AlignMode {
    Left,
    Right,
    Top,
    Bottom,
    SameWidth,
    SameHeight,
    /** Centres on one vertical line (that of the first), on one horizontal line. */
    CenterX,
    CenterY,
    /** Equal gaps between the objects, the outermost staying (three or more). */
    SpreadX,
    SpreadY,
    /** Each centred across its band's width (one or more). */
    CenterInBand
};
/** Objects an align mode needs at the least. */
int alignMinimum(AlignMode mode);

/** Nearest multiple of the grid step; a step of zero or less leaves the value as it is. */
double snapToGrid(double value, double step);

/**
 * Aligns the objects to the first of them (the one selected first, as band designers do).
 * Edges are compared in band coordinates; returns whether anything moved.
 */
bool alignObjects(ReportTemplate &tpl, const QList<ObjRef> &objects, AlignMode mode);

/**
 * Puts each of `objects` into the band of the same place in `bands` with the top `tops[i]` (mm,
 * in that band); objects staying in their band only get their top. The other objects keep
 * their places and order; moved ones go last in their new band. Returns where `objects` are
 * now, in the same order.
 */
QList<ObjRef> moveObjectsToBands(ReportTemplate &tpl, const QList<ObjRef> &objects,
                                 const QList<int> &bands, const QList<double> &tops);

/**
 * Moves the objects to the front (drawn last) or the back of their bands, keeping their order
 * among themselves; returns where they are then.
 */
QList<ObjRef> restackObjects(ReportTemplate &tpl, const QList<ObjRef> &objects, bool toFront);

/** MIME type of objects on the clipboard: a template of one band holding them. */
inline constexpr char ObjectsMimeType[] = "application/x-corvimend-report-objects";
/** The objects as the clipboard holds them, their places in their bands kept. */
QByteArray copiedObjects(const ReportTemplate &tpl, const QList<ObjRef> &objects);
/** Objects read back from copiedObjects(); empty for anything else. */
QList<ReportObject> objectsFromCopy(const QByteArray &bytes);
/**
 * Adds copies of objects to a band under names of their own, 2 mm lower and to the right
 * for as long as each would lie exactly on an object there already (pasting twice, a
 * duplicate); returns where they are.
 */
QList<ObjRef> pasteObjects(ReportTemplate &tpl, int band, QList<ReportObject> objects);

/** "Memo7", "Band3": the prefix followed by the first number no object or band uses yet. */
QString uniqueName(const ReportTemplate &tpl, const QString &prefix);

/** "Memo", "Line", …: what the names of objects of that kind begin with. */
QString objectPrefix(ObjectKind kind);
/** Objects of every band. */
int objectCount(const ReportTemplate &tpl);
/** A new object of that kind with the defaults a user expects when placing one. */
ReportObject newObject(const ReportTemplate &tpl, ObjectKind kind, QPointF topLeft);
/**
 * Top-left corner (mm, in the band) where an object of that size overlaps nothing in the band,
 * the topmost then leftmost; below everything when the band has no such room (the caller
 * makes the band taller).
 */
QPointF freePlace(const ReportTemplate &tpl, int band, const QSizeF &size);
/** A new band of that kind named after it. */
Band newBand(const ReportTemplate &tpl, BandKind kind);
/** Where a new band of that kind goes so that the bands stay in print order. */
int bandInsertIndex(const ReportTemplate &tpl, BandKind kind);

/** Russian name of a band kind as the designer shows it. */
QString bandKindTitle(BandKind kind);
/** Number of band kinds the model has (for lists of kinds). */
int bandKindCount();

/** Whether a text's content has references (it prints values, not itself). */
bool hasReferences(const ReportObject &o);

/**
 * What the object looks like in the designer: as the report paints it, with its expression
 * shown instead of a value, in band coordinates (mm). A text without references is drawn
 * exactly as it prints, running over its box where it would; an expression keeps to its box.
 */
std::vector<Primitive> designItems(const ReportObject &o);

/** Data sources named by the template's bands and expressions, with their fields. */
QMap<QString, QStringList> referencedFields(const ReportTemplate &tpl);

/**
 * Ties each master data band left without a data source to the source among `sources` whose
 * fields its objects use most; the programs bind their bands when they print, so a preview
 * in the designer has to guess.
 */
void bindDataBands(ReportTemplate &tpl, const QStringList &sources);

/** What a template may refer to, for finding what it refers to and nobody answers. */
struct TemplateNames
{
    /** Variables the printing answers; empty: not known, not checked. */
    QStringList variables;
    /** Data sources with their fields; a source with no fields listed is not checked. */
    QMap<QString, QStringList> fields;
    /** Bands the printing binds rows to. */
    QStringList requiredBands;
};

/** One problem of a template, with the object or band it is about (when there is one). */
struct TemplateProblem
{
    QString text;
    ObjRef object;
    int band = -1;
};

/**
 * Problems a template has before it prints: bands the printing needs and lacks, variables and
 * fields that nothing answers, objects outside the page's printable width. In band order.
 */
QList<TemplateProblem> templateProblems(const ReportTemplate &tpl, const TemplateNames &names);

/**
 * Sample rows for previewing a template without the program's data: three rows per data
 * source of the template, each field showing its own name; variables show their names.
 */
class SampleData
{
public:
    explicit SampleData(const ReportTemplate &tpl);
    const ReportData &data() const { return m_data; }
    QStringList sourceNames() const { return m_data.sourceNames(); }

private:
    std::vector<std::unique_ptr<TableDataSource>> m_sources;
    ReportData m_data;
};

/**
 * The template being edited and its history. Every change goes through apply(), so that it
 * can be undone; the stack's clean state is the file as saved.
 */
class DesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignDocument(ReportTemplate tpl, QObject *parent = nullptr);

    const ReportTemplate &tpl() const { return m_tpl; }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    void setSaved() { m_undo.setClean(); }

    /**
     * Replaces the template by an edited copy as one undoable step named `text`. Steps with the
     * same non-empty mergeKey that follow each other (typing in one field) merge into one.
     */
    void apply(const ReportTemplate &after, const QString &text, const QString &mergeKey = {});

signals:
    void changed();

private:
    friend class TemplateEdit;
    void set(const ReportTemplate &tpl);

    ReportTemplate m_tpl;
    QUndoStack m_undo;
};

} // namespace corv::report
