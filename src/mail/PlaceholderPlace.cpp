/*
 * Decides how a placeholder's value must be written where it stands in an HTML attribute, and
 * writes it that way. UrlContextReader reads a URL attribute's raw value once, from left to right.
 * Its constructor finds the scheme, and each At call reads on to the offset it is given, switching
 * context on "#", "?" and the "/" that ends a server name. WrittenAt then percent-encodes the
 * value, keeping what keptInUrl allows for that context, and escapes the result for the
 * attribute's quote. At never reads back, so its offsets must ascend.
 */
#include "mail/PlaceholderPlace.h"

#include "mail/HtmlBracketReference.h"

#include <QUrl>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isSchemeCharacter(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool isHtmlSpace(QChar c)
{
    return QStringView(u" \t\n\r\f").contains(c);
}

// The length of a "<" that opens a placeholder at pos ("<", "%3C" or a reference, a "#"
// behind it), or 0.
qsizetype placeholderOpenerAt(QStringView url, qsizetype pos)
{
    // A reference to "<" is tried first, then a bare "<" (length 1), then "%3C" in any case
    // (length 3); each counts only with "#" right behind it, so "%3c#Name" gives 3 and "%3C" alone
    // gives 0.
    qsizetype length = HtmlBracketReferenceAt(url, pos, HtmlBracket::Less);
    if (length == 0 && url[pos] == QLatin1Char('<'))
        length = 1;
    if (length == 0 && url.sliced(pos).startsWith(QLatin1String("%3C"), Qt::CaseInsensitive))
        length = 3;
    return length > 0 && pos + length < url.size() && url[pos + length] == QLatin1Char('#') ? length : 0;
}

// The length of the character reference ("&" letters or "#" and digits, then ";") at pos, else
// 1: the character itself.
qsizetype characterLengthAt(QStringView url, qsizetype pos)
{
    if (url[pos] != QLatin1Char('&'))
        return 1;
    qsizetype at = pos + 1;
    if (at < url.size() && url[at] == QLatin1Char('#'))
        ++at;
    while (at < url.size() && (isAsciiLetter(url[at]) || url[at].isDigit()))
        ++at;
    // For "&amp;", at stops on the ";" at pos+4 and the length is 5; "&;" or "& x" has no letters
    // or no ";" and counts as 1.
    return at > pos + 1 && at < url.size() && url[at] == QLatin1Char(';') ? at + 1 - pos : 1;
}

// The characters besides the unreserved ones that a value keeps in a URL's context; the
// others are percent-encoded as UTF-8.
QByteArray keptInUrl(PlaceholderContext context)
{
    switch (context) {
    case PlaceholderContext::UrlStart:
        return "!#$%&'()*+,/:;=?@[]"; // what a URL may hold at all
    case PlaceholderContext::UrlPath:
        return "!$&'()*+,;=:@/"; // RFC 3986 pchar and "/"
    case PlaceholderContext::UrlQuery:
        return "!$'()*,:@/?"; // without what splits a form's fields or means a blank
    case PlaceholderContext::UrlFragment:
        return "!$&'()*+,;=:@/?";
    case PlaceholderContext::MailtoAddress:
        return "!$'()*+,:@"; // RFC 6068 section 2: not "&", ";", "=" or "/?#[]%"
    case PlaceholderContext::MailtoField:
        return "!$'()*+,;:@"; // RFC 6068 qchar
    case PlaceholderContext::AsIs:
    case PlaceholderContext::Attribute:
        break;
    }
    return {};
}

QString asAttributeValue(QStringView text, char16_t quote)
{
    QString written;
    written.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            written += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            written += QLatin1String("&lt;");
        else if (c == QLatin1Char('"'))
            written += QLatin1String("&quot;");
        else if ((c == QLatin1Char('\'') && quote != u'"') ||
                 (quote == u'\0' && (isHtmlSpace(c) || QStringView(u">=`").contains(c))))
            written += QStringLiteral("&#%1;").arg(c.unicode()); // would end or mar an unquoted value
        else
            written += c;
    }
    return written;
}

} // namespace

