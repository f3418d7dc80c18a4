// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/session/error_text.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace platform {

// Turns errno values and file types into short translated phrases for use inside a longer message,
// as RecordFile does between parentheses. One function switches on the number alone; the other
// asks stat() about the path.
QString reasonForError(int err)
{
    switch (err) {
    case ENOENT: return QCoreApplication::translate("Errors", "ファイルがありません");
    case EACCES:
    case EPERM: return QCoreApplication::translate("Errors", "書き込みが許されていません");
    case EISDIR: return QCoreApplication::translate("Errors", "同じ名前のフォルダーがあります");
    case ENOSPC: return QCoreApplication::translate("Errors", "ディスクがいっぱいです");
    case EDQUOT: return QCoreApplication::translate("Errors", "使えるディスクの量を超えました");
    case EROFS: return QCoreApplication::translate("Errors", "読み取り専用の場所です");
    case ENOTDIR: return QCoreApplication::translate("Errors", "途中にフォルダーではないものがあります");
    case ELOOP: return QCoreApplication::translate("Errors", "リンクがたどれません");
    case ENAMETOOLONG: return QCoreApplication::translate("Errors", "名前が長すぎます");
    // Also reached without a failed system call: RecordFile::write passes EBADF itself when no
    // file is open or the record number is below 1.
    case EBADF: return QCoreApplication::translate("Errors", "開かれていません");
    case EIO: return QCoreApplication::translate("Errors", "ディスクの読み書きに失敗しました");
    case EFBIG:
    case EOVERFLOW: return QCoreApplication::translate("Errors", "ファイルが大きすぎます");
    case ESPIPE: return QCoreApplication::translate("Errors", "途中から読み書きできないファイルです");
    case ENXIO:
    case ENODEV: return QCoreApplication::translate("Errors", "その装置がありません");
    case EBUSY:
    case ETXTBSY: return QCoreApplication::translate("Errors", "ほかのプログラムが使っています");
    case EMFILE:
    case ENFILE: return QCoreApplication::translate("Errors", "開いているファイルが多すぎます");
    case ENOMEM: return QCoreApplication::translate("Errors", "メモリが足りません");
    case EAGAIN: return QCoreApplication::translate("Errors", "いまは使えません");
    case ESTALE: return QCoreApplication::translate("Errors", "ネットワーク上のファイルが見えなくなりました");
    case EINVAL: return QCoreApplication::translate("Errors", "この種類のファイルには使えません");
    // The number stays visible for errors without a phrase: EPIPE, 32 on Linux, gives 「システムのエラー 32
    // です」.
    default: return QCoreApplication::translate("Errors", "システムのエラー %1 です").arg(err);
    }
}

QString notAFileReason(const QString& path, bool characterDeviceIsFine)
{
    struct stat st = {};
    // A failed stat() gives the same empty answer as a regular file, so a missing path passes and
    // RecordFile::open can go on to create it.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISFIFO(st.st_mode))
        return QCoreApplication::translate("Errors", "パイプです");
    if (S_ISSOCK(st.st_mode))
        return QCoreApplication::translate("Errors", "ソケットです");
    // A block device is refused whatever the flag says, a character device only when the flag is
    // false: /dev/null passes with true.
    if (S_ISBLK(st.st_mode) || (S_ISCHR(st.st_mode) && !characterDeviceIsFine))
        return QCoreApplication::translate("Errors", "装置です");
    // A folder ends here too; opening it for writing then fails with EISDIR, which has its own
    // phrase above.
    return {};
}

} // namespace platform
