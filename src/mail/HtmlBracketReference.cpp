/*
 * Recognises a character reference to "<" or ">" at a position, reading ASCII letters in any case.
 * It matches the named forms "lt" and "gt" and the decimal or hexadecimal numeric forms, then
 * endedAt decides whether the reference is complete, with its ";" or without.
 */
#include "mail/HtmlBracketReference.h"

namespace {

char16_t lowerAsciiAt(QStringView text, qsizetype pos)
{
    // Reading past the end gives NUL, which no continuation test accepts, so a reference at the
    // text's end counts as ended.
    if (pos >= text.size())
        return u'\0';
    const char16_t c = text[pos].unicode();
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f');
}

// The reference ends at end: with its ";", or without one where the character there cannot
// continue it. Its length from pos, or 0.
qsizetype endedAt(QStringView text, qsizetype pos, qsizetype end, bool (*continues)(char16_t))
{
    const char16_t next = lowerAsciiAt(text, end);
    if (next == u';')
        return end + 1 - pos;
    // For example, "&lt" followed by "a" gives 0, while "&lt" followed by a space gives 3.
    return continues(next) ? 0 : end - pos;
}

} // namespace

qsizetype HtmlBracketReferenceAt(QStringView text, qsizetype pos, HtmlBracket bracket)
{
    if (lowerAsciiAt(text, pos) != u'&')
        return 0;
    const bool less = bracket == HtmlBracket::Less;
    qsizetype at = pos + 1;
    if (lowerAsciiAt(text, at) == (less ? u'l' : u'g') && lowerAsciiAt(text, at + 1) == u't')
        return endedAt(text, pos, at + 2,
                       [](char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'z') || c == u'='; });
    if (lowerAsciiAt(text, at++) != u'#')
        return 0;
    const bool hex = lowerAsciiAt(text, at) == u'x';
    if (hex)
        ++at;
    // Leading zeros are skipped; for example, "&#x003C;" leaves at on "3c" and gives the length 8.
    while (lowerAsciiAt(text, at) == u'0')
        ++at;
    const char16_t* digits = hex ? (less ? u"3c" : u"3e") : (less ? u"60" : u"62");
    if (lowerAsciiAt(text, at) != digits[0] || lowerAsciiAt(text, at + 1) != digits[1])
        return 0;
    // Because the next character is lowered first, "&#x3cA" has a hex digit following and gives 0.
    return endedAt(text, pos, at + 2, hex ? isHexDigit : isDigit);
}
