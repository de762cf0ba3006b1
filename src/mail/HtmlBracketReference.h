#pragma once

#include <QStringView>

// The character references an HTML text writes "<" and ">" with, where they are text and not
// markup: "&lt;" and "&gt;" in any letter case, and the numeric ones "&#60;", "&#x3C;",
// "&#62;" and "&#x3E;" (any letter case, any number of leading zeros). A browser also reads
// them without their ";": the named ones where no letter, digit or "=" follows (in an
// attribute value it would not), the numeric ones where no further digit does.
enum class HtmlBracket { Less, Greater };

// The length of the reference to bracket that starts at pos in text, its ";" included when it
// has one, or 0 when none starts there.
qsizetype HtmlBracketReferenceAt(QStringView text, qsizetype pos, HtmlBracket bracket);
