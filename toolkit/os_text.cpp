/*
 * Copies toolkit text into a fixed buffer, stopping at the first NUL or at capacity and dropping
 * trailing blanks, then appends suffixes or drops leading blanks in place, always keeping a
 * closing NUL.
 */
#include "os_text.h"

namespace toolkit {

OsText::OsText(TextView text)
{
    std::size_t end = 0;
    while (end < text.length && end < capacity && text.chars[end] != '\0') ++end;
    cut_at_nul_ = end < text.length && end < capacity;
    while (end > 0 && text.chars[end - 1] == ' ') --end;
    for (std::size_t i = 0; i < end; ++i) chars_[i] = text.chars[i];
    chars_[end] = '\0';
    size_ = end;
}

void OsText::append(const char* suffix)
{
    while (*suffix != '\0' && size_ < capacity) chars_[size_++] = *suffix++;
    chars_[size_] = '\0';
}

void OsText::drop_leading_blanks()
{
    std::size_t skip = 0;
    while (skip < size_ && chars_[skip] == ' ') ++skip;
    // Shifting up to size_ inclusive moves the closing NUL too.
    for (std::size_t i = skip; i <= size_; ++i) chars_[i - skip] = chars_[i];
    size_ -= skip;
}

}  // namespace toolkit
