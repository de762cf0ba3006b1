/*
 * Builds and reads zip archives with libzip for TZipEngine. add() hands each file to libzip
 * through a ZipFileSource callback, which reads in chunks, reports progress and honours the cancel
 * flag, and zip_close then writes the archive. Extraction opens the archive with consistency
 * checks, maps names to member indexes and streams each member into a QSaveFile while checking its
 * size against the header. Failures reach the message callback as a libzip code or one of the
 * engine's own codes.
 */
#include "platform/ZipEngine.h"

#include "platform/PrivateFiles.h"
#include "platform/SystemWrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <memory>
#include <zip.h>

namespace {

// The most bytes per call, both when libzip pulls from a source file and when a member is inflated
// into the buffer.
constexpr qint64 kChunk = 64 * 1024;
// A regular file that only its owner may read and write, as Unix external attributes.
constexpr zip_uint32_t kPrivateFileAttributes = 0100600u << 16;

// The code for a failed libzip call: kDiskFullCode when the system's error says so.
int codeOf(zip_error_t* error)
{
    // Only a system error of ENOSPC, EDQUOT or EFBIG becomes kDiskFullCode; any other keeps
    // libzip's own code.
    if (zip_error_system_type(error) == ZIP_ET_SYS && IsDiskFull(zip_error_code_system(error)))
        return TZipEngine::kDiskFullCode;
    return zip_error_code_zip(error);
}

// Owns a zip_error_t so that zip_error_fini releases it on every return path.
struct ZipError {
    ZipError() { zip_error_init(&error); }
    explicit ZipError(int code) { zip_error_init_with_code(&error, code); }
    ~ZipError() { zip_error_fini(&error); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    QString text() { return QString::fromUtf8(zip_error_strerror(&error)); }
    zip_error_t error;
};

// zip_discard closes without writing, so dropping a ReadArchive on any path leaves the file
// untouched.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ReadArchive = std::unique_ptr<zip_t, ArchiveCloser>;

} // namespace

// A libzip source over one file that reports what is read and stops on the cancel flag.
struct ZipFileSource {
    // Supplies the progress callback, the byte counter's sink and the cancel flag.
    TZipEngine& engine;
    QString path;
    QFile file;
    // libzip fetches this through ZIP_SOURCE_ERROR after a command returned -1.
    zip_error_t error;
    // Made on ZIP_SOURCE_OPEN and reset on ZIP_SOURCE_CLOSE, so each open counts afresh.
    std::unique_ptr<ZipByteCounter> counter;

    ZipFileSource(TZipEngine& owner, const QString& filePath) : engine(owner), path(filePath), file(filePath)
    {
        zip_error_init(&error);
    }
    ~ZipFileSource() { zip_error_fini(&error); }

    // Stores the error for ZIP_SOURCE_ERROR and returns -1, which tells libzip that the command
    // failed.
    zip_int64_t fail(int code, int systemError = 0)
    {
        zip_error_set(&error, code, systemError);
        return -1;
    }

    zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            if (!file.open(QIODevice::ReadOnly))
                return fail(ZIP_ER_OPEN, ENOENT);
            engine.progress(ZipProgressKind::NewFile, path, file.size());
            counter = std::make_unique<ZipByteCounter>(engine.m_progress, path);
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // Checked before each chunk, so a cancel makes the read fail, zip_close fails, and
            // add() reports kCancelledCode.
            if (engine.m_cancel)
                return fail(ZIP_ER_CANCELLED);
            // Reads at most kChunk bytes, e.g. 64 KiB when libzip asks for 1 MiB; a short read is
            // allowed and libzip asks again.
            const qint64 read = file.read(static_cast<char*>(data), qint64(qMin<zip_uint64_t>(length, kChunk)));
            if (read < 0)
                return fail(ZIP_ER_READ, EIO);
            counter->add(read);
            return read;
        }
        case ZIP_SOURCE_CLOSE:
            counter.reset();
            file.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            // Yields null, with error set, when length is too small for a zip_stat_t.
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error);
            if (!stat)
                return -1;
            const QFileInfo info(path);
            if (!info.exists())
                return fail(ZIP_ER_NOENT);
            zip_stat_init(stat);
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            stat->size = zip_uint64_t(info.size());
            stat->mtime = time_t(info.lastModified().toSecsSinceEpoch());
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, length);
        case ZIP_SOURCE_FREE:
            // The object was made with new in add(); libzip sends FREE once it drops the source,
            // so it deletes itself here.
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Advertises only the readable commands; any other command ends in ZIP_ER_OPNOTSUPP.
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    // The C callback libzip calls; self is the ZipFileSource handed to zip_source_function_create.
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
    {
        return static_cast<ZipFileSource*>(self)->command(data, length, cmd);
    }
};

