#include "db/textblocks.h"

#include <QStringDecoder>
#include <algorithm>
#include <charconv>

namespace {

constexpr qsizetype kFirstBlock = 256;
constexpr qsizetype kLargestBlock = 16384;
// A longer text is rare in a list and takes an allocation of its own.
constexpr qsizetype kLongestText = 63;

}  // namespace

char16_t* TextBlocks::room(qsizetype size) {
    if (size > kLongestText) return nullptr;
    if (block_.isNull() || used_ + size + 1 > block_.size()) {
        // A short list takes a small block; each block after it is larger, up to a limit.
        const qsizetype length =
            block_.isNull() ? kFirstBlock : std::min(block_.size() * 2, kLargestBlock);
        block_ = QString(length, Qt::Uninitialized);
        used_ = 0;
    }
    // Written through the block's storage as it stands: the block is shared with the texts
    // already cut from it, and writing through the QString would copy it.
    return block_.data_ptr().data() + used_;
}

QString TextBlocks::cut(char16_t* begin, qsizetype size) {
    begin[size] = u'\0';
    used_ += size + 1;
    QString::DataPointer& block = block_.data_ptr();
    block.d_ptr()->ref();
    return QString(QString::DataPointer(block.d_ptr(), begin, size));
}

QString TextBlocks::fromUtf8(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    char16_t* out = size == 0 ? nullptr : room(size);
    if (!out) return QString::fromUtf8(bytes.data(), size);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::copy(bytes.begin(), bytes.end(), out);
        return cut(out, size);
    }
    // A UTF-8 text is never more characters than bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), {bytes.data(), size});
    return cut(out, reinterpret_cast<char16_t*>(end) - out);
}

QString TextBlocks::number(qint64 whole) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, whole);
    return fromUtf8({digits, static_cast<std::size_t>(written.ptr - digits)});
}
