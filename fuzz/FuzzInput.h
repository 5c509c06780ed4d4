// SPDX-License-Identifier: Apache-2.0
// What every fuzz target shares: the input bytes as texts, and checks that stop the run with a
// message (libFuzzer then saves the input). A check failing is a finding, like a crash.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace fuzz {

// The bytes as UTF-8 (what cannot decode reads as U+FFFD, as Qt decodes outside text).
inline QString Utf8(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The bytes as raw UTF-16 units, little-endian pairs (an odd last byte dropped): NUL, lone
// surrogates and unpaired halves reach the code as they stand.
inline QString Utf16(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

// Calls f with the input as UTF-8 and as UTF-16.
template <class F>
void ForEachText(const uint8_t* data, size_t size, F f)
{
    f(Utf8(data, size));
    f(Utf16(data, size));
}

// The text with its non-ASCII and control units escaped, for messages.
inline QByteArray Show(const QString& text)
{
    QByteArray out;
    for (const QChar c : text.left(400)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return text.size() > 400 ? out + "..." : out;
}

[[noreturn]] inline void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n  %s\n", what, Show(detail).constData());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz

// FUZZ_CHECK(condition, text shown when it fails)
#define FUZZ_CHECK(cond, detail)             \
    do {                                     \
        if (!(cond))                         \
            ::fuzz::Fail(#cond, (detail));   \
    } while (0)

namespace fuzz {

// Runs f: it may return (false) or raise E, a subclass included (true); any other exception is
// a finding, because callers catch only the platform's types.
template <class E, class F>
bool Raises(F f, const QString& input)
{
    try {
        f();
        return false;
    } catch (const E&) {
        return true;
    } catch (const std::exception& e) {
        Fail(e.what(), input);
    } catch (...) {
        Fail("an exception that is not the platform's", input);
    }
}

// Blank as the platform trims: U+0000 to U+0020.
inline bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

inline bool IsTrimmed(const QString& text)
{
    return text.isEmpty() || (!IsBlank(text.front()) && !IsBlank(text.back()));
}

}  // namespace fuzz
