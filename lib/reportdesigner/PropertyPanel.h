#pragma once

#include "DesignDocument.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace corv::report {

class DesignCanvas;

/**
 * Properties of what the canvas has selected: an object, a band, or (nothing selected) the
 * page. Each change is one undoable step; typing in one field merges into one step.
 */
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    PropertyPanel(DesignDocument *doc, DesignCanvas *canvas, QStringList dataSources,
                  QWidget *parent = nullptr);

    /** Inserts text at the cursor of the expression edit (the list of fields uses it). */
    void insertIntoText(const QString &text);
    /** Puts the focus on the shown object's text (a picture's "load" button), else its name. */
    void focusText();
    /** Shows the editor's values again from the document and the selection. */
    void refresh();

private:
    QWidget *buildPage();
    QWidget *buildObject();
    QWidget *buildBand();
    QDoubleSpinBox *mmBox(const char *name, double min, double max = 1000);
    /** Edits the shown object, or every selected one for properties of look. */
    void editObjects(const QString &what, const QString &field, bool allSelected,
                     const std::function<void(ReportObject &)> &edit);
    void editBand(const QString &what, const QString &field,
                  const std::function<void(Band &)> &edit);
    void editPage(const QString &what, const QString &field,
                  const std::function<void(PageSetup &)> &edit);
    void pickColor(bool fill);
    void loadPicture();

    DesignDocument *m_doc;
    DesignCanvas *m_canvas;
    bool m_updating = false;
    QStackedWidget *m_stack;

    // page
    QComboBox *m_paper;
    QDoubleSpinBox *m_pageW, *m_pageH, *m_marginL, *m_marginT, *m_marginR, *m_marginB;
    QComboBox *m_orientation;
    QCheckBox *m_endless;
    // object
    QFormLayout *m_objForm;
    QLabel *m_kind;
    QLineEdit *m_name;
    QDoubleSpinBox *m_x, *m_y, *m_w, *m_h;
    QPlainTextEdit *m_text;
    QFontComboBox *m_font;
    QDoubleSpinBox *m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QComboBox *m_hAlign, *m_vAlign;
    QWidget *m_frameRow;
    QCheckBox *m_frame[4];
    QDoubleSpinBox *m_lineWidth;
    QPushButton *m_color;
    QCheckBox *m_hasFill;
    QPushButton *m_fill;
    QCheckBox *m_wrap, *m_stretch;
    QComboBox *m_barcode;
    QPushButton *m_picture;
    QCheckBox *m_keepAspect;
    QComboBox *m_format;
    QLineEdit *m_visibleIf, *m_highlightIf;
    QPushButton *m_highlightColor;
    // band
    QFormLayout *m_bandForm;
    QLineEdit *m_bandName;
    QComboBox *m_bandKind;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_dataSource;
    QCheckBox *m_repeat;
    QLineEdit *m_condition;
};

} // namespace corv::report
