// Fixed-length texts, as the toolkit and the installer's record hold them.
//
// A Text<N> always holds exactly N single-byte characters. A field that was
// never assigned holds NULs; assignment copies the source and fills the rest
// with blanks, or cuts the source at N. Concatenation keeps both operands at
// their full lengths, so the compiler knows every path's length.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace toolkit {

// A text handed to an operation: its characters and its full length.
struct TextView {
    const char* chars;
    std::size_t length;
};

// A text that an operation writes: the caller's field and its full length.
struct TextSpan {
    char* chars;
    std::size_t length;
};

// Fills a field from a text: copy, then blanks, or cut at the field's length.
constexpr void assign_text(TextSpan field, TextView source)
{
    for (std::size_t i = 0; i < field.length; ++i) {
        field.chars[i] = i < source.length ? source.chars[i] : ' ';
    }
}

template <std::size_t N>
struct Text {
    std::array<char, N> chars{};

    constexpr Text() = default;

    // A fixed text written out in full: the literal must be exactly N long.
    template <std::size_t M>
        requires(M - 1 == N)
    constexpr Text(const char (&literal)[M])
    {
        for (std::size_t i = 0; i < N; ++i) chars[i] = literal[i];
    }

    template <std::size_t M>
    constexpr Text& operator=(const Text<M>& source)
    {
        assign_text(*this, source);
        return *this;
    }

    template <std::size_t M>
    constexpr Text& operator=(const char (&literal)[M])
    {
        assign_text(*this, TextView{literal, M - 1});
        return *this;
    }

    constexpr operator TextView() const { return {chars.data(), N}; }
    constexpr operator TextSpan() { return {chars.data(), N}; }
    constexpr std::string_view view() const { return {chars.data(), N}; }

    static constexpr std::size_t length = N;
};

template <std::size_t A, std::size_t B>
constexpr Text<A + B> operator+(const Text<A>& left, const Text<B>& right)
{
    Text<A + B> joined;
    for (std::size_t i = 0; i < A; ++i) joined.chars[i] = left.chars[i];
    for (std::size_t i = 0; i < B; ++i) joined.chars[A + i] = right.chars[i];
    return joined;
}

template <std::size_t A, std::size_t M>
constexpr Text<A + M - 1> operator+(const Text<A>& left, const char (&right)[M])
{
    return left + Text<M - 1>(right);
}

// A row of fixed texts lying next to each other, as the toolkit takes a list.
struct TextArrayView {
    const char* chars;
    std::size_t element_length;
    std::size_t count;

    template <std::size_t N, std::size_t M>
    constexpr TextArrayView(const std::array<Text<N>, M>& texts)
        : chars(texts.data()->chars.data()), element_length(N), count(M)
    {
        static_assert(sizeof(Text<N>) == N, "texts of an array must lie next to each other");
    }

    constexpr TextView operator[](std::size_t i) const
    {
        return {chars + i * element_length, element_length};
    }
};

// A row of fixed texts that an operation fills.
struct TextArraySpan {
    char* chars;
    std::size_t element_length;
    std::size_t count;

    template <std::size_t N, std::size_t M>
    constexpr TextArraySpan(std::array<Text<N>, M>& texts)
        : chars(texts.data()->chars.data()), element_length(N), count(M)
    {
        static_assert(sizeof(Text<N>) == N, "texts of an array must lie next to each other");
    }

    constexpr TextSpan operator[](std::size_t i) const
    {
        return {chars + i * element_length, element_length};
    }
};

}  // namespace toolkit
