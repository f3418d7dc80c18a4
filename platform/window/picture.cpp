// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
#include "platform/window/picture.h"

#include "platform/session/error_text.h"
#include "platform/session/game_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <unistd.h>
#include <vector>

namespace platform {

using picture_detail::BmpLayout;

struct Picture::File {
    File(int fd, const BmpLayout& layout, qint64 key) : fd(fd), layout(layout), key(key) {}
    ~File() { ::close(fd); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const int fd;
    const BmpLayout layout;
    const qint64 key;
};

namespace {

// Keys of file pictures are negative: an image's own cache key never is.
qint64 nextFileKey()
{
    static std::atomic<qint64> last{0};
    return -++last;
}

qint64 u16At(const QByteArray& head, int at)
{
    return qint64(uchar(head[at]) | uchar(head[at + 1]) << 8);
}

qint64 u32At(const QByteArray& head, int at)
{
    return u16At(head, at) | u16At(head, at + 2) << 16;
}

// The size a BMP's header claims, whatever it is; invalid for no BMP header.
QSize bmpClaimedSize(const QByteArray& head)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return QSize();
    const qint64 headerSize = u32At(head, 14);
    if (headerSize == 12)
        return QSize(int(u16At(head, 18)), int(u16At(head, 20)));
    if (headerSize < 40)
        return QSize();
    const qint64 width = qint32(u32At(head, 18)), height = qint32(u32At(head, 22));
    return QSize(int(std::clamp<qint64>(std::abs(width), 0, INT_MAX)),
                 int(std::clamp<qint64>(std::abs(height), 0, INT_MAX)));
}

// The bytes an uncompressed BMP needs for its pixels to be whole, or 0 when
// the header does not tell (compressed pixels, an unknown header).
qint64 bmpBytesNeeded(const QByteArray& head)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return 0;
    const qint64 pixelsAt = u32At(head, 10);
    const qint64 headerSize = u32At(head, 14);
    qint64 width = 0, height = 0, bits = 0;
    if (headerSize == 12) {   // the old OS/2 header: no compression
        width = u16At(head, 18);
        height = u16At(head, 20);
        bits = u16At(head, 24);
    } else if (headerSize >= 40 && head.size() >= 34) {
        const qint64 compression = u32At(head, 30);
        if (compression != 0 && compression != 3 && compression != 6)
            return 0;   // RLE, JPEG or PNG inside: the reader checks those itself
        width = qint32(u32At(head, 18));
        height = qint32(u32At(head, 22));
        bits = u16At(head, 28);
        if (height < 0)
            height = -height;   // stored top-down
    } else {
        return 0;
    }
    // The reader itself refuses more than 2^28 pixels; the bound also keeps
    // the sums below in range.
    if (width <= 0 || height <= 0 || width > (1 << 28) || height > (1 << 28) || bits <= 0 || bits > 32
        || pixelsAt < 14 + headerSize)
        return 0;
    // Rows are padded to four bytes; the last one's padding is not required.
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    return pixelsAt + rowBytes * (height - 1) + (width * bits + 7) / 8;
}

// The layout of a BMP whose pixels can be read as they lie: uncompressed,
// 24 bits, one plane, a Windows header. Anything else goes to the reader.
std::optional<BmpLayout> plainBmpLayout(const QByteArray& head)
{
    if (head.size() < 34 || !head.startsWith("BM"))
        return std::nullopt;
    const qint64 headerSize = u32At(head, 14);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return std::nullopt;
    if (u16At(head, 26) != 1 || u16At(head, 28) != 24 || u32At(head, 30) != 0)
        return std::nullopt;
    const qint64 width = qint32(u32At(head, 18));
    const qint64 height = qint32(u32At(head, 22));
    const qint64 pixelsAt = u32At(head, 10);
    if (width <= 0 || height == 0 || width > 16384 || std::abs(height) > 16384 || pixelsAt < 14 + headerSize)
        return std::nullopt;
    BmpLayout layout;
    layout.width = int(width);
    layout.height = int(std::abs(height));
    layout.topDown = height < 0;
    layout.pixelsAt = pixelsAt;
    layout.rowBytes = (width * 24 + 31) / 32 * 4;
    return layout;
}

// The size the image reader will decode a picture at, from what its size()
// said. A top-down BMP reports its height as negative: the size counts
// either way. A BMP too large for the reader has no size for it: its header
// tells. Invalid when neither can tell.
QSize sizeToDecode(QSize told, const QByteArray& format, const QByteArray& head)
{
    if (told.width() > 0 && told.height() != 0)
        return QSize(told.width(), std::abs(told.height()));
    if (format == "bmp") {
        const QSize claimed = bmpClaimedSize(head);
        if (claimed.isValid())
            return claimed;
    }
    return told.isValid() ? told : QSize();
}

// No picture of the game is anywhere near this wide or high.
void refuseOversized(QSize size, const QString& name, const QString& path)
{
    if (size.width() > 16384 || size.height() > 16384)
        throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」の大きさが異常です（%2 × %3）。")
                            .arg(name).arg(size.width()).arg(size.height()),
                        path);
}

