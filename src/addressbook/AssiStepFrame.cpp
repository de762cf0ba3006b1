/*
 * A base frame for one wizard step: a top-aligned column with an optional heading, followed by
 * captions and line edits. Each edit added through addEdit is bound to one string field of
 * TAbsenderDataRecord. LoadRecord and StoreRecord copy values between all bound edits and a record
 * through those bindings.
 */
#include "addressbook/AssiStepFrame.h"

#include "addressbook/ScreenLook.h"
#include "addressbook/TypingLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

TAssiStepFrame::TAssiStepFrame(const QString& objectName, const QString& heading, QWidget* parent)
    : QFrame(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(objectName);
    m_column->setContentsMargins(16, 10, 16, 6);
    m_column->setSpacing(1);
    m_column->setAlignment(Qt::AlignTop);
    if (!heading.isEmpty()) {
        m_column->addWidget(ScreenLook::heading(heading, this));
        m_column->addSpacing(8);
    }
}

void TAssiStepFrame::addText(const QStringList& lines)
{
    m_column->addWidget(ScreenLook::caption(lines.join(u'\n'), this));
}

void TAssiStepFrame::addSpacing(int pixels)
{
    m_column->addSpacing(pixels);
}

QLineEdit* TAssiStepFrame::addEdit(const QString& caption, const QString& editName, QString TAbsenderDataRecord::*field,
                                   int limit, bool required)
{
    m_column->addSpacing(3);
    m_column->addWidget(ScreenLook::caption(caption, this));
    // A limit above 0 caps the typing; 0 or below passes the largest int, and for 0 the maximum
    // length is set again after the edit is built.
    QLineEdit* edit =
        ScreenLook::flatEdit(editName, limit > 0 ? limit : std::numeric_limits<int>::max(), required, this);
    if (limit == 0)
        edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setFixedWidth(260);
    m_column->addWidget(edit);
    m_bindings.append({edit, field});
    return edit;
}

void TAssiStepFrame::LoadRecord(const TAbsenderDataRecord& record)
{
    for (const Binding& binding : m_bindings)
        TTypingLimit::loadText(binding.edit, record.*binding.field);
    // After loading, the first bound edit gets the focus; a frame with no edits leaves the focus
    // where it was.
    if (!m_bindings.isEmpty())
        m_bindings.first().edit->setFocus();
}

void TAssiStepFrame::focusField(QString TAbsenderDataRecord::*field)
{
    // Every edit bound to the field gets the focus in turn, so with several the last one keeps it,
    // and a field with no binding changes nothing.
    for (const Binding& binding : m_bindings) {
        if (binding.field == field)
            binding.edit->setFocus();
    }
}

void TAssiStepFrame::StoreRecord(TAbsenderDataRecord& record) const
{
    for (const Binding& binding : m_bindings)
        record.*binding.field = binding.edit->text();
}
