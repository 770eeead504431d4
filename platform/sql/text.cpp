#include "platform/sql/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

constexpr char32_t kLetterBase = 0x2000;
constexpr char32_t LetterWeight(char letter, int variant) {
    return kLetterBase + static_cast<char32_t>(letter - 'a') * 8 + static_cast<char32_t>(variant);
}

constexpr char32_t FoldAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// Collation weight of one folded code point outside a digraph; never 0.
constexpr char32_t Weight(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return LetterWeight(static_cast<char>(c), 0);
    }
    if (c >= U'0' && c <= U'9') {
        return 0x1000 + (c - U'0');
    }
    if (c < 0x80) {
        return 0x100 + c;  // blanks, punctuation and symbols sort before digits
    }
    switch (c) {
        case U'\u010D':  // č
            return LetterWeight('c', 2);
        case U'\u0107':  // ć
            return LetterWeight('c', 4);
        case U'\u0111':  // đ
            return LetterWeight('d', 4);
        case U'\u0161':  // š
            return LetterWeight('s', 2);
        case U'\u017E':  // ž
            return LetterWeight('z', 2);
        default:
            return 0x10000 + c;
    }
}

constexpr std::array<char32_t, 0x80> kAsciiWeights = [] {
    std::array<char32_t, 0x80> w{};
    for (char32_t c = 0; c < 0x80; ++c) {
        w[c] = Weight(FoldAscii(c));
    }
    return w;
}();

constexpr bool MayStartDigraph(char32_t c) {
    return c == U'd' || c == U'l' || c == U'n';
}

// The collation weights of a text read one at a time from the text itself (a sort compares
// millions of times: nothing is copied). Digraphs dž, lj and nj take one weight each.
class WeightReader {
public:
    WeightReader(std::string_view text, size_t pos) : text_(text), pos_(pos) {}

    // The next weight; 0, below every weight, after the last.
    char32_t Next() {
        if (pos_ >= text_.size()) {
            return 0;
        }
        const char32_t c = NextFolded();
        if (MayStartDigraph(c) && pos_ < text_.size()) {
            const size_t at = pos_;
            const char32_t next = NextFolded();
            if (c == U'd' ? next == U'\u017E' : next == U'j') {
                return LetterWeight(static_cast<char>(c), 2);
            }
            pos_ = at;
        }
        return c < 0x80 ? kAsciiWeights[c] : Weight(c);
    }

private:
    char32_t NextFolded() {
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        if (lead < 0x80) {
            ++pos_;
            return FoldAscii(lead);
        }
        return FoldCase(DecodeUtf8(text_, pos_));
    }

    std::string_view text_;
    size_t pos_;
};

// Where the weights of two texts can first differ, so that a sort's comparisons pass over the
// prefix that sorted neighbours share at the cost of a byte comparison. The prefix holds equal
// bytes, and ASCII letters of either case after three ASCII bytes (bytes that can be no part of a
// sequence). The place is moved back until the four bytes before it are ASCII and the last cannot
// begin a digraph: every code point and digraph of the prefix then ends before it in both texts,
// however broken the UTF-8 behind that window is.
size_t CommonPrefix(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    size_t asciiRun = 3;  // ASCII bytes just before i; the start of the text counts as three
    while (i < n) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && ((x | y) >= 0x80 || asciiRun < 3 || FoldAscii(x) != FoldAscii(y))) {
            break;
        }
        asciiRun = x < 0x80 ? asciiRun + 1 : 0;
        ++i;
    }
    auto safe = [&](size_t p) {
        if (p == 0) {
            return true;
        }
        for (size_t k = p > 4 ? p - 4 : 0; k < p; ++k) {
            if (static_cast<unsigned char>(a[k]) >= 0x80) {
                return false;
            }
        }
        return !MayStartDigraph(FoldAscii(static_cast<unsigned char>(a[p - 1])));
    };
    while (!safe(i)) {
        --i;
    }
    return i;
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
    a = RightTrimBlanks(a);
    b = RightTrimBlanks(b);
    const size_t start = CommonPrefix(a, b);
    WeightReader ra(a, start);
    WeightReader rb(b, start);
    for (;;) {
        const char32_t wa = ra.Next();
        const char32_t wb = rb.Next();
        if (wa != wb) {
            return wa < wb ? -1 : 1;
        }
        if (wa == 0) {
            return 0;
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

std::string FoldedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : FoldedCodePoints(text)) {
        AppendUtf8(out, c);
    }
    return out;
}

bool LikeFolded(std::string_view text, std::string_view pattern) {
    std::vector<char32_t> t = FoldedCodePoints(text);
    std::vector<char32_t> p = FoldedCodePoints(pattern);
    return LikeMatch(t.data(), t.size(), p.data(), p.size());
}

}  // namespace sql
