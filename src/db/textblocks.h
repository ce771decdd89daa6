#pragma once

#include <QString>
#include <QtGlobal>
#include <string_view>

// The texts made while one list of rows is read, laid side by side in a few blocks: a long list's
// unique values (serials, invoice numbers) would otherwise each be an allocation of their own,
// made and freed one at a time. A text shares its block as any copy of a text shares its storage:
// changing it copies it out first, and the block is freed with the last text in it. QString has
// no public form for texts that share one allocation, hence the reach into its storage: with one
// allocation per text the stock search takes over a tenth longer.
class TextBlocks {
  public:
    // As QString::fromUtf8 makes it.
    QString fromUtf8(std::string_view bytes);
    QString number(qint64 whole);

  private:
    // Room for `size` characters and the ending null in the current block, or null when a text
    // that long is better made on its own.
    char16_t* room(qsizetype size);
    QString cut(char16_t* begin, qsizetype size);
    QString block_;
    qsizetype used_ = 0;
};
