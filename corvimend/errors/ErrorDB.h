#pragma once

#include "common/GlobalPointer.h"

#include <QDialog>
#include <QString>

struct TErrorExplanation;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmErrorDB;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TfrmErrorDB *frmErrorDB;

/**
 * The database error window: a short Russian explanation of a database error with a
 * recommendation, and the technical text in a lower panel that the details button opens.
 * Created once at start and reused; every explanation opens it collapsed.
 */
class TfrmErrorDB : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmErrorDB(QWidget *parent = nullptr);
    ~TfrmErrorDB() override;

    /** Stores the database error that Message1 explains (the application's error handler). */
    void SetError(const QString &text) { m_errorText = text; }
    const QString &ErrorText() const { return m_errorText; }

    /** Explains the stored error of the data layer (texts compared whole). */
    void Message1();
    /** Explains a server's refusal by its beginning (the directories' refused changes). */
    void Message2(const QString &text);
    /** Shows a given explanation of the stored error (see ExplainOwnError). */
    void ShowExplanation(const TErrorExplanation &explanation);

    QFrame *PanelMain;
    QLabel *imgError;
    QPlainTextEdit *MemoMes;
    QPushButton *btnMore;
    QPushButton *btnOk;
    QFrame *PanelMore;
    QPlainTextEdit *MemoOriginal;

public slots:
    /** Opens or closes the lower panel, by the button's caption. */
    void btnMoreClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Collapse();
    void ShowTexts(const QString &explanation, const QString &recommendation,
                   const QString &original);

    QString m_errorText;

private:
    TGlobalPointer<TfrmErrorDB> m_global{frmErrorDB, this};
};
