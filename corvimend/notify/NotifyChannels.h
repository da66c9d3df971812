#pragma once

#include "notify/ChannelSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TfrmMain;

/**
 * "Каналы уведомлений": the e-mail and SMS channels of this workstation, each with a
 * "Проверить" button that sends a test message. The password and the token are password
 * fields, written to database.conf only.
 */
class TfrmNotifyChannels : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNotifyChannels(QWidget *parent = nullptr);

    /** Shows the settings of `iniPath`, the secrets of `secretsPath` (database.conf when
     *  empty). */
    void Prepare(const QString &iniPath, const QString &secretsPath = QString());
    corv::notify::ChannelSettings Settings() const;
    void SetSettings(const corv::notify::ChannelSettings &settings);

    QCheckBox *chbEmailOn;
    QLineEdit *edSmtpHost;
    QSpinBox *edSmtpPort;
    QComboBox *cbSmtpSecurity;
    QLineEdit *edSmtpUser;
    QLineEdit *edSmtpPassword;
    QLineEdit *edSmtpFrom;
    QLineEdit *edSmtpFromName;
    QLineEdit *edTestEmail;
    QPushButton *btnTestEmail;
    QCheckBox *chbSmsOn;
    QLineEdit *edSmsUrl;
    QComboBox *cbSmsMethod;
    QLineEdit *edSmsBody;
    QPlainTextEdit *edSmsHeaders;
    QLineEdit *edSmsSuccess;
    QLineEdit *edSmsToken;
    QLineEdit *edTestPhone;
    QPushButton *btnTestSms;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QToolButton *BitBtn1;

public slots:
    /** Writes the settings and restarts this workstation's sender. */
    void btnOkClick();
    void btnTestEmailClick();
    void btnTestSmsClick();

signals:
    /** A test message was tried: empty when it went, the reason otherwise. */
    void testFinished(const QString &error);

private:
    void runTest(bool email);

    QString m_iniPath;
    QString m_secretsPath;
};

/** Adds "Каналы уведомлений..." to the main window's settings menu (the administrator's). */
void WireNotifyChannels(TfrmMain &main);
