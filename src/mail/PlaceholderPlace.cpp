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
    static const QStringView names[] = {u"href",       u"src",  u"action",   u"formaction",
                                        u"background", u"cite", u"longdesc", u"poster"};
    for (const QStringView url : names) {
        if (name == url)
            return true;
    }
    return false;
}

PlaceholderContext UrlContextAt(QStringView url, qsizetype offset)
{
    qsizetype at = 0;
    while (at < offset && isHtmlSpace(url[at]))
        ++at;
    qsizetype colon = at;
    if (at < offset && isAsciiLetter(url[at])) {
        while (colon < offset && isSchemeCharacter(url[colon]))
            ++colon;
    }
    const bool hasScheme = colon > at && colon < offset && url[colon] == QLatin1Char(':');
    const bool mailto =
        hasScheme && url.sliced(at, colon - at).compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    PlaceholderContext context = PlaceholderContext::UrlPath;
    if (mailto) {
        context = PlaceholderContext::MailtoAddress;
        at = colon + 1;
    } else if (hasScheme && url.sliced(colon + 1).startsWith(QLatin1String("//"))) {
        context = PlaceholderContext::UrlStart; // the server's name
        at = colon + 3;
    } else if (hasScheme) {
        at = colon + 1;
    } else if (at == offset) {
        return PlaceholderContext::UrlStart;
    }
    while (at < offset) {
        if (const qsizetype opener = placeholderOpenerAt(url, at); opener > 0) {
            at += opener + 1;
            continue;
        }
        const QChar c = url[at];
        if (c == QLatin1Char('#'))
            context = PlaceholderContext::UrlFragment;
        else if (c == QLatin1Char('?') && context != PlaceholderContext::UrlFragment)
            context = mailto ? PlaceholderContext::MailtoField : PlaceholderContext::UrlQuery;
        else if (c == QLatin1Char('/') && context == PlaceholderContext::UrlStart)
            context = PlaceholderContext::UrlPath;
        at += characterLengthAt(url, at);
    }
    return context;
}

QString WrittenAt(const QString& value, PlaceholderPlace place)
{
    if (place.context == PlaceholderContext::AsIs)
        return value;
    if (place.context == PlaceholderContext::Attribute)
        return asAttributeValue(value, place.quote);
    return asAttributeValue(QString::fromLatin1(QUrl::toPercentEncoding(value, keptInUrl(place.context))), place.quote);
}
