// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// The sound layer's module, checked, loaded once per process and kept.

#include "platform/sound/module_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sound {

namespace {

// A reason the module is refused, in the player's language.
QString reason(const char* text)
{
    return QCoreApplication::translate("SoundLayer", text);
}

// Whether `size` bytes from `offset` lie inside a file of `fileSize` bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

// The checks on an open file: its header and program headers are there,
// and every segment the loader maps from the file lies inside it.
QString elfFault(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return reason(QT_TRANSLATE_NOOP("SoundLayer", "ファイルではありません"));
    const auto fileSize = std::uint64_t(st.st_size);
    // The program's own kind: other kinds dlopen refuses by itself, but a
    // header of another size would be read wrong here.
    constexpr unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char ownOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    ElfW(Ehdr) header{};
    if (::pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return reason(QT_TRANSLATE_NOOP("SoundLayer", "共有ライブラリではありません"));
    if (header.e_ident[EI_CLASS] != ownClass || header.e_ident[EI_DATA] != ownOrder || header.e_type != ET_DYN
        || header.e_phentsize != sizeof(ElfW(Phdr)))
        return reason(QT_TRANSLATE_NOOP("SoundLayer", "この計算機の共有ライブラリではありません"));
    const std::uint64_t tableSize = std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phnum == 0 || !inside(header.e_phoff, tableSize, fileSize)
        || !inside(header.e_shoff, std::uint64_t(header.e_shnum) * header.e_shentsize, fileSize))
        return reason(QT_TRANSLATE_NOOP("SoundLayer", "ファイルが途中で切れています"));
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (::pread(fd, segments.data(), tableSize, off_t(header.e_phoff)) != ssize_t(tableSize))
        return reason(QT_TRANSLATE_NOOP("SoundLayer", "ファイルが途中で切れています"));
    for (const ElfW(Phdr)& segment : segments)
        if (segment.p_type == PT_LOAD && !inside(segment.p_offset, segment.p_filesz, fileSize))
            return reason(QT_TRANSLATE_NOOP("SoundLayer", "ファイルが途中で切れています"));
    return {};
}

} // namespace

QString moduleFault(const QString& path)
{
    // Without blocking: a pipe put in the module's place never answers.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return reason(QT_TRANSLATE_NOOP("SoundLayer", "ファイルがないか、開けません"));
    const QString fault = elfFault(fd);
    ::close(fd);
    return fault;
}

SoundLayer* soundLayer(const QString& path)
{
    // One module per process, whoever asks first.
    static QMutex lock;
    static QString loadedFrom;
    static SoundLayer* layer = nullptr;
    static bool tried = false;
    QMutexLocker locked(&lock);
    if (tried)
        return loadedFrom == path ? layer : nullptr;
    tried = true;
    loadedFrom = path;
    const auto refuse = [&path](const QString& why) {
        const QString line = QCoreApplication::translate(
            "SoundLayer", "hoshiwatari: 音のモジュール %1 を読み込めないため、音なしで続けます（%2）。\n");
        std::fputs(line.arg(path, why).toUtf8().constData(), stderr);
        return nullptr;
    };
    if (const QString fault = moduleFault(path); !fault.isEmpty())
        return refuse(fault);
    QLibrary module(path);
    // Never unloaded: the sound libraries do not survive being unloaded.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load())
        return refuse(module.errorString());
    const auto get = reinterpret_cast<GetSoundLayer>(module.resolve(kSoundLayerSymbol));
    if (!get)
        return refuse(QCoreApplication::translate("SoundLayer", "入口 %1 がありません").arg(QLatin1String(kSoundLayerSymbol)));
    layer = get();
    return layer;
}

} // namespace platform::sound
