#include "platform/sql/text.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace sql {
namespace {

// Length of the UTF-8 sequence that starts with lead; 1 for a stray byte, so that bad input
// still advances.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

std::vector<char32_t> FoldedCodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        out.push_back(FoldCase(DecodeUtf8(text, pos)));
    }
    return out;
}

// The collation is ICU's Croatian one at secondary strength, the same ICU (and so the same order
// and the same equal texts) as the PostgreSQL server's collation brovan_ci. A collator serves one
// thread at a time: each thread opens its own.
constexpr char kCollatorLocale[] = "hr-u-ks-level2";

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* Collator() {
    thread_local const std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCollator, CollatorCloser> c(ucol_open(kCollatorLocale, &status));
        if (U_FAILURE(status) || c == nullptr) {
            std::fprintf(stderr, "ICU collator %s: %s\n", kCollatorLocale, u_errorName(status));
            std::abort();
        }
        return c;
    }();
    return collator.get();
}

int IcuCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(Collator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

bool LikeMatch(const char32_t* t, size_t tn, const char32_t* p, size_t pn) {
    size_t ti = 0, pi = 0, starP = SIZE_MAX, starT = 0;
    while (ti < tn) {
        // '%' is always the wildcard, also where the text itself holds a '%'.
        if (pi < pn && p[pi] == U'%') {
            starP = pi++;
            starT = ti;
        } else if (pi < pn && (p[pi] == U'_' || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == U'%') {
        ++pi;
    }
    return pi == pn;
}

}  // namespace

size_t Utf8PrefixBytes(std::string_view text, size_t maxBytes, size_t maxChars) {
    size_t pos = 0;
    size_t chars = 0;
    while (pos < text.size() && chars < maxChars) {
        size_t len = SequenceLength(static_cast<unsigned char>(text[pos]));
        if (pos + len > text.size() || pos + len > maxBytes) {
            break;
        }
        pos += len;
        ++chars;
    }
    return pos;
}

void CopyText(char* dest, size_t destSize, std::string_view text, size_t maxChars) {
    if (destSize == 0) {
        return;
    }
    size_t n = Utf8PrefixBytes(text, destSize - 1, maxChars);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

void Utf8FixTail(char* text) {
    size_t len = std::strlen(text);
    size_t keep = Utf8PrefixBytes(std::string_view(text, len), len, len);
    text[keep] = '\0';
}

char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t len = SequenceLength(lead);
    if (len == 1 || pos + len > text.size()) {
        ++pos;
        return lead;
    }
    char32_t cp = lead & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    pos += len;
    return cp;
}

size_t Utf8Length(std::string_view text) {
    size_t chars = 0;
    for (size_t pos = 0; pos < text.size(); ++chars) {
        pos += SequenceLength(static_cast<unsigned char>(text[pos]));
    }
    return chars;
}

std::string_view RightTrimBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if (c < 0xC0) {
        return c;
    }
    if (c <= 0xDE) {
        return c == 0xD7 ? c : c + 0x20;
    }
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return c | 1;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c & 1) ? c + 1 : c;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    return c;
}

int CollateCompare(std::string_view a, std::string_view b) {
    return IcuCompare(RightTrimBlanks(a), RightTrimBlanks(b));
}

std::string CollationKey(std::string_view text) {
    text = RightTrimBlanks(text);
    UErrorCode status = U_ZERO_ERROR;
    UCharIterator iter;
    uiter_setUTF8(&iter, text.data(), static_cast<int32_t>(text.size()));
    std::string key;
    uint32_t state[2] = {0, 0};
    char part[256];
    for (;;) {
        const int32_t n = ucol_nextSortKeyPart(Collator(), &iter, state, reinterpret_cast<uint8_t*>(part),
                                               static_cast<int32_t>(sizeof part), &status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "ICU sort key: %s\n", u_errorName(status));
            std::abort();
        }
        key.append(part, static_cast<size_t>(n));
        if (n < static_cast<int32_t>(sizeof part)) {
            key += '\0';
            return key;
        }
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool LikeFolded(std::string_view text, std::string_view pattern) {
    std::vector<char32_t> t = FoldedCodePoints(text);
    std::vector<char32_t> p = FoldedCodePoints(pattern);
    return LikeMatch(t.data(), t.size(), p.data(), p.size());
}

}  // namespace sql
