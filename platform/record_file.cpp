#include "platform/record_file.h"

#include "platform/game_error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString reason(int err)
{
    switch (err) {
    case ENOENT: return QStringLiteral("ファイルがありません");
    case EACCES:
    case EPERM: return QStringLiteral("書き込みが許されていません");
    case EISDIR: return QStringLiteral("同じ名前のフォルダーがあります");
    case ENOSPC: return QStringLiteral("ディスクがいっぱいです");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

} // namespace

RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RecordFile::fail(const QString& doing, int err) const
{
    throw GameError(QStringLiteral("スコアファイル「%1」を%2できません（%3）。")
                        .arg(QFileInfo(path_).fileName(), doing, reason(err)),
                    path_);
}

void RecordFile::open(const QString& path, int recordLength)
{
    told(RecordAccess::Open);
    path_ = path;
    length_ = recordLength;
    const QByteArray native = QFile::encodeName(path);
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fail(QStringLiteral("開くことが"), errno);
}

QByteArray RecordFile::read(int n) const
{
    told(RecordAccess::Read, n);
    QByteArray out(length_, '\0');
    if (fd_ < 0 || n < 1)
        return out;
    const off_t at = off_t(n - 1) * length_;
    ssize_t got = 0;
    while (got < length_) {
        const ssize_t r = ::pread(fd_, out.data() + got, size_t(length_ - got), at + got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("読むことが"), errno);
        }
        if (r == 0)
            break;   // the end of the file: the rest stays 0
        got += r;
    }
    return out;
}

void RecordFile::write(int n, const QByteArray& bytes)
{
    told(RecordAccess::Write, n);
    if (fd_ < 0 || n < 1)
        fail(QStringLiteral("書くことが"), EBADF);
    QByteArray rec = bytes.left(length_);
    rec.append(QByteArray(length_ - rec.size(), '\0'));
    const off_t at = off_t(n - 1) * length_;
    ssize_t put = 0;
    while (put < length_) {
        const ssize_t w = ::pwrite(fd_, rec.constData() + put, size_t(length_ - put), at + put);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("書くことが"), errno);
        }
        put += w;
    }
}

void RecordFile::reattachIfGone()
{
    if (fd_ < 0)
        return;
    struct stat open = {}, named = {};
    const QByteArray native = QFile::encodeName(path_);
    if (::fstat(fd_, &open) == 0 && ::stat(native.constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
        return;
    ::close(fd_);
    fd_ = -1;
    this->open(path_, length_);
}

void RecordFile::abandon()
{
    if (fd_ >= 0) {
        told(RecordAccess::Close);
        ::close(fd_);
    }
    fd_ = -1;
}

void RecordFile::close()
{
    if (fd_ < 0)
        return;
    told(RecordAccess::Close);
    const int fd = fd_;
    fd_ = -1;
    // A full disk may only show when the data reaches it.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int syncErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        fail(QStringLiteral("保存"), syncErr);
    if (!closed)
        fail(QStringLiteral("保存"), errno);
}

} // namespace platform
