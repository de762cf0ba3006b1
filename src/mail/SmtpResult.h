#pragma once

#include "mail/SendResult.h"
#include "mail/SmtpReply.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class SmtpStatus {
    Ok,
    // The server refused the command with a reply that command can get (JudgeReply), or a
    // mail is larger than the server takes (nothing of it was written); the connection stays
    // usable.
    Rejected,
    // No connection, a time-out, a broken connection, a garbled reply, a reply that its command
    // cannot get or bytes that came unasked (ReplyOutOfTurn), a 421 (the server closes the
    // channel), a failed TLS upgrade, no STARTTLS where it is required, or a pipelined DATA
    // accepted for an accepted recipient after a refused RSET or MAIL FROM (message: that
    // refusal); now disconnected.
    Failed,
    BadAddress, // an envelope address failed its check; nothing was sent
    Cancelled,  // the wait hook ended a wait; now disconnected
};

// A mail whose end of data got a reply in turn, before a 354 confirmed that the replies were
// still each command's own: its recipient, whether that reply accepted it, and the reply.
struct SmtpAnsweredMail {
    QString recipient;
    bool accepted = false;
    QByteArray answer; // the reply line taken as the answer to its end of data
};

// What one session step came to. message is the server's last reply line for Rejected; else,
// for a fault, its German text (SmtpFaultText), otherwise the reason in English. Empty for Ok,
// except a disconnect's note (QuitNot221).
struct SmtpResult {
    SmtpStatus status = SmtpStatus::Ok;
    QString message;
    SmtpReply reply; // the last reply read in the step, when there was one
    SmtpFault fault = SmtpFault::None;
    // The mail's end of data was written, but no reply in turn came to it (the connection
    // closed, the time ran out, the replies were out of turn, the user cancelled): the server
    // may have taken the mail, so it is neither sent nor to be sent again.
    bool mailUncertain = false;
    // The replies were out of turn: the reply taken as this earlier mail's answer may have been
    // another command's, an acceptance as well as a refusal. Whatever that mail was told, it is
    // taken back: the server may or may not hold it.
    std::optional<SmtpAnsweredMail> takenBack{};

    bool ok() const { return status == SmtpStatus::Ok; }
    // message is a German text of ours that tells the user what happened.
    bool explained() const { return fault != SmtpFault::None && fault != SmtpFault::ServerClosing; }
    // A short name of the kind of failure, for logs that append it to the message; empty when
    // the message is explained, as German text needs none.
    QString errorClassName() const;
};
