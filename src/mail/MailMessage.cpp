/*
 * Empties all six fields of a mail, BodyWire beside Body included.
 */
#include "mail/MailMessage.h"

void TMailMessage::Clear()
{
    From.clear();
    Recipient.clear();
    Subject.clear();
    HeaderLines.clear();
    Body.clear();
    BodyWire.clear();
}