void TZipEngine::report(int code, const QString& message) const
{
    // Both callbacks may be empty; then messages or progress are dropped.
    if (m_message)
        m_message(code, message);
}

void TZipEngine::progress(ZipProgressKind kind, const QString& name, qint64 size) const
{
    if (m_progress)
        m_progress(kind, name, size);
}

bool TZipEngine::add(const QString& archivePath, const QStringList& files)
{
    // Cleared at the start, so a cancel of an earlier run does not stop this one.
    m_cancel = false;
    // libzip gives its temporary file, and so the archive, the rights of the file it replaces.
    QFile placeholder(archivePath);
    // Only when no archive exists yet: an empty file with PrivateFiles::kFilePermissions is made
    // for libzip to replace; an existing archive is left as it is.
    const bool placed = !placeholder.exists() &&
                        placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFiles::kFilePermissions);
    placeholder.close();
    // Removes the placeholder on every failure; dismissed only once the archive is written.
    auto removePlaceholder = qScopeGuard([&placeholder, placed] {
        if (placed)
            placeholder.remove();
    });
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the file holds one, so the result has
    // just the listed files.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        report(code, archivePath + QStringLiteral(": ") + ZipError(code).text());
        return false;
    }
    qint64 total = 0;
    for (const QString& path : files) {
        // Once zip_source_function_create has wrapped it, the object is freed through
        // ZIP_SOURCE_FREE; it is deleted directly only when that call fails.
        auto* source = new ZipFileSource(*this, path);
        ZipError error;
        zip_source_t* zipSource = zip_source_function_create(&ZipFileSource::callback, source, &error.error);
        if (!zipSource) {
            delete source;
            report(zip_error_code_zip(&error.error), path + QStringLiteral(": ") + error.text());
            zip_discard(archive);
            return false;
        }
        // Only the file name is stored, without its folder; a second file of the same name fails
        // zip_file_add.
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), zipSource, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, kPrivateFileAttributes) <
                0) {
            // Before zip_file_add succeeded the source is still the caller's to free; after that,
            // discarding the archive frees it.
            if (index < 0)
                zip_source_free(zipSource);
            report(zip_error_code_zip(zip_get_error(archive)),
                   path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
            return false;
        }
        total += QFileInfo(path).size();
    }
    // The counts are announced only here because the data is read and compressed inside zip_close,
    // where the sources report NewFile and their bytes.
    progress(ZipProgressKind::FileCount, {}, files.size());
    progress(ZipProgressKind::TotalSize, {}, total);
    // libzip writes into a temporary file beside the archive and renames it only when complete.
    if (zip_close(archive) < 0) {
        if (m_cancel)
            report(kCancelledCode, QStringLiteral("User cancelled operation"));
        else
            report(codeOf(zip_get_error(archive)),
                   archivePath + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        return false;
    }
    // An archive replaced may have had wider rights.
    if (!placeholder.setPermissions(PrivateFiles::kFilePermissions)) {
        report(ZIP_ER_WRITE, archivePath + QStringLiteral(": ") + placeholder.errorString());
        placeholder.remove();
        return false;
    }
    removePlaceholder.dismiss();
    progress(ZipProgressKind::EndOfBatch, {}, 0);
    return true;
}

