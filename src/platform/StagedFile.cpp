/*
 * Writes a file beside its target under a hidden random name and moves it over the target with
 * rename(2). create() finds a free name by NewOnly opens and sets the rights; the caller writes by
 * path(); commit() flushes and renames; the destructor deletes an uncommitted temporary.
 * leftovers() matches the same name pattern.
 */
#include "platform/StagedFile.h"

#include "platform/FileErrorText.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;
constexpr int kHexDigits = 8;

QString temporaryName(const QString& targetName, const QString& tag)
{
    // E.g. target "data.db" with tag "0000a3f1" gives ".data.db.0000a3f1.tmp", hidden in the
    // target's folder.
    return u'.' + targetName + u'.' + tag + QStringLiteral(".tmp");
}

QString systemError()
{
    return FileErrorText(errno);
}

} // namespace

StagedFile::StagedFile(QString target) : m_target(std::move(target)) {}

StagedFile::~StagedFile()
{
    if (!m_committed && !m_path.isEmpty())
        QFile::remove(m_path);
}

bool StagedFile::create()
{
    const QFileInfo target(m_target);
    const bool replaces = target.exists();
    const bool ownerOnly = !replaces && PrivateFiles::insideWorkFolder(m_target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate =
            target.absolutePath() + u'/' +
            temporaryName(target.fileName(),
                          QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(kHexDigits, u'0'));
        QFile file(candidate);
        // Without rights given, a new file gets the usual ones of the user's file creation mask.
        const bool made = ownerOnly
                              ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFiles::kFilePermissions)
                              : file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (made) {
            m_path = candidate;
            if (replaces && !file.setPermissions(target.permissions())) {
                m_error = file.errorString();
                return false;
            }
            return true;
        }
        // A NewOnly open that failed on an existing name was a clash and another name is tried;
        // when the name is still free, the open failed for another reason and create() gives up.
        if (!QFileInfo::exists(candidate)) {
            m_error = file.errorString();
            return false;
        }
    }
    m_error = QStringLiteral("No free temporary name beside ") + m_target;
    return false;
}

QStringList StagedFile::leftovers(const QString& target)
{
    const QFileInfo info(target);
    // The name is built around a "|" placeholder and split there, so the pattern is the escaped
    // prefix, eight lowercase hex digits and the escaped suffix.
    const QString around = temporaryName(info.fileName(), QStringLiteral("|"));
    const qsizetype tag = around.lastIndexOf(u'|');
    const QRegularExpression name(QRegularExpression::anchoredPattern(QRegularExpression::escape(around.left(tag)) +
                                                                      QStringLiteral("[0-9a-f]{%1}").arg(kHexDigits) +
                                                                      QRegularExpression::escape(around.mid(tag + 1))));
    QStringList found;
    const QDir folder(info.absolutePath());
    // Hidden is needed because the temporary names begin with a dot.
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.match(entry).hasMatch())
            found.append(folder.filePath(entry));
    }
    return found;
}

bool StagedFile::commit()
{
    QFile file(m_path);
    // ReadWrite rather than WriteOnly, so opening does not truncate what the caller wrote.
    if (!file.open(QIODevice::ReadWrite)) {
        m_error = file.errorString();
        return false;
    }
    // Some file systems report a full disk only when the data is flushed.
    if (::fsync(file.handle()) != 0) {
        m_error = systemError();
        return false;
    }
    file.close();
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = systemError();
        return false;
    }
    // From here the destructor leaves m_path alone, since its file now is the target.
    m_committed = true;
    return true;
}
