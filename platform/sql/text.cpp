#include "platform/sql/text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <algorithm>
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

// Most comparisons of a sort are decided by the letters where two texts first differ. For the
// Latin letters the system's texts hold, the collation's weights are read from ICU once, so that
// such a comparison needs no ICU call; whatever the table cannot decide goes to ICU whole.
constexpr char32_t kFastEnd = 0x250;  // ASCII, Latin-1, Latin Extended-A and -B
constexpr char32_t kNotFast = 0xFFFFFFFF;

// Where FastCompare leaves the comparison to ICU.
constexpr int kAskIcu = 2;

// The weights of a collation unit (a code point, or two that make a contraction such as lj) as
// ranks among the table's: primary is its one primary weight, 0 where it has none or more than one
// (ignorable, expanding), which only ICU compares; units whose secondary ranks are equal also
// weigh the same at the second level.
struct Weights {
    uint16_t primary = 0;
    uint16_t secondary = 0;
};

// A pair of code points of the table the first of which begins a contraction and the second can
// follow in one: the pair's weights where it is a contraction of its own, none where it begins a
// longer one; a pair missing from the list is no contraction, and its first code point stands alone.
struct Pair {
    char32_t first = 0;
    char32_t second = 0;
    Weights weights;
};

struct FastTable {
    Weights single[kFastEnd];
    // Code points that begin or stand inside a contraction (l of lj, d of dž, c of c with a
    // combining caron), and those that follow inside one.
    bool leads[kFastEnd] = {};
    bool follows[kFastEnd] = {};
    std::vector<Pair> pairs;
};

struct SetCloser {
    void operator()(USet* s) const { uset_close(s); }
};

// Calls take(code points) for each string of the set and for each code point of its ranges.
template <typename Take>
bool ForEachItem(const USet* set, Take take) {
    for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &start, &end, text, 64, &status);
        if (U_FAILURE(status)) {
            return false;
        }
        if (length == 0) {
            for (UChar32 c = start; c <= end && c < static_cast<UChar32>(kFastEnd); ++c) {
                take(std::vector<UChar32>{c});
            }
            continue;
        }
        std::vector<UChar32> codePoints;
        for (int32_t pos = 0; pos < length;) {
            UChar32 c = 0;
            U16_NEXT(text, pos, length, c);
            codePoints.push_back(c);
        }
        take(codePoints);
    }
    return true;
}

bool InTable(UChar32 c) {
    return c >= 0 && c < static_cast<UChar32>(kFastEnd);
}

FastTable ReadFastTable() {
    FastTable table;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, CollatorCloser> primary(ucol_open(kCollatorLocale, &status));
    const std::unique_ptr<UCollator, CollatorCloser> secondary(ucol_open(kCollatorLocale, &status));
    const std::unique_ptr<USet, SetCloser> contractions(uset_openEmpty());
    const std::unique_ptr<USet, SetCloser> expansions(uset_openEmpty());
    if (U_FAILURE(status) || primary == nullptr || secondary == nullptr || contractions == nullptr ||
        expansions == nullptr) {
        return table;
    }
    ucol_setStrength(primary.get(), UCOL_PRIMARY);
    ucol_getContractionsAndExpansions(primary.get(), contractions.get(), expansions.get(), true, &status);

    // The units to weigh: single code points that do not expand, and contractions of two.
    std::vector<std::u16string> units;
    std::vector<std::pair<char32_t, char32_t>> longer;  // the first two of longer contractions
    bool read = U_SUCCESS(status) && ForEachItem(contractions.get(), [&](const std::vector<UChar32>& cps) {
                    for (size_t i = 0; i < cps.size(); ++i) {
                        if (InTable(cps[i]) && i + 1 < cps.size()) {
                            table.leads[cps[i]] = true;
                        }
                        if (InTable(cps[i]) && i > 0) {
                            table.follows[cps[i]] = true;
                        }
                    }
                    if (cps.size() >= 2 && InTable(cps[0]) && InTable(cps[1])) {
                        if (cps.size() == 2) {
                            units.push_back({static_cast<char16_t>(cps[0]), static_cast<char16_t>(cps[1])});
                        } else {
                            longer.emplace_back(cps[0], cps[1]);
                        }
                    }
                });
    bool expanding[kFastEnd] = {};
    read = read && ForEachItem(expansions.get(), [&](const std::vector<UChar32>& cps) {
               if (cps.size() == 1 && InTable(cps[0])) {
                   expanding[cps[0]] = true;
               }
           });
    if (!read) {
        return FastTable{};
    }
    // A contraction that expands (l with a middle dot) is left to ICU as a longer one is.
    std::erase_if(units, [&](const std::u16string& u) {
        if (uset_containsString(expansions.get(), reinterpret_cast<const UChar*>(u.data()), 2) == 0) {
            return false;
        }
        longer.emplace_back(u[0], u[1]);
        return true;
    });
    for (char32_t c = 0; c < kFastEnd; ++c) {
        if (!expanding[c]) {
            units.push_back({static_cast<char16_t>(c)});
        }
    }

    // Each unit's sort keys at the first level and at the first two, ranked among all units'; an
    // ignorable unit has an empty primary key and keeps primary rank 0.
    const auto key = [](const UCollator* collator, const std::u16string& unit) {
        uint8_t bytes[64];
        const int32_t n =
            ucol_getSortKey(collator, reinterpret_cast<const UChar*>(unit.data()),
                            static_cast<int32_t>(unit.size()), bytes, static_cast<int32_t>(sizeof bytes));
        return n > 0 && n <= static_cast<int32_t>(sizeof bytes)
                   ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n))
                   : std::string();
    };
    std::vector<Weights> weights(units.size());
    const auto rank = [&](const UCollator* collator, uint16_t Weights::*field) {
        std::vector<std::pair<std::string, size_t>> keys;
        for (size_t i = 0; i < units.size(); ++i) {
            std::string k = key(collator, units[i]);
            if (k.size() > 1 && k[0] != '\x01') {
                keys.emplace_back(std::move(k), i);
            }
        }
        std::sort(keys.begin(), keys.end());
        uint16_t r = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            r = static_cast<uint16_t>(r + (i == 0 || keys[i].first != keys[i - 1].first ? 1 : 0));
            weights[keys[i].second].*field = r;
        }
    };
    rank(primary.get(), &Weights::primary);
    rank(secondary.get(), &Weights::secondary);
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].size() == 1) {
            table.single[units[i][0]] = weights[i];
        } else {
            table.pairs.push_back({units[i][0], units[i][1], weights[i]});
        }
    }
    for (const auto& [first, second] : longer) {
        table.pairs.push_back({first, second, Weights{}});
    }
    return table;
}

