#pragma once

#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct ReportRequest;

/**
 * What every report dialog has: caption "Получить отчет", the report's name in `stRepName`,
 * "Ok" that runs the report, "Отмена" and the help button. A dialog puts its own controls
 * into Body and says in RunRequested what to run; an error ends the run with the
 * application's error message and leaves the dialog open.
 */
class TfrmRpBase : public QDialog
{
    Q_OBJECT
public:
    TfrmRpBase(const char *objectName, const QString &repName, const QString &helpTopic,
               QWidget *parent = nullptr);

    const QString &RepName() const { return m_repName; }
    const QString &HelpTopic() const { return m_helpTopic; }

    QLabel *stRepName;
    QPushButton *btnHelp;
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    /** Runs the report; the order reports that close afterwards close here. */
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    /** Resets the controls for a new run (the modes the user chose stay). */
    virtual void FormShow() = 0;
    /**
     * The report to run, or false when the controls cannot make one (the dialog has told
     * the user why).
     */
    virtual bool MakeRequest(ReportRequest &request) = 0;
    /** Whether the dialog closes with OK after a report; the stock reports stay open. */
    virtual bool CloseAfterReport() const { return false; }

    /** A date picker of these dialogs: calendar, the lists' date format. */
    static QDateEdit *datePicker(const char *name, QWidget *parent);

    QVBoxLayout *Body;

private:
    QString m_repName;
    QString m_helpTopic;
};
