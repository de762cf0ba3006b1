/*
 * Finds markup in HTML text the way a browser's tokenizer splits it: tags, the raw content of
 * script and style, comments, declarations and processing instructions. HtmlMarkupLengthAt
 * measures one piece of markup. HtmlTextTracker walks forward with it and keeps the last span
 * found, so each position asked can be judged text or markup and, inside a tag, placed in an
 * attribute value. The tracker never moves back, so positions must be asked in non-decreasing
 * order.
 */
#include "mail/HtmlMarkup.h"

namespace {

char16_t charAt(QStringView text, qsizetype pos)
{
    // NUL past the end lets every lookahead compare without bounds checks.
    return pos < text.size() ? text[pos].unicode() : u'\0';
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isHtmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Reads a tag whose name begins at from and gives the end behind its ">", or -1 when the text
// ends first; calls onValue(name, valueStart, valueEnd, quote) for each attribute value it
// completes. Quotes open a value only where the tokenizer waits for one, behind "=".
template <typename OnValue> qsizetype walkTag(QStringView text, qsizetype from, OnValue&& onValue)
{
    // BeforeName waits for an attribute name, AfterName follows a name and spaces, BeforeValue
    // follows "=", and Unquoted is inside a value without quotes.
    enum class State { TagName, BeforeName, Name, AfterName, BeforeValue, Unquoted };
    State state = State::TagName;
    qsizetype nameStart = from;
    qsizetype nameEnd = from;
    qsizetype valueStart = from;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // ">" ends the tag in every state; a quoted value never reaches this test because its
        // whole span is skipped at once.
        if (c == u'>') {
            if (state == State::Unquoted)
                onValue(text.sliced(nameStart, nameEnd - nameStart), valueStart, i, u'\0');
            return i + 1;
        }
        const bool space = isHtmlSpace(c);
        switch (state) {
        case State::TagName:
            // The tag name runs up to the first space or "/".
            if (space || c == u'/')
                state = State::BeforeName;
            break;
        case State::BeforeName:
            if (!space && c != u'/') {
                state = State::Name; // a name may begin with "="
                nameStart = i;
                nameEnd = i + 1;
            }
            break;
        case State::Name:
        case State::AfterName:
            // For example, in "<a href = \"x\">", the space after "href" gives AfterName, "="
            // gives BeforeValue, and the next space is skipped before the quote opens the value.
            if (c == u'=') {
                state = State::BeforeValue;
            } else if (c == u'/') {
                state = State::BeforeName;
            } else if (space) {
                state = State::AfterName;
            } else {
                // A character after spaces starts a new name, replacing the one that had no value.
                if (state == State::AfterName)
                    nameStart = i;
                nameEnd = i + 1;
                state = State::Name;
            }
            break;
        case State::BeforeValue:
            if (c == u'"' || c == u'\'') {
                const qsizetype close = text.indexOf(QChar(c), i + 1);
                // A quote that is never closed leaves the tag without an end.
                if (close < 0)
                    return -1;
                onValue(text.sliced(nameStart, nameEnd - nameStart), i + 1, close, c);
                i = close;
                state = State::BeforeName;
            } else if (!space) {
                state = State::Unquoted;
                valueStart = i;
            }
            break;
        case State::Unquoted:
            // An unquoted value ends at a space or, above, at ">"; its start and end exclude no
            // quote.
            if (space) {
                onValue(text.sliced(nameStart, nameEnd - nameStart), valueStart, i, u'\0');
                state = State::BeforeName;
            }
            break;
        }
    }
    return -1;
}

// The end of a tag whose name begins at from: behind its ">", or the text's end.
qsizetype tagEnd(QStringView text, qsizetype from)
{
    const qsizetype end = walkTag(text, from, [](QStringView, qsizetype, qsizetype, char16_t) {});
    // A tag left open runs to the end of the text.
    return end < 0 ? text.size() : end;
}

// The start of the end tag "</name" that closes the raw content beginning at from, or the
// text's end.
qsizetype rawTextEnd(QStringView text, qsizetype from, QLatin1String name)
{
    for (qsizetype at = text.indexOf(QLatin1String("</"), from); at >= 0;
         at = text.indexOf(QLatin1String("</"), at + 2)) {
        const qsizetype behind = at + 2 + name.size();
        // For example, "</SCRIPT>" closes script content, but "</scripts" does not, because the
        // name must be followed by a space, "/", ">" or the text's end.
        if (behind <= text.size() && text.sliced(at + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (behind == text.size() || isHtmlSpace(charAt(text, behind)) || charAt(text, behind) == u'/' ||
             charAt(text, behind) == u'>'))
            return at;
    }
    return text.size();
}

qsizetype commentEnd(QStringView text, qsizetype pos)
{
    // body is the first character after "<!--".
    const qsizetype body = pos + 4;
    if (charAt(text, body) == u'>')
        return body + 1; // "<!-->"
    if (charAt(text, body) == u'-' && charAt(text, body + 1) == u'>')
        return body + 2; // "<!--->"
    // A comment ends at "-->" or "--!>"; without either it runs to the text's end.
    for (qsizetype i = body; i + 2 < text.size(); ++i) {
        if (text[i] != QLatin1Char('-') || text[i + 1] != QLatin1Char('-'))
            continue;
        if (text[i + 2] == QLatin1Char('>'))
            return i + 3;
        if (text[i + 2] == QLatin1Char('!') && charAt(text, i + 3) == u'>')
            return i + 4;
    }
    return text.size();
}

qsizetype toNextBracket(QStringView text, qsizetype from)
{
    const qsizetype at = text.indexOf(QLatin1Char('>'), from);
    return at < 0 ? text.size() : at + 1;
}

} // namespace

qsizetype HtmlMarkupLengthAt(QStringView text, qsizetype pos)
{
    if (charAt(text, pos) != u'<')
        return 0;
    const char16_t next = charAt(text, pos + 1);
    if (isAsciiLetter(next)) {
        const qsizetype end = tagEnd(text, pos + 1);
        // A script or style tag, with its name followed by a space, "/" or ">", swallows its
        // content up to the closing end tag. That end tag is measured by a later call.
        for (const QLatin1String raw : {QLatin1String("script"), QLatin1String("style")}) {
            const qsizetype behind = pos + 1 + raw.size();
            const char16_t after = charAt(text, behind);
            if (behind <= text.size() && text.sliced(pos + 1, raw.size()).compare(raw, Qt::CaseInsensitive) == 0 &&
                (isHtmlSpace(after) || after == u'/' || after == u'>'))
                return rawTextEnd(text, end, raw) - pos;
        }
        return end - pos;
    }
    if (next == u'!' && charAt(text, pos + 2) == u'-' && charAt(text, pos + 3) == u'-')
        return commentEnd(text, pos) - pos;
    if (next == u'!' || next == u'?')
        return toNextBracket(text, pos + 2) - pos;
    if (next == u'/') {
        if (isAsciiLetter(charAt(text, pos + 2)))
            return tagEnd(text, pos + 2) - pos;
        // "</" before a non-letter runs to the next ">"; "</" at the very end of the text counts
        // as text.
        return pos + 2 < text.size() ? toNextBracket(text, pos + 2) - pos : 0;
    }
    // Any other "<", such as "< a" or "<3", is text.
    return 0;
}

QString HtmlTagName(QStringView markup)
{
    // An end tag's name starts after "</".
    const qsizetype start = charAt(markup, 1) == u'/' ? 2 : 1;
    if (!isAsciiLetter(charAt(markup, start)))
        return {};
    qsizetype end = start;
    while (end < markup.size() && !isHtmlSpace(markup[end].unicode()) && markup[end] != QLatin1Char('/') &&
           markup[end] != QLatin1Char('>'))
        ++end;
    // For example, "<DIV class=x>" gives "div".
    return markup.sliced(start, end - start).toString().toLower();
}

std::vector<HtmlAttributeValue> HtmlAttributeValues(QStringView text, qsizetype pos)
{
    std::vector<HtmlAttributeValue> values;
    if (charAt(text, pos) != u'<' || !isAsciiLetter(charAt(text, pos + 1)))
        return values;
    const qsizetype end =
        walkTag(text, pos + 1, [&](QStringView name, qsizetype valueStart, qsizetype valueEnd, char16_t quote) {
            values.push_back({name.toString().toLower(), valueStart, valueEnd, quote});
        });
    if (end < 0)
        values.clear(); // a tag left open is no tag to a browser
    return values;
}

void HtmlTextTracker::readTo(qsizetype pos)
{
    // Reading stops at the first markup that ends beyond pos, or once pos itself has been passed.
    while (m_next <= pos && m_next < m_text.size()) {
        const qsizetype markup = HtmlMarkupLengthAt(m_text, m_next);
        // A position that starts no markup is text, so the scan moves on by one character.
        if (markup == 0) {
            ++m_next;
            continue;
        }
        m_markupStart = m_next;
        m_markupEnd = m_next + markup;
        m_next = m_markupEnd;
    }
}

bool HtmlTextTracker::IsText(qsizetype pos)
{
    readTo(pos);
    // Only the last markup read can contain pos, because reading stops as soon as it passes pos.
    return pos < m_markupStart || pos >= m_markupEnd;
}

const HtmlAttributeValue* HtmlTextTracker::AttributeValueAt(qsizetype pos)
{
    readTo(pos);
    if (pos < m_markupStart || pos >= m_markupEnd)
        return nullptr;
    // Attributes are cached per tag start, so repeated questions about one tag parse it once.
    if (m_attributesOf != m_markupStart) {
        // Read only where asked: most tags hold no "&" or "%" at all.
        m_attributes = HtmlAttributeValues(m_text, m_markupStart);
        m_attributesOf = m_markupStart;
    }
    for (const HtmlAttributeValue& value : m_attributes) {
        // The value span excludes its quotes, and its end is exclusive.
        if (pos >= value.start && pos < value.end)
            return &value;
    }
    return nullptr;
}