const FastTable& Table() {
    static const FastTable table = ReadFastTable();
    return table;
}

// The code point of the table at pos, or kNotFast (end of text, another code point, broken UTF-8).
char32_t FastCodePoint(std::string_view text, size_t pos) {
    if (pos >= text.size()) {
        return kNotFast;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return lead;
    }
    // Two-byte forms; C0 and C1 would be over-long. Lead byte C9 also starts U+0250-U+027F, past the
    // table.
    if (lead < 0xC2 || lead > 0xC9 || pos + 1 >= text.size()) {
        return kNotFast;
    }
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    const char32_t c = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
    return (trail & 0xC0) == 0x80 && c < kFastEnd ? c : kNotFast;
}

size_t Utf8Bytes(char32_t c) {
    return c < 0x80 ? 1 : 2;
}

// The collation unit at pos and its length in bytes; no primary weight where the table cannot
// tell: a code point outside it, broken UTF-8, a contraction of more than two or one that reaches
// outside the table (a combining mark).
struct Unit {
    Weights weights;
    size_t bytes = 0;
};

Unit ReadUnit(const FastTable& table, std::string_view text, size_t pos) {
    const char32_t c = FastCodePoint(text, pos);
    if (c == kNotFast) {
        return {};
    }
    const size_t next = pos + Utf8Bytes(c);
    if (next == text.size()) {
        return {table.single[c], next - pos};
    }
    const char32_t f = FastCodePoint(text, next);
    if (f == kNotFast) {
        return {};
    }
    if (!table.leads[c] || !table.follows[f]) {
        return {table.single[c], next - pos};
    }
    const auto pair = std::find_if(table.pairs.begin(), table.pairs.end(),
                                   [&](const Pair& p) { return p.first == c && p.second == f; });
    if (pair == table.pairs.end()) {
        return {table.single[c], next - pos};
    }
    const size_t after = next + Utf8Bytes(f);
    if (after < text.size()) {
        const char32_t g = FastCodePoint(text, after);
        if (g == kNotFast || (table.leads[f] && table.follows[g])) {
            return {};
        }
    }
    return {pair->weights, after - pos};
}

bool ContinuationByte(std::string_view text, size_t pos) {
    return pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80;
}

