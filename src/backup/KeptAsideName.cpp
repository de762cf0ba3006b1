/*
 * Names and moves a folder aside under a dated, numbered name. DatedName builds the first
 * candidate, MoveAside walks name, name_2 and on up to kAttempts, and IsDatedName recognises
 * exactly that shape, so a name read back from a record can be checked before a folder is looked
 * for under it.
 */
#include "backup/KeptAsideName.h"

#include "platform/FileSystems.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// MoveAside tries name and name_2 through name_1000, then gives nothing.
constexpr int kAttempts = 1000;

} // namespace

bool NameTaken(const QString& path)
{
    // exists follows links, so a link to nowhere is caught only by isSymLink.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QString DatedName(const QString& prefix, const QDateTime& now)
{
    return prefix + u'_' + now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

bool IsDatedName(const QString& path, const QString& prefix)
{
    if (!IsFileSystemPath(path) || !IsFileSystemPath(prefix))
        return false;
    const QFileInfo name(path);
    const QFileInfo start(prefix);
    // Escaped prefix name, "_", 8 digits, "_", 6 digits, then optionally "_" and a number: the
    // shape DatedName and MoveAside produce.
    const QRegularExpression dated(QRegularExpression::anchoredPattern(QRegularExpression::escape(start.fileName()) +
                                                                       QStringLiteral("_[0-9]{8}_[0-9]{6}(_[0-9]+)?")));
    return dated.match(name.fileName()).hasMatch() && SameFolder(name.absolutePath(), start.absolutePath());
}

std::optional<QString> MoveAside(const QString& folder, const QString& name,
                                 const std::function<bool(const QString& from, const QString& to)>& rename,
                                 const std::function<bool(const QString& candidate)>& beforeMove)
{
    for (int n = 1; n <= kAttempts; ++n) {
        const QString candidate = n == 1 ? name : name + u'_' + QString::number(n);
        if (NameTaken(candidate))
            continue;
        if (beforeMove && !beforeMove(candidate))
            return std::nullopt;
        if (rename(folder, candidate))
            return candidate;
        // Taken between the look and the move: the next name; anything else is a failure.
        if (!QFileInfo::exists(candidate))
            return std::nullopt;
    }
    return std::nullopt;
}