// Why the reader gave no picture, in the player's words.
QString readerFault(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError: return QCoreApplication::translate("Errors", "ファイルがありません");
    case QImageReader::DeviceError: return QCoreApplication::translate("Errors", "ファイルを読めません");
    case QImageReader::UnsupportedFormatError: return QCoreApplication::translate("Errors", "知らない形式の絵です");
    case QImageReader::InvalidDataError: return QCoreApplication::translate("Errors", "絵のデータが壊れています");
    case QImageReader::UnknownError: break;
    }
    return QCoreApplication::translate("Errors", "絵として読めません");
}

// What the reader would decode a picture into may not exceed this either.
constexpr qint64 kAllocationLimitMiB = 256;

} // namespace

// ---------------------------------------------------------------- Picture

Picture::Picture(QImage pixels) : pixels_(std::move(pixels)) {}

bool Picture::isNull() const
{
    return !file_ && pixels_.isNull();
}

QSize Picture::size() const
{
    return file_ ? QSize(file_->layout.width, file_->layout.height) : pixels_.size();
}

qint64 Picture::cacheKey() const
{
    return file_ ? file_->key : pixels_.cacheKey();
}

QImage Picture::scaled(QSize target) const
{
    if (target.isEmpty() || isNull())
        return QImage();
    if (file_) {
        QImage out = picture_detail::readStretched(file_->fd, file_->layout, target);
        if (out.isNull())
            qWarning("ホシワタリ: a picture file could no longer be read whole");
        return out;
    }
    return pixels_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

bool operator==(const Picture& a, const Picture& b)
{
    if (a.file_ || b.file_)
        return a.file_ == b.file_;
    return a.pixels_ == b.pixels_;
}

// ------------------------------------------------------------ the loader

Picture loadPicture(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.exists())
        throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」が見つかりません。").arg(name), path);
    if (info.isDir())
        throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」はファイルではありません（フォルダーです）。").arg(name), path);
    // A pipe, a socket or a device would be read as a stream, or wait.
    if (const QString notAFile = notAFileReason(path); !notAFile.isEmpty())
        throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」は普通のファイルではありません（%2）。").arg(name, notAFile),
                        path);

    // Opened here, so that a file the player may not read says so (the
    // reader would call it missing).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        // Only reading was asked for.
        const QString reason = err == EACCES || err == EPERM ? QCoreApplication::translate("Errors", "読むことが許されていません")
                                                               : reasonForError(err);
        throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」を開けません（%2）。").arg(name, reason), path);
    }

    const QByteArray head = file.peek(64);
    QImageReader reader(&file);
    // A damaged header may claim any size: refuse to allocate more than a
    // generous picture could ever need instead of running out of memory.
    reader.setAllocationLimit(int(kAllocationLimitMiB));
    const QByteArray format = reader.format();   // asked first: a failed size() forgets it
    // The rule holds for the size the reader will decode, asked before it
    // allocates anything: a damaged BMP header may be read as another kind
    // of header than its fields suggest.
    const QSize decoded = sizeToDecode(reader.size(), format, head);
    refuseOversized(decoded, name, path);
    if (format == "bmp") {
        // The BMP reader shows a file cut short as a whole picture, the
        // missing rows made up: a damaged file must not pass for a picture.
        const qint64 needed = bmpBytesNeeded(head);
        if (needed > 0 && file.size() < needed)
            throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」が途中で切れています（%2 バイトのうち %3 バイト）。")
                                .arg(name).arg(needed).arg(file.size()),
                            path);
        // A plain 24-bit file is whole now, and needs no decoding: keep it
        // open and read it at the size it is shown.
        const std::optional<BmpLayout> layout = plainBmpLayout(head);
        if (layout && needed > 0 && QSize(layout->width, layout->height) == decoded
            && qint64(layout->width) * layout->height * 4 <= kAllocationLimitMiB * 1024 * 1024) {
            const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
            if (fd >= 0) {
                Picture picture;
                picture.file_ = std::make_shared<const Picture::File>(fd, *layout, nextFileKey());
                return picture;
            }
        }
    }
    QImage pixels = reader.read();
    if (pixels.isNull())
        throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」を読み込めません（%2）。")
                            .arg(name, readerFault(reader.error())),
                        path);
    // A reader that could not tell the size beforehand is held to the rule now.
    refuseOversized(pixels.size(), name, path);
    // A palette is kept as short as the file gives it, and Qt's painting
    // looks a pixel's colour up in it unchecked: an index beyond it reads
    // past the table. Converted once here, every index has a colour (black
    // for one the file lacks), and no showing converts again.
    if (pixels.colorCount() > 0) {
        const QImage::Format whole =
            pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        pixels = std::move(pixels).convertToFormat(whole);
        if (pixels.isNull())   // no memory for it
            throw GameError(QCoreApplication::translate("Errors", "絵のファイル「%1」を読み込めません（%2）。")
                                .arg(name, reasonForError(ENOMEM)),
                            path);
    }
    return Picture(std::move(pixels));
}