// The comparison where the table decides it, else kAskIcu. The texts share their bytes up to the
// first that differs; from the start of the code point holding it, backed up past code points that
// may begin a contraction, the texts are compared unit by unit. The shared part before weighs the
// same in both, so the first primary weights that differ decide; where all are equal, the texts
// are equal if every unit also weighs as its partner at the second level.
int FastCompare(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    size_t at = 0;
    // Eight bytes at a time: sorted neighbours share long beginnings.
    for (uint64_t x = 0, y = 0; at + 8 <= common; at += 8) {
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) {
            break;
        }
    }
    while (at < common && a[at] == b[at]) {
        ++at;
    }
    if (at == a.size() && at == b.size()) {
        return 0;
    }
    while (at > 0 && (ContinuationByte(a, at) || ContinuationByte(b, at))) {
        --at;
    }
    const FastTable& table = Table();
    while (at > 0) {
        const auto last = static_cast<unsigned char>(a[at - 1]);
        const char32_t before = last < 0x80 ? last : (at >= 2 ? FastCodePoint(a, at - 2) : kNotFast);
        if (before == kNotFast || (last >= 0x80 && before < 0x80)) {
            return kAskIcu;
        }
        if (!table.leads[before]) {
            break;
        }
        at -= Utf8Bytes(before);
    }
    bool secondaryDiffers = false;
    for (size_t i = at, j = at;;) {
        const bool aEnds = i == a.size();
        const bool bEnds = j == b.size();
        if (aEnds && bEnds) {
            return secondaryDiffers ? kAskIcu : 0;
        }
        const Unit u = aEnds ? Unit{} : ReadUnit(table, a, i);
        const Unit v = bEnds ? Unit{} : ReadUnit(table, b, j);
        if ((!aEnds && u.weights.primary == 0) || (!bEnds && v.weights.primary == 0)) {
            return kAskIcu;
        }
        if (u.weights.primary != v.weights.primary) {
            return u.weights.primary < v.weights.primary ? -1 : 1;
        }
        secondaryDiffers = secondaryDiffers || u.weights.secondary != v.weights.secondary;
        i += u.bytes;
        j += v.bytes;
    }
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

size_t GraphemePrefixBytes(std::string_view text, size_t maxBytes, size_t maxChars) {
    const size_t limit = Utf8PrefixBytes(text, maxBytes, maxChars);
    if (limit == text.size()) {
        return limit;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> ut(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> letters(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status),
                                                                   &ubrk_close);
    if (U_FAILURE(status)) {
        return 0;
    }
    ubrk_setUText(letters.get(), ut.get(), &status);
    // The last boundary at or before the limit, which stands between code points (native offsets
    // are bytes of the UTF-8 text).
    const auto end = static_cast<int32_t>(limit);
    const int32_t at = ubrk_isBoundary(letters.get(), end) ? end : ubrk_preceding(letters.get(), end);
    return U_FAILURE(status) || at == UBRK_DONE ? 0 : static_cast<size_t>(at);
}

std::string VisibleText(std::string_view text) {
    const size_t kept = RightTrimBlanks(text).size();
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const char32_t c = DecodeUtf8(text, pos);
        const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
        const bool unseen = start >= kept || type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
                            type == U_COMBINING_SPACING_MARK || type == U_FORMAT_CHAR || type == U_CONTROL_CHAR ||
                            type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE ||
                            type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
                            (type == U_SPACE_SEPARATOR && c != U' ') ||
                            u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
        if (unseen) {
            char mark[16];
            std::snprintf(mark, sizeof mark, "<U+%04X>", static_cast<unsigned>(c));
            out += mark;
        } else {
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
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

int CollateCompare(std::string_view a, std::string_view b) {
    a = RightTrimBlanks(a);
    b = RightTrimBlanks(b);
    const int fast = FastCompare(a, b);
    return fast != kAskIcu ? fast : IcuCompare(a, b);
}

std::string CollatorVersion() {
    UVersionInfo version;
    ucol_getVersion(Collator(), version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return text;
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

std::u32string FoldForLike(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char c : text) {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + ('a' - 'A')) : static_cast<char32_t>(c));
        }
        return out;
    }
    // Bytes that are no UTF-8 become U+FFFD, as the server never stores them.
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8WithSub(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                         &status);
    std::u16string utf16(static_cast<size_t>(units), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(utf16.data()), units, nullptr, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    // Lower case may lengthen a text (İ gives i and a combining dot): room for three units a unit.
    std::u16string lower(utf16.size() * 3 + 1, u'\0');
    status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<int32_t>(lower.size()),
                                        reinterpret_cast<const UChar*>(utf16.data()), units, "", &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU lower case: %s\n", u_errorName(status));
        std::abort();
    }
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U16_NEXT(lower.data(), i, length, c);
        out.push_back(c == U'ς' ? U'σ' : static_cast<char32_t>(c));
    }
    return out;
}

bool LikeFolded(std::string_view text, std::string_view pattern) {
    const std::u32string t = FoldForLike(text);
    const std::u32string p = FoldForLike(pattern);
    return LikeMatch(t.data(), t.size(), p.data(), p.size());
}

}  // namespace sql
