// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/files/record_file.h"

#include "platform/session/error_text.h"
#include "platform/session/game_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Another copy of the game holds the lock for a 60-byte read or write,
// a matter of milliseconds: what holds it for this long is no copy in the
// middle of a save.
constexpr auto kLockPatience = std::chrono::seconds(3);
constexpr long kLockRetryNs = 10'000'000;

} // namespace

RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RecordFile::fail(const QString& doing, int err, const QString& after) const
{
    throw GameError(QCoreApplication::translate("Errors", "スコアファイル「%1」を%2できません（%3）。%4")
                        .arg(QFileInfo(path_).fileName(), doing, reasonForError(err), after),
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
        throw GameError(QCoreApplication::translate("Errors", "スコアファイル「%1」は普通のファイルではありません（%2）。")
                            .arg(QFileInfo(path_).fileName(), notAFile),
                        path_);
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fail(QCoreApplication::translate("Errors", "開くことが"), errno);
}

bool RecordFile::readAt(off_t at, int size, QByteArray& out, int& error) const
{
    out = QByteArray(size, '\0');
    ssize_t got = 0;
    while (got < size) {
        const ssize_t r = ::pread(fd_, out.data() + got, size_t(size - got), at + got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (r == 0)
            break;   // the end of the file
        got += r;
    }
    out.truncate(got);
    return true;
}

QByteArray RecordFile::read(int n) const
{
    told(RecordAccess::Read, n);
    QByteArray out;
    int err = 0;
    if (fd_ >= 0 && n >= 1 && !readAt(off_t(n - 1) * length_, length_, out, err))
        fail(QCoreApplication::translate("Errors", "読むことが"), err);
    // Bytes beyond the end of the file read as 0.
    return out.append(QByteArray(length_ - out.size(), '\0'));
}

int RecordFile::writeAll(const QByteArray& bytes, ssize_t& put) const
{
    put = 0;
    while (put < bytes.size()) {
        // A short count (the disk filled up on the way) goes on with the rest.
        const ssize_t w = calls.pwrite(fd_, bytes.constData() + put, size_t(bytes.size() - put), off_t(put));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (w == 0)
            return ENOSPC;
        put += w;
    }
    return 0;
}

QString RecordFile::holdsNow(const QByteArray& before, const QByteArray& records) const
{
    QByteArray now;
    int err = 0;
    if (!readAt(0, int(records.size()), now, err))
        return QCoreApplication::translate("Errors", "ファイルの中身を確かめることもできません。");
    if (now == before)
        return QCoreApplication::translate("Errors", "ファイルの中身は書く前のままです。");
    if (now == records)
        return QCoreApplication::translate("Errors", "ファイルの中身は新しいランキングです。");
    return QCoreApplication::translate("Errors", "ファイルの中身は途中まで書き換わっています。");
}

void RecordFile::writeRecords(const QByteArray& records)
{
    for (int n = 1; qsizetype(n) * length_ <= records.size(); ++n)
        told(RecordAccess::Write, n);
    const QString writing = QCoreApplication::translate("Errors", "書くことが");
    if (fd_ < 0)
        fail(writing, EBADF);
    // In place, never by a new file renamed over it: the file keeps its
    // links, its owner and mode, and the bytes after the records. What it
    // holds where they go is kept to be put back should the write stop
    // halfway.
    struct stat was = {};
    if (::fstat(fd_, &was) != 0)
        fail(writing, errno);
    QByteArray before;
    int err = 0;
    if (!readAt(0, int(records.size()), before, err))
        fail(writing, err);
    ssize_t put = 0;
    if (const int writeErr = writeAll(records, put); writeErr != 0) {
        if (put > 0) {
            ssize_t back = 0;
            if (writeAll(before, back) == 0 && S_ISREG(was.st_mode) && was.st_size < records.size())
                calls.ftruncate(fd_, was.st_size);
        }
        fail(writing, writeErr, holdsNow(before, records));
    }
    // A full disk or a failing one may only show when the data reaches it.
    if (calls.fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        fail(QCoreApplication::translate("Errors", "保存"), errno,
             QCoreApplication::translate("Errors", "ファイルの中身は新しいランキングですが、ディスクに届いたかどうか分かりません。"));
}

RecordFile::Standing RecordFile::reattachIfGone()
{
    if (fd_ < 0)
        return Standing::Same;
    struct stat open = {}, named = {};
    const QByteArray native = QFile::encodeName(path_);
    const bool there = ::stat(native.constData(), &named) == 0;
    if (there && ::fstat(fd_, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
        return Standing::Same;
    ::close(fd_);
    fd_ = -1;
    this->open(path_, length_);
    return there ? Standing::Replaced : Standing::Made;
}

RecordFile::Lock::Lock(const RecordFile& file, Kind kind) : file_(file)
{
    if (file.fd_ < 0)
        return;
    const int how = (kind == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto giveUpAt = std::chrono::steady_clock::now() + kLockPatience;
    const auto waitAMoment = [&] {
        if (file.lockWait)
            return file.lockWait();
        if (std::chrono::steady_clock::now() >= giveUpAt)
            return false;
        // A signal cuts the pause short; the time limit holds all the same,
        // and the signal is handled once the game is back in its event loop.
        const timespec pause = {0, kLockRetryNs};
        ::nanosleep(&pause, nullptr);
        return true;
    };
    while (::flock(file.fd_, how) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return;
        if (!waitAMoment()) {
            keptByAnother_ = true;
            return;
        }
    }
    fd_ = file.fd_;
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
    // The records are on the disk already; a file system that reports a
    // fault only now (a network share) may not have kept them.
    if (::close(fd) != 0 && errno != EINTR)
        fail(QCoreApplication::translate("Errors", "保存"), errno,
             QCoreApplication::translate("Errors", "ファイルの中身は新しいランキングですが、ディスクに届いたかどうか分かりません。"));
}

} // namespace platform
