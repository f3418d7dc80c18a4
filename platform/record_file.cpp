// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/record_file.h"

#include "platform/error_text.h"
#include "platform/game_error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {


RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RecordFile::fail(const QString& doing, int err) const
{
    throw GameError(QStringLiteral("スコアファイル「%1」を%2できません（%3）。")
                        .arg(QFileInfo(path_).fileName(), doing, reasonForError(err)),
                    path_);
}

void RecordFile::open(const QString& path, int recordLength)
{
    told(RecordAccess::Open);
    path_ = path;
    length_ = recordLength;
    const QByteArray native = QFile::encodeName(path);
    // A pipe or a socket holds no records to read and write in place, and a
    // disk device is no score file: say so, not what the first read meets.
    // (A character device such as /dev/null reads and writes in place.)
    if (const QString notAFile = notAFileReason(path, true); !notAFile.isEmpty())
        throw GameError(QStringLiteral("スコアファイル「%1」は普通のファイルではありません（%2）。")
                            .arg(QFileInfo(path_).fileName(), notAFile),
                        path_);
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

bool RecordFile::reattachIfGone()
{
    if (fd_ < 0)
        return false;
    struct stat open = {}, named = {};
    const QByteArray native = QFile::encodeName(path_);
    if (::fstat(fd_, &open) == 0 && ::stat(native.constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
        return false;
    ::close(fd_);
    fd_ = -1;
    this->open(path_, length_);
    return true;
}

RecordFile::Lock::Lock(const RecordFile& file, Kind kind) : file_(file), fd_(file.fd_)
{
    if (fd_ < 0)
        return;
    // The other copy holds it only while it reads or writes 60 bytes.
    while (::flock(fd_, kind == Exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
}

RecordFile::Lock::~Lock()
{
    // Closing the file has released it already; the number may be reused.
    if (fd_ >= 0 && file_.fd_ == fd_)
        ::flock(fd_, LOCK_UN);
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
