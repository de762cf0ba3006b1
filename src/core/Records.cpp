/*
 * Connects the recipient fields to the record members and to the field table, and stores texts in
 * TRecipientMailData cut to their column width. A field's number indexes kRecordMembers and
 * m_texts directly, so both must follow field order.
 */
#include "core/Records.h"

namespace {

// The record's member of each field, in field order.
constexpr QString TEmpfDataRecord::*kRecordMembers[] = {
    &TEmpfDataRecord::Anrede, &TEmpfDataRecord::Name,    &TEmpfDataRecord::ZName,    &TEmpfDataRecord::Strasse,
    &TEmpfDataRecord::PLZ,    &TEmpfDataRecord::Ort,     &TEmpfDataRecord::ZAdresse, &TEmpfDataRecord::Land,
    &TEmpfDataRecord::Email,  &TEmpfDataRecord::Tel,     &TEmpfDataRecord::Fax,      &TEmpfDataRecord::Firma,
    &TEmpfDataRecord::Titel,  &TEmpfDataRecord::Vorname, &TEmpfDataRecord::BFormel};
// Only the count is checked here; a list in the wrong order still compiles and would map fields to
// the wrong members.
static_assert(std::size(kRecordMembers) == kRecipientFieldCount, "a member for each recipient field");

} // namespace

QString& TEmpfDataRecord::text(RecipientField field)
{
    return this->*kRecordMembers[static_cast<size_t>(field)];
}

const QString& TEmpfDataRecord::text(RecipientField field) const
{
    return this->*kRecordMembers[static_cast<size_t>(field)];
}

QStringList TEmpfaengerFelder::recipientFieldCaptions()
{
    QStringList captions;
    for (const RecipientFieldInfo& info : kRecipientFields)
        captions.append(info.caption.toString());
    return captions;
}

int TRecipientMailData::capacity(RecipientField field)
{
    return recipientField(field).width;
}

const QString& TRecipientMailData::text(int fieldNumber) const
{
    static const QString none;
    // A number outside the fields gets a reference to one static empty string, so the returned
    // reference stays valid either way.
    return isField(fieldNumber) ? m_texts[static_cast<size_t>(fieldNumber)] : none;
}

void TRecipientMailData::setText(RecipientField field, const QString& value)
{
    // For example, Land has width 5, so "Deutschland" is stored as "Deuts".
    m_texts[static_cast<size_t>(field)] = cutToCapacity(value, capacity(field));
}

QString cutToCapacity(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype length = maxChars;
    // For example, with maxChars 5 and a high surrogate at index 4, the cut keeps 4 units instead
    // of leaving half a pair.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}
