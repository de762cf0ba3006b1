/*
 * Serves a send run the same prebuilt quoted-printable text mail, count times, and each buildNext
 * changes only its recipient. Preparing never fails, errorText is always empty, and no recipients
 * are ever reported as left over.
 */
#pragma once

#include "mail/MailSource.h"

// The same small quoted-printable text mail for every reader; only the address changes.
class SmallMails : public IMailSource {
public:
    explicit SmallMails(int count) : m_count(count)
    {
        m_mail.From = QStringLiteral("newsletter@schaefer-werkzeugbau.example");
        m_mail.Subject = QStringLiteral("Newsletter März");
        m_mail.HeaderLines = {"MIME-Version: 1.0", "content-type: text/plain; charset=iso-8859-1",
                              "content-transfer-encoding: quoted-printable"};
        QByteArray body;
        // The two-line block is appended whole until the body reaches 1200 bytes, so the body can
        // end somewhat past that size.
        while (body.size() < 1200)
            body += "Sehr geehrte Damen und Herren, wir freuen uns, Ihnen die neueste Ausgabe unseres N=\r\n"
                    "ewsletters zu schicken. Gr=FC=DFe aus M=FCnster!\r\n";
        m_mail.Body = {body};
    }
    bool prepare() override { return true; }
    bool buildNext() override
    {
        m_mail.Recipient = QStringLiteral("empfaenger%1@kunde.example").arg(++m_built, 6, 10, QLatin1Char('0'));
        return true;
    }
    bool done() const override { return m_built >= m_count; }
    QString errorText() const override { return {}; }
    const TMailMessage& message() const override { return m_mail; }
    QStringList remainingRecipients() const override { return {}; }

private:
    TMailMessage m_mail;
    int m_count;
    int m_built = 0;
};