bool TZipEngine::extractOne(void* handle, qint64 index, const QString& target, const QString& name)
{
    auto* archive = static_cast<zip_t*>(handle);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        report(zip_error_code_zip(zip_get_error(archive)),
               name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    // libzip reads on to the end of the compressed data, whatever the headers declare.
    const qint64 declared = qint64(stat.size);
    progress(ZipProgressKind::NewFile, name, declared);

    zip_file_t* member = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!member) {
        report(zip_error_code_zip(zip_get_error(archive)),
               name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    auto closeMember = qScopeGuard([member] { zip_fclose(member); });
    QSaveFile out(target);
    // Every target gets PrivateFiles::kFilePermissions, whatever the member's stored attributes.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(PrivateFiles::kFilePermissions)) {
        report(ZIP_ER_OPEN, target + QStringLiteral(": ") + out.errorString());
        return false;
    }
    ZipByteCounter counter(m_progress, name);
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        if (m_cancel) {
            report(kCancelledCode, QStringLiteral("User cancelled operation"));
            return false;
        }
        // One byte past the declared size shows a member that runs on; libzip checks the CRC
        // when the member's end is read.
        const qint64 wanted = qMin(qint64(buffer.size()), declared - written + 1);
        const zip_int64_t read = zip_fread(member, buffer.data(), zip_uint64_t(wanted));
        if (read < 0) {
            report(zip_error_code_zip(zip_file_get_error(member)),
                   name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(member)));
            return false;
        }
        if (read == 0)
            break;
        if (written + read > declared) {
            report(kDamagedCode,
                   name + QStringLiteral(": inflates beyond its declared size of %1 bytes").arg(declared));
            return false;
        }
        // Written past QSaveFile's buffer, so the system's error number tells a full disk.
        if (const int error = WriteAll(out.handle(), buffer.constData(), read)) {
            report(IsDiskFull(error) ? kDiskFullCode : ZIP_ER_WRITE,
                   target + QStringLiteral(": ") + qt_error_string(error));
            return false;
        }
        written += read;
        counter.add(read);
    }
    counter.flush();
    // A member shorter than its header declares reaches its end early, e.g. 80 of 100 bytes, and
    // is damage.
    if (written != declared) {
        report(kDamagedCode, name + QStringLiteral(": holds %1 bytes, declares %2 bytes").arg(written).arg(declared));
        return false;
    }
    // Until this commit the target is untouched; every return above drops the QSaveFile and its
    // data.
    if (!out.commit()) {
        report(ZIP_ER_WRITE, target + QStringLiteral(": ") + out.errorString());
        return false;
    }
    return true;
}

namespace {

ReadArchive openForReading(const QString& archivePath, const std::function<void(int, const QString&)>& report)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's directory against its entries on open, so an
    // inconsistent archive fails here.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // With ZIP_CHECKCONS libzip refuses a name that is there twice.
    if (!archive && code == ZIP_ER_EXISTS)
        report(TZipEngine::kDuplicateNameCode, archivePath);
    else if (!archive)
        report(code, archivePath + QStringLiteral(": ") + ZipError(code).text());
    return ReadArchive(archive);
}

// The member indexes of the names, in their order; nothing after reporting a missing one. The
// exact name wins over one that differs only in letter case.
std::optional<QList<zip_int64_t>> locate(zip_t* archive, const QStringList& names,
                                         const std::function<void(int, const QString&)>& report)
{
    QList<zip_int64_t> indexes;
    for (const QString& name : names) {
        const QByteArray utf8 = name.toUtf8();
        zip_int64_t index = zip_name_locate(archive, utf8.constData(), 0);
        if (index < 0)
            index = zip_name_locate(archive, utf8.constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            report(TZipEngine::kMemberMissingCode, name);
            return std::nullopt;
        }
        indexes.append(index);
    }
    return indexes;
}

