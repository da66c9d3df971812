#pragma once

#include "NotifyTemplates.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace corv::db {
class Connection;
}

/**
 * The page "Уведомления" of the accounting settings: the message for each event and channel,
 * whether it is sent, its fields inserted at the cursor, and a preview on a real order with
 * the size of the SMS. Holds the texts as typed until the dialog stores or discards them.
 */
class TNotifyTemplatesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TNotifyTemplatesPage(QWidget *parent = nullptr);

    /** Reads the templates and the latest order for the preview; a database that refuses
     *  leaves the page disabled, saying why, and Rows() empty. */
    void Load(corv::db::Connection &db);
    /** The templates as typed, every event and channel; empty when Load failed. */
    QList<notify::TemplateRow> Rows() const;
    /** Shows the template of this event and channel. */
    void ShowTemplate(corv::notify::Event event, corv::notify::Channel channel);

    QComboBox *cbNotifyEvent;
    QComboBox *cbNotifyChannel;
    QCheckBox *chbNotifyActive;
    QSpinBox *sbNotifyDays;
    QLineEdit *edNotifySubject;
    QPlainTextEdit *edNotifyBody;
    QToolButton *btnNotifyField;
    QLineEdit *edNotifyOrder;
    QPlainTextEdit *edNotifyPreview;
    QLabel *lbNotifyUnknown;
    QLabel *lbNotifySmsSize;

public slots:
    /** Reads the order typed in edNotifyOrder (the latest when empty) for the preview. */
    void ChoosePreviewOrder();
    void UpdatePreview();

private:
    int currentIndex() const;
    void showCurrent();
    void keepCurrent();

    corv::db::Connection *m_db = nullptr;
    QList<notify::TemplateRow> m_rows;
    int m_shown = -1;
    bool m_loading = false;
    corv::notify::Values m_values;
    QString m_orderNote;
};
