// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A file of fixed-length records numbered from 1, open for reading and
// writing at once. A missing file is created empty; a record beyond the end
// reads as zeros; the file is never made shorter than it was.

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

// What the file was asked to do; the record number for a read or a write.
enum class RecordAccess { Open, Read, Write, Close };
using RecordAccessLog = std::function<void(RecordAccess, int record)>;

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Throws GameError naming the file and the reason when it cannot be opened.
    void open(const QString& path, int recordLength);
    bool isOpen() const { return fd_ >= 0; }
    const QString& path() const { return path_; }

    // Record n (from 1); bytes that the file lacks read as 0.
    QByteArray read(int n) const;
    // Writes `records` (whole records) from record 1 on in one write, then
    // makes sure they are on the disk. The file is the same file afterwards
    // (its links and the bytes after the records stay): it holds either all
    // the new records or, when the write fails, what it held before. The
    // GameError of a failure says which.
    void writeRecords(const QByteArray& records);
    // Closes, once the records are written; a failure is a GameError.
    void close();

    // What stands at the file's name when the game checks again.
    enum class Standing {
        Same,       // the file that was opened
        Replaced,   // another file, put there by a rename or made anew by another program
        Made,       // nothing: a new empty file has been made
    };
    // If the file was removed or replaced while open, opens what stands at
    // its name now (made empty if nothing does), so that what is written next
    // is not lost with the old file.
    Standing reattachIfGone();

    // The file's lock, shared by readers, held alone by a writer, so that
    // two copies of the game in one folder take turns with the file. Released
    // when it ends or when the file is closed. A copy of the game holds it
    // only for the moment a table is read or written; held for longer, it is
    // a program that hangs, that was stopped in its save, or that keeps it
    // for its own reasons: after a few seconds the wait ends rather than
    // last for good, and the lock is then kept by another. A reader may go on
    // without it; a writer must not write over it. Where the file system
    // keeps no locks the game goes on without at once.
    class Lock {
    public:
        enum Kind { Shared, Exclusive };
        Lock(const RecordFile& file, Kind kind);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool held() const { return fd_ >= 0; }
        // Another process held it for the whole wait.
        bool keptByAnother() const { return keptByAnother_; }

    private:
        const RecordFile& file_;
        int fd_ = -1;
        bool keptByAnother_ = false;
    };
    // Closes without a word, after a failure has been reported.
    void abandon();

    // Told of every open, read, write and close as it is asked for, before
    // it is done (tests check the order of the game's steps with it).
    RecordAccessLog onAccess;

    // Between two tries for a lock that someone else holds: waits a moment
    // and returns true, or false to end the wait (the lock is then kept by
    // another). Unset: a try every 10 ms for 3 seconds.
    std::function<bool()> lockWait;

    // The system calls that change the file, so that tests can make the
    // disk fail under them.
    struct WriteCalls {
        std::function<ssize_t(int fd, const void* data, size_t size, off_t at)> pwrite =
            [](int fd, const void* data, size_t size, off_t at) { return ::pwrite(fd, data, size, at); };
        std::function<int(int fd)> fsync = [](int fd) { return ::fsync(fd); };
        std::function<int(int fd, off_t size)> ftruncate = [](int fd, off_t size) { return ::ftruncate(fd, size); };
    };
    WriteCalls calls;

private:
    [[noreturn]] void fail(const QString& doing, int err, const QString& after = {}) const;
    // The bytes from `at` on, as many as there are up to `size`; a read
    // error gives errno as the error.
    bool readAt(off_t at, int size, QByteArray& out, int& error) const;
    // Writes all of `bytes` at offset 0; 0, or the error that stopped it
    // with `put` bytes written.
    int writeAll(const QByteArray& bytes, ssize_t& put) const;
    // What the first `records.size()` bytes hold now, in the words of a box:
    // `before`, `records`, or some of each.
    QString holdsNow(const QByteArray& before, const QByteArray& records) const;
    void told(RecordAccess what, int record = 0) const
    {
        if (onAccess)
            onAccess(what, record);
    }
    int fd_ = -1;
    int length_ = 0;
    QString path_;
};

} // namespace platform