qint64 memberSize(zip_t* archive, zip_int64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An unreadable stat counts as 0 bytes toward a total; extractOne reports the same member's
    // stat failure itself.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return qint64(stat.size);
}

} // namespace

bool TZipEngine::isDamage(int code)
{
    // The libzip codes that say the archive's bytes are bad (not a zip, CRC mismatch, inflate
    // error, inconsistency) as against a failure to open, read or write.
    return code == ZIP_ER_NOZIP || code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_INCONS;
}

bool TZipEngine::extract(const QString& archivePath, const QString& folder, const QStringList& names)
{
    m_cancel = false;
    const auto reporter = [this](int code, const QString& message) { report(code, message); };
    ReadArchive archive = openForReading(archivePath, reporter);
    if (!archive)
        return false;
    const std::optional<QList<zip_int64_t>> indexes = locate(archive.get(), names, reporter);
    if (!indexes)
        return false;
    qint64 total = 0;
    // All names are located before anything is written, so a missing member fails the batch with
    // nothing extracted.
    for (const zip_int64_t index : *indexes)
        total += memberSize(archive.get(), index);
    progress(ZipProgressKind::FileCount, {}, names.size());
    progress(ZipProgressKind::TotalSize, {}, total);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each target is folder plus the name as given; the first failure ends the batch, and
        // members extracted before it stay.
        if (!extractOne(archive.get(), indexes->at(i), folder + u'/' + names[i], names[i]))
            return false;
    }
    progress(ZipProgressKind::EndOfBatch, {}, 0);
    return true;
}

// Sums the sizes the headers declare without reading member data; open and locate failures are
// reported as in extract().
std::optional<qint64> TZipEngine::extractedSize(const QString& archivePath, const QStringList& names)
{
    const auto reporter = [this](int code, const QString& message) { report(code, message); };
    ReadArchive archive = openForReading(archivePath, reporter);
    if (!archive)
        return std::nullopt;
    const std::optional<QList<zip_int64_t>> indexes = locate(archive.get(), names, reporter);
    if (!indexes)
        return std::nullopt;
    qint64 total = 0;
    for (const zip_int64_t index : *indexes)
        total += memberSize(archive.get(), index);
    return total;
}

std::optional<QByteArray> TZipEngine::memberHead(const QString& archivePath, const QString& name, qint64 bytes)
{
    const auto reporter = [this](int code, const QString& message) { report(code, message); };
    ReadArchive archive = openForReading(archivePath, reporter);
    if (!archive)
        return std::nullopt;
    const std::optional<QList<zip_int64_t>> indexes = locate(archive.get(), {name}, reporter);
    if (!indexes)
        return std::nullopt;
    zip_file_t* member = zip_fopen_index(archive.get(), zip_uint64_t(indexes->first()), 0);
    if (!member) {
        report(zip_error_code_zip(zip_get_error(archive.get())),
               name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive.get())));
        return std::nullopt;
    }
    auto closeMember = qScopeGuard([member] { zip_fclose(member); });
    // bytes is the most wanted; a shorter member gives a shorter array, e.g. 40 bytes when 100
    // were asked for.
    QByteArray head(bytes, Qt::Uninitialized);
    qint64 filled = 0;
    // zip_fread may return fewer bytes than asked, so the loop runs until the buffer is full or
    // the member ends.
    while (filled < bytes) {
        const zip_int64_t read = zip_fread(member, head.data() + filled, zip_uint64_t(bytes - filled));
        if (read < 0) {
            report(zip_error_code_zip(zip_file_get_error(member)),
                   name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(member)));
            return std::nullopt;
        }
        if (read == 0)
            break;
        filled += read;
    }
    head.truncate(filled);
    return head;
}
