#pragma once

#include "DesignDocument.h"
#include "ReportDesigner.h"

#include <QDialog>

class QAction;
class QComboBox;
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

public slots:
    void reject() override;

private:
    QAction *action(const char *name, const QString &text, const QIcon &icon,
                    const QKeySequence &key = {});
    void buildToolBar(QToolBar *bar);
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
};

} // namespace corv::report
