/*
 * Gives each non-Ok status a short failure class name for logs, and an empty name when the step
 * succeeded or its message is already explained German text.
 */
#include "mail/SmtpResult.h"

QString SmtpResult::errorClassName() const
{
    if (explained())
        return {};
    switch (status) {
    case SmtpStatus::Ok:
        return {};
    case SmtpStatus::Rejected:
        return QStringLiteral("ESmtpReplyError");
    case SmtpStatus::Failed:
        return QStringLiteral("ESmtpConnectionError");
    case SmtpStatus::BadAddress:
        return QStringLiteral("ESmtpAddressError");
    case SmtpStatus::Cancelled:
        return QStringLiteral("ESmtpCancelled");
    }
    // Reached only for a status value outside the enumerators; it also gets an empty name.
    return {};
}
