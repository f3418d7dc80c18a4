// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#pragma once
// A file of fixed-length records numbered from 1, open for reading and
// writing at once. A missing file is created empty; a record beyond the end
// reads as zeros; the file is never truncated.

#include <QByteArray>
#include <QString>
#include <functional>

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
    // Writes record n, padded or cut to the record length.
    void write(int n, const QByteArray& bytes);
    // Flushes to the disk and closes; a failure is a GameError.
    void close();
    // If the file was removed or replaced while open, opens it anew by its
    // name, so that what is written next is not lost with the old file.
    // True when it did.
    bool reattachIfGone();

    // The file's lock, shared by readers, held alone by a writer, so that
    // two copies of the game in one folder take turns with the file. Where
    // the file system keeps no locks the game goes on without. Released when
    // it ends or when the file is closed.
    class Lock {
    public:
        enum Kind { Shared, Exclusive };
        Lock(const RecordFile& file, Kind kind);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        const RecordFile& file_;
        int fd_;
    };
    // Closes without a word, after a failure has been reported.
    void abandon();

    // Told of every open, read, write and close as it is asked for, before
    // it is done (tests check the order of the game's steps with it).
    RecordAccessLog onAccess;

private:
    [[noreturn]] void fail(const QString& doing, int err) const;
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