// ------------------------------------------------- reading at a size

namespace picture_detail {

namespace {

// For each pixel of a line of `to` pixels, the pixels of a line of `from`
// that make it up and their weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> at;   // where the pixel's weights start in `weights`
    std::vector<float> weights;

    Taps(int from, int to)
        : first(size_t(to)), count(size_t(to)), at(size_t(to))
    {
        const double scale = double(from) / to;
        for (int i = 0; i < to; ++i) {
            at[size_t(i)] = int(weights.size());
            if (to < from) {
                // Shrinking: the average over the stretch of `from` that the
                // pixel covers, partly covered pixels by their share.
                const double a = i * scale, b = (i + 1) * scale;
                const int j0 = int(std::floor(a));
                const int j1 = std::min(from, int(std::ceil(b)));
                first[size_t(i)] = j0;
                for (int j = j0; j < j1; ++j) {
                    const double share = (std::min(b, j + 1.0) - std::max(a, double(j))) / scale;
                    weights.push_back(float(share));
                }
            } else {
                // Growing (or the same size): linear between the two nearest
                // pixel centres, the edge pixels held.
                const double pos = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
                const int j0 = int(std::floor(pos));
                const double f = pos - j0;
                first[size_t(i)] = j0;
                weights.push_back(float(1.0 - f));
                if (f > 0 && j0 + 1 < from)
                    weights.push_back(float(f));
            }
            count[size_t(i)] = int(weights.size()) - at[size_t(i)];
        }
    }
};

// The file's rows, top first, read a block at a time.
class RowReader {
public:
    RowReader(int fd, const BmpLayout& layout)
        : fd_(fd), l_(layout),
          blockRows_(int(std::clamp<qint64>(qint64(256) * 1024 / layout.rowBytes, 2, layout.height))),
          block_(size_t(blockRows_ * layout.rowBytes))
    {
    }

    bool whole() const { return whole_; }

