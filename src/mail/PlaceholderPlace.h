#pragma once

#include <QString>
#include <QStringView>

// Where a placeholder stands in an HTML page, and so how a value must be written there.
enum class PlaceholderContext : quint8 {
    AsIs,      // the page's text, and any "<#...>" token: the value as it is
    Attribute, // an attribute value: as text the browser decodes back to the value
    // In a URL attribute, percent-encoded where the URL requires it (RFC 3986, mailto:
    // RFC 6068), then written as an attribute value:
    UrlStart,      // where the URL or its server begins: the value is taken for that URL
    UrlPath,       // a path, of a relative URL too
    UrlQuery,      // behind "?": as a form's value, with "&", "=", "+" and ";" encoded
    UrlFragment,   // behind "#"
    MailtoAddress, // a mailto: URL's address
    MailtoField,   // behind its "?": a header field's name or value
};

struct PlaceholderPlace {
    PlaceholderContext context = PlaceholderContext::AsIs;
    char16_t quote = u'"'; // of the attribute value: '"', '\'' or 0 when unquoted
};

// Whether an attribute (lower-case name) holds a URL.
bool IsUrlAttribute(QStringView name);

// Tells the context of placeholders in the raw text of a URL attribute's value, reading it once
// from its start. The "#" behind a "<" of a placeholder (written "<", "%3C" or as a reference)
// starts no fragment, and a reference such as "&amp;" is one character.
class UrlContextReader {
public:
    // url: outlives the reader.
    explicit UrlContextReader(QStringView url);

    // The context of a placeholder that starts at offset; offsets in ascending order.
    PlaceholderContext At(qsizetype offset);

private:
    QStringView m_url;
    qsizetype m_at = 0; // the first character not yet read
    PlaceholderContext m_context = PlaceholderContext::UrlStart;
    bool m_mailto = false;
    bool m_relativeStart = false; // a relative URL, nothing of it read yet
};

// The value as it must be written at place.
QString WrittenAt(const QString& value, PlaceholderPlace place);
