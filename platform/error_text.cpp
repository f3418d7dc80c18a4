// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/error_text.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace platform {

// Puts the reason for a failed file operation into Japanese words that callers set inside a longer
// message. One function translates an errno value handed to it; the other examines a path before
// it is opened and names the kind of thing found there. Neither throws an error of its own or
// keeps state.
QString reasonForError(int err)
{
    switch (err) {
    case ENOENT: return QStringLiteral("ファイルがありません");
    case EACCES:
    case EPERM: return QStringLiteral("書き込みが許されていません");
    case EISDIR: return QStringLiteral("同じ名前のフォルダーがあります");
    case ENOSPC: return QStringLiteral("ディスクがいっぱいです");
    case EDQUOT: return QStringLiteral("使えるディスクの量を超えました");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case ENOTDIR: return QStringLiteral("途中にフォルダーではないものがあります");
    case ELOOP: return QStringLiteral("リンクがたどれません");
    case ENAMETOOLONG: return QStringLiteral("名前が長すぎます");
    case EBADF: return QStringLiteral("開かれていません");
    case EIO: return QStringLiteral("ディスクの読み書きに失敗しました");
    case EFBIG:
    case EOVERFLOW: return QStringLiteral("ファイルが大きすぎます");
    case ESPIPE: return QStringLiteral("途中から読み書きできないファイルです");
    case ENXIO:
    case ENODEV: return QStringLiteral("その装置がありません");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("ほかのプログラムが使っています");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM: return QStringLiteral("メモリが足りません");
    case EAGAIN: return QStringLiteral("いまは使えません");
    case ESTALE: return QStringLiteral("ネットワーク上のファイルが見えなくなりました");
    case EINVAL: return QStringLiteral("この種類のファイルには使えません");
    // A value not listed still gives a usable phrase, with its number in it.
    default: return QStringLiteral("システムのエラー %1 です").arg(err);
    }
}

QString notAFileReason(const QString& path, bool characterDeviceIsFine)
{
    struct stat st = {};
    // stat follows symbolic links, so a link to a pipe counts as a pipe. A path that cannot be
    // examined, such as a file not yet created, raises no objection here.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("パイプです");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("ソケットです");
    if (S_ISBLK(st.st_mode) || (S_ISCHR(st.st_mode) && !characterDeviceIsFine))
        return QStringLiteral("装置です");
    // Directories end up here too; opening one for writing then fails with EISDIR, which has its
    // own phrase above.
    return {};
}

} // namespace platform
