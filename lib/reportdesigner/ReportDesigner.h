#pragma once

#include "DesignDocument.h"
#include "ReportDesignerWindow.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QMenu;
class QMenuBar;
class QScrollArea;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QToolBar;
class QTreeWidgetItem;

namespace corv::report {

class DesignCanvas;
class PropertyPanel;

/**
 * The band designer of one template file: toolbar, page canvas, property editor and the list of
 * what an expression may use. Saving writes the file in place; closing with unsaved changes asks.
 */
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    /** Opens the file; throws ReportFileError naming it when it is not a template we read. */
    ReportDesigner(const QString &path, const DesignerContext &context, QWidget *parent = nullptr);

    DesignDocument *document() { return m_doc; }
    DesignCanvas *canvas() { return m_canvas; }
    QString path() const { return m_path; }

    /**
     * Writes the template to its file; a failure is shown and returns false, and so does a
     * refusal to save a template that lacks a band the program needs.
     */
    bool save();
    /** Bands of the context's requiredBands that the template lacks. */
    QStringList missingBands() const;
    /** The problems the panel lists, as it lists them. */
    QStringList problems() const;
    void addObject(ObjectKind kind);
    void addBand(BandKind kind);
    void align(AlignMode mode);
    /** Moves the selected band one place up (-1) or down (1) in the print order. */
    void moveBand(int step);
    /**
     * The prepared report the preview shows: the context's data (the program's, with sample
     * rows for a source it left empty), or sample rows only when there is no context data or
     * `sample` asks for them.
     */
    PreparedReport prepareForPreview(bool sample = false) const;
    void preview(bool sample = false);

    /** Objects to and from the clipboard, between templates too; a duplicate of the selection. */
    void copy();
    void paste();
    void duplicate();
    /** The selection to the front or the back of its band; locks or unlocks it. */
    void restack(bool toFront);
    void toggleLock();
    void setZoom(int percent);
    /** Zoom at which the page's width (or the whole page) fits the window. */
    void fitZoom(bool wholePage);
    /** The menu the right mouse button or the menu key opens, for what is selected. */
    QMenu *contextMenu();

public slots:
    void reject() override;

private:
    QAction *action(const char *name, const QString &text, const QIcon &icon,
                    const QKeySequence &key = {});
    void buildToolBar(QToolBar *bar);
    void buildCommands(QToolBar *formatBar);
    QMenuBar *buildMenuBar();
    QAction *canvasAction(const char *name, const QString &text, const QKeySequence &key,
                          const std::function<void()> &run);
    void editSelected(const QString &what, const std::function<void(ReportObject &)> &edit);
    void pickColor(bool fill);
    void setFontFamily(const QString &family);
    void updateFormatBar();
    void pasteInto(QList<ReportObject> objects, const QString &what);
    /** Whether the template may take that many more objects; says so when not. */
    bool roomFor(int objects);
    void showZoom(int percent);
    void fillExpressions();
    TemplateNames names() const;
    void fillProblems();
    void showProblem(QListWidgetItem *item);
    void updateTitle();
    void updateActions();

    QString m_path;
    DesignerContext m_context;
    DesignDocument *m_doc;
    DesignCanvas *m_canvas;
    PropertyPanel *m_panel;
    QTreeWidget *m_expressions;
    QListWidget *m_problems;
    QLabel *m_problemLabel;
    QComboBox *m_zoom;
    QList<QAction *> m_alignActions;
    QAction *m_delete = nullptr;
    QAction *m_bandUp = nullptr;
    QAction *m_bandDown = nullptr;
    QAction *m_paste = nullptr;
    QList<QAction *> m_selectionActions;
    QList<QAction *> m_styleActions;
    QFontComboBox *m_fmtFont = nullptr;
    QDoubleSpinBox *m_fmtSize = nullptr;
    bool m_updatingFormat = false;
    QMenu *m_contextMenu = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace corv::report