bool IsUrlAttribute(QStringView name)
{
    // Names are compared exactly, so callers pass them in lower case.
    static const QStringView names[] = {u"href",       u"src",  u"action",   u"formaction",
                                        u"background", u"cite", u"longdesc", u"poster"};
    for (const QStringView url : names) {
        if (name == url)
            return true;
    }
    return false;
}

UrlContextReader::UrlContextReader(QStringView url) : m_url(url)
{
    // Leading blanks are skipped before the scheme is sought, and m_at stays past them.
    while (m_at < url.size() && isHtmlSpace(url[m_at]))
        ++m_at;
    qsizetype colon = m_at;
    if (m_at < url.size() && isAsciiLetter(url[m_at])) {
        while (colon < url.size() && isSchemeCharacter(url[colon]))
            ++colon;
    }
    // No scheme: the value starts with a non-letter ("/x:y"), its scheme characters run to the end
    // ("page.html"), or they stop at something other than ":" ("a b:c").
    if (colon == m_at || colon == url.size() || url[colon] != QLatin1Char(':')) {
        m_relativeStart = true; // a relative URL: its path begins where it begins
        return;
    }
    m_mailto = url.sliced(m_at, colon - m_at).compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    m_at = colon + 1;
    if (m_mailto) {
        m_context = PlaceholderContext::MailtoAddress;
    } else if (url.sliced(m_at).startsWith(QLatin1String("//"))) {
        m_context = PlaceholderContext::UrlStart; // the server's name
        m_at += 2;
    } else {
        m_context = PlaceholderContext::UrlPath;
    }
}

PlaceholderContext UrlContextReader::At(qsizetype offset)
{
    // Only an offset right at a relative URL's first character gets UrlStart; any later offset
    // turns the context into UrlPath for the rest of the reading.
    if (m_relativeStart) {
        if (offset == m_at)
            return PlaceholderContext::UrlStart;
        m_relativeStart = false;
        m_context = PlaceholderContext::UrlPath;
    }
    while (m_at < offset) {
        // Skipping the opener and its "#" together keeps that "#" from starting a fragment.
        if (const qsizetype opener = placeholderOpenerAt(m_url, m_at); opener > 0) {
            m_at += opener + 1;
            continue;
        }
        const QChar c = m_url[m_at];
        // "#" always starts the fragment, "?" starts the query only before it, and "/" only ends
        // the server name.
        if (c == QLatin1Char('#'))
            m_context = PlaceholderContext::UrlFragment;
        else if (c == QLatin1Char('?') && m_context != PlaceholderContext::UrlFragment)
            m_context = m_mailto ? PlaceholderContext::MailtoField : PlaceholderContext::UrlQuery;
        else if (c == QLatin1Char('/') && m_context == PlaceholderContext::UrlStart)
            m_context = PlaceholderContext::UrlPath;
        // References step as one character, so the "#" in "&#35;" starts no fragment.
        m_at += characterLengthAt(m_url, m_at);
    }
    // A reference or opener that spans offset is read whole, so m_at may end beyond offset.
    return m_context;
}

QString WrittenAt(const QString& value, PlaceholderPlace place)
{
    if (place.context == PlaceholderContext::AsIs)
        return value;
    if (place.context == PlaceholderContext::Attribute)
        return asAttributeValue(value, place.quote);
    // toPercentEncoding encodes as UTF-8 and yields ASCII; in UrlQuery "a&b c" becomes
    // "a%26b%20c", while in UrlPath "a&b" keeps its "&", which the attribute escaping then writes
    // as "&amp;".
    return asAttributeValue(QString::fromLatin1(QUrl::toPercentEncoding(value, keptInUrl(place.context))), place.quote);
}