    // Row r of the picture, counted from the top: width * 3 bytes, B G R.
    const uchar* row(int r)
    {
        if (r < first_ || r >= first_ + rows_)
            load(std::max(0, r - 1));   // a row is asked again by the next pixel at most
        const int inBlock = l_.topDown ? r - first_ : first_ + rows_ - 1 - r;
        return block_.data() + qint64(inBlock) * l_.rowBytes;
    }

private:
    void load(int first)
    {
        first_ = first;
        rows_ = std::min(blockRows_, l_.height - first);
        // A bottom-up file holds the block's last row first.
        const qint64 fileRow = l_.topDown ? first : l_.height - first - rows_;
        const qint64 offset = l_.pixelsAt + fileRow * l_.rowBytes;
        const qint64 wanted = qint64(rows_) * l_.rowBytes;
        // The file's very last row may lack its padding.
        const qint64 needed = wanted - l_.rowBytes + qint64(l_.width) * 3;
        qint64 got = 0;
        while (got < wanted) {
            const ssize_t n = ::pread(fd_, block_.data() + got, size_t(wanted - got), offset + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got < needed) {
            whole_ = false;
            std::fill(block_.begin(), block_.end(), uchar(0));
        }
    }

    const int fd_;
    const BmpLayout l_;
    const int blockRows_;
    std::vector<uchar> block_;
    int first_ = 0;
    int rows_ = 0;
    bool whole_ = true;
};

// The two halves of a row's first step, kept apart so that the compiler
// sees they never overlap and works on many values at once.
void setWeighted(float* __restrict sum, const uchar* __restrict src, float w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] = w * float(src[i]);
}

void addWeighted(float* __restrict sum, const uchar* __restrict src, float w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] += w * float(src[i]);
}

// The first two rows at once: the sums are written once instead of twice.
void setWeighted2(float* __restrict sum, const uchar* __restrict a, float wa, const uchar* __restrict b, float wb,
                  size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] = wa * float(a[i]) + wb * float(b[i]);
}

// Four floats at once: a pixel's B, G, R and its neighbour's B, unused.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int Ints4 __attribute__((vector_size(16)));

Floats4 load4(const float* at)
{
    Floats4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// One pixel of the result from its taps over a row of sums. The weights of
// a pixel are shares that add up to one, so each channel lies in 0 .. 255
// but for rounding errors far below a half.
QRgb acrossPixel(const float* px, const float* w, int count)
{
    Floats4 v = load4(px) * w[0];
    for (int k = 1; k < count; ++k)
        v += load4(px + 3 * k) * w[k];
    const Ints4 c = __builtin_convertvector(v + 0.5f, Ints4);
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // B, G, R in memory are the pixel's low three bytes: packed in two steps.
    __m128i packed;
    std::memcpy(&packed, &c, sizeof packed);
    packed = _mm_packus_epi16(_mm_packs_epi32(packed, packed), packed);
    return 0xff000000u | uint32_t(_mm_cvtsi128_si32(packed));
#else
    return 0xff000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
#endif
}

} // namespace

QImage readStretched(int fd, const BmpLayout& layout, QSize target)
{
    if (target.isEmpty() || layout.width <= 0 || layout.height <= 0)
        return QImage();
    QImage out(target, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    const Taps down(layout.height, target.height());
    const Taps across(layout.width, target.width());
    RowReader rows(fd, layout);
    // Each row of the result: first the file's rows that make it up, summed
    // by their weights over the full width, then across.
    const size_t values = size_t(layout.width) * 3;
    std::vector<float> sum(values + 1);   // the last pixel is read four floats wide
    for (int y = 0; y < target.height(); ++y) {
        const size_t ay = size_t(y);
        const int first = down.first[ay], count = down.count[ay];
        const float* w = down.weights.data() + down.at[ay];
        int k = 0;
        if (count >= 2) {
            // The later row first: fetching it may move the block, which
            // then still holds the earlier one.
            const uchar* second = rows.row(first + 1);
            const uchar* top = rows.row(first);
            setWeighted2(sum.data(), top, w[0], second, w[1], values);
            k = 2;
        } else {
            setWeighted(sum.data(), rows.row(first), w[0], values);
            k = 1;
        }
        for (; k < count; ++k)
            addWeighted(sum.data(), rows.row(first + k), w[k], values);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const size_t ax = size_t(x);
            line[x] = acrossPixel(sum.data() + size_t(across.first[ax]) * 3, across.weights.data() + across.at[ax],
                                  across.count[ax]);
        }
    }
    if (!rows.whole())
        return QImage();
    return out;
}

} // namespace picture_detail

} // namespace platform
