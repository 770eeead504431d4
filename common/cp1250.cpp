/*
 * Converts text between UTF-8 and the single-byte Windows-1250 code page, and offers a printf-like
 * formatter whose result is in that code page. Both directions share one table: its index plus
 * 0x80 is the byte, its entry the code point. What cannot be converted becomes '?' instead of
 * failing. The formatter works in UTF-8 throughout and converts the finished text once at the end,
 * so widths and precisions of "%s" count characters, while the other conversions are left to the C
 * library.
 */
#include "common/cp1250.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "platform/sql/text.h"

namespace {

// Code points of the bytes 0x80..0xFF; 0 marks a byte without a character.
constexpr char32_t kHighHalf[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Searches the table backwards, from code point to byte: U+010D stands at index 104, giving 0x80 +
// 104 = 0xE8. The zeros that mark gaps cannot match, because code 0 has already returned as ASCII.
char ByteOf(char32_t code) {
    if (code < 0x80) {
        return static_cast<char>(code);
    }
    for (int i = 0; i < 128; ++i) {
        if (kHighHalf[i] == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// "%s" with its flags, width and precision counted in characters.
std::string FormatText(const char* text, bool left, int width, int precision) {
    std::string_view value(text != nullptr ? text : "(null)");
    // The cut comes before the padding, as in printf. "%-5.2s" with "čaša" keeps "ča", which is
    // three bytes but two characters, and then adds three blanks. A negative precision means no
    // limit, and 0 gives an empty text.
    if (precision >= 0) {
        value = value.substr(0, Utf8PrefixBytes(value, static_cast<size_t>(precision)));
    }
    const size_t length = Utf8Length(value);
    const size_t pad = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    std::string out;
    if (!left) {
        out.append(pad, ' ');
    }
    out.append(value);
    if (left) {
        out.append(pad, ' ');
    }
    return out;
}

// One conversion other than "%s", formatted by the C library from its own directive text.
template <class T>
std::string FormatValue(const std::string& directive, int width, int precision, T value) {
    char buffer[512];
    int n = 0;
    // INT32_MIN means the directive had no '*' at that place. A number must be passed for each '*'
    // and for nothing else, or the C library would take it for the value.
    if (width != INT32_MIN && precision != INT32_MIN) {
        n = std::snprintf(buffer, sizeof buffer, directive.c_str(), width, precision, value);
    } else if (width != INT32_MIN) {
        n = std::snprintf(buffer, sizeof buffer, directive.c_str(), width, value);
    } else if (precision != INT32_MIN) {
        n = std::snprintf(buffer, sizeof buffer, directive.c_str(), precision, value);
    } else {
        n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    }
    if (n < 0) {
        return {};
    }
    // snprintf returns the length it wanted to write, not what fitted. For "%600d" n is 600, but
    // the buffer holds 511 characters and the terminator, so the result is cut to 511.
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace

// Gives one byte for each well-formed character, mapped or not, so the output is never longer than
// the input.
std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t extra = 0;
        char32_t code = 0;
        // The lead byte tells how many continuation bytes follow and supplies the top bits. C0 and
        // C1 could only begin overlong forms and leads above F4 would pass U+10FFFF, so these end
        // in the last branch, as does a continuation byte without a lead.
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            out.push_back('?');
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < utf8.size(); ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                break;
            }
            // Each continuation byte adds six bits. For C4 8D the lead leaves 4, and 4 << 6 | 0x0D
            // is 0x10D, the letter č.
            code = (code << 6) | (next & 0x3F);
        }
        // The sequence broke off early. Skipping k bytes drops the lead and the continuation bytes
        // already accepted, but not the byte that broke it: E2 82 41 gives '?' and then 'A'.
        if (k <= extra) {
            out.push_back('?');
            i += k;
            continue;
        }
        out.push_back(ByteOf(code));
        i += extra + 1;
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
    std::string out;
    // An estimate, not a limit: code points from 0x800 up, such as 0x20AC, take three bytes and
    // the string grows if needed.
    out.reserve(cp1250.size() * 2);
    for (char c : cp1250) {
        // Where char is signed, bytes from 0x80 up are negative and would give a wrong table index
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else if (kHighHalf[byte - 0x80] != 0) {
            sql::AppendUtf8(out, kHighHalf[byte - 0x80]);
        } else {
            out.push_back('?');
        }
    }
    return out;
}

// Splits the format into directives, takes each argument with the type its directive names, and
// collects the text in UTF-8. The format and the "%s" arguments must therefore be UTF-8. A null
// format gives an empty string.
std::string Cp1250Format(const char* format, va_list args) {
    std::string out;
    if (format == nullptr) {
        return out;
    }
    ScopedCNumbers cNumbers;
    va_list ap;
    // Arguments are taken from a copy, so the caller's list is not advanced.
    va_copy(ap, args);
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            // Copying byte by byte keeps multi-byte characters whole, since the byte '%' never
            // occurs inside a UTF-8 sequence.
            out.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.push_back('%');
            p += 2;
            continue;
        }
        const char* start = p++;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
            ++p;
        }
        // Filled only from a '*'. Literal digits are just skipped here, because they stay in the
        // directive text that the C library reads. A '*' takes its argument at once, which keeps
        // the order width, precision, value.
        int width = INT32_MIN;
        if (*p == '*') {
            width = va_arg(ap, int);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') {
                ++p;
            }
        }
        int precision = INT32_MIN;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') {
                    ++p;
                }
            }
        }
        const char* lengthStart = p;
        while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't') {
            ++p;
        }
        const std::string length(lengthStart, p);
        const char conversion = *p;
        // The format ended inside a directive; the unfinished piece is dropped, so "abc%5" gives
        // "abc".
        if (conversion == '\0') {
            break;
        }
        ++p;
        const std::string directive(start, p);
        switch (conversion) {
            case 's': {
                // Flags and literal numbers of the directive, read again for the text.
                bool left = false;
                const char* q = start + 1;
                for (; *q == '-' || *q == '+' || *q == ' ' || *q == '#' || *q == '0'; ++q) {
                    left = left || *q == '-';
                }
                int w = width;
                if (w == INT32_MIN) {
                    w = 0;
                    for (; *q >= '0' && *q <= '9'; ++q) {
                        // The cap keeps the multiplication from overflowing on a long run of
                        // digits.
                        w = std::min(w * 10 + (*q - '0'), 100000);
                    }
                } else if (w < 0) {
                    // As in printf, a negative '*' width means left alignment: -8 becomes width 8
                    // with the blanks after the text.
                    left = true;
                    w = -w;
                }
                int prec = precision == INT32_MIN ? -1 : precision;
                if (precision == INT32_MIN) {
                    const char* dot = std::char_traits<char>::find(start, static_cast<size_t>(p - start), '.');
                    if (dot != nullptr) {
                        // A dot without digits means precision 0, so "%.s" prints nothing.
                        prec = 0;
                        for (const char* d = dot + 1; *d >= '0' && *d <= '9'; ++d) {
                            prec = std::min(prec * 10 + (*d - '0'), 100000);
                        }
                    }
                }
                out += FormatText(va_arg(ap, const char*), left, w, prec);
                break;
            }
            case 'd':
            case 'i':
            case 'c':
                // The type given to va_arg must match what the caller passed. Types shorter than
                // int arrive promoted to int, so "h" and "hh" need no case here and the C library
                // narrows them. The modifiers z, j and t are read as long, which relies on long
                // being as wide as those types.
                if (length == "ll") {
                    out += FormatValue(directive, width, precision, va_arg(ap, long long));
                } else if (length == "l" || length == "z" || length == "j" || length == "t") {
                    out += FormatValue(directive, width, precision, va_arg(ap, long));
                } else {
                    out += FormatValue(directive, width, precision, va_arg(ap, int));
                }
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                if (length == "ll") {
                    out += FormatValue(directive, width, precision, va_arg(ap, unsigned long long));
                } else if (length == "l" || length == "z" || length == "j" || length == "t") {
                    out += FormatValue(directive, width, precision, va_arg(ap, unsigned long));
                } else {
                    out += FormatValue(directive, width, precision, va_arg(ap, unsigned));
                }
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                // A float argument arrives promoted to double, so "L" is the one modifier that
                // changes the type.
                if (length == "L") {
                    out += FormatValue(directive, width, precision, va_arg(ap, long double));
                } else {
                    out += FormatValue(directive, width, precision, va_arg(ap, double));
                }
                break;
            case 'p':
                out += FormatValue(directive, width, precision, va_arg(ap, void*));
                break;
            default:
                // An unknown conversion (or %n) takes no argument and is printed as it stands.
                out += directive;
                break;
        }
    }
    va_end(ap);
    // Converting last keeps columns aligned: a text padded to five characters becomes five bytes,
    // even where a character turns into '?'.
    return Utf8ToCp1250(out);
}
