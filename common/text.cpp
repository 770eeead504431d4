/*
 * Text helpers for UTF-8 in C buffers and std::string, followed by hex, path and file checks.
 * Trimming and cutting work on views into the caller's text; the in-place functions write such a
 * view back through Shrink. Results that may grow are built in a std::string and stored by
 * StoreIfFits, which refuses what is too long, while StrCopyBounded cuts at a character boundary.
 * Positions and lengths passed in count characters, buffer sizes count bytes. Formatting switches
 * the calling thread to the C locale for its duration.
 */
#include "common/text.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/paths/paths.h"

// Set by StoreProgramFolder; empty before that and after a path without a folder.
std::string ProgramFolder;

namespace {

bool IsContinuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx, and any other byte begins a character. In
    // "č", C4 8D, the second byte gives 8D & C0 = 80 and is not counted.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string_view View(const char* text) {
    // Building a string_view from a null pointer is undefined, so null becomes the empty view here
    // and callers need no test of their own.
    return text ? std::string_view(text) : std::string_view();
}

// Bytes taken by the first chars characters; none for a count below 1.
size_t CharsToBytes(std::string_view text, int chars) {
    // The sign is tested before the cast, since a negative count would turn into a huge size_t and
    // take the whole text.
    return chars <= 0 ? 0 : Utf8PrefixBytes(text, static_cast<size_t>(chars));
}

// Characters before byte offset (a character boundary).
int CharsBefore(std::string_view text, size_t offset) {
    return static_cast<int>(Utf8Length(text.substr(0, offset)));
}

// Writes a result over a text that may be longer; the result is never longer than the text.
void Shrink(char* text, std::string_view result) {
    // Most fetched texts have nothing to trim: leave them without a write.
    if (result.data() == text && text[result.size()] == '\0') {
        return;
    }
    if (!result.empty()) {
        // result may lie inside text and overlap its target, hence memmove. The terminator has to
        // come after the move: for "  ab" it belongs at index 2, where the "a" still stands before
        // the move.
        std::memmove(text, result.data(), result.size());
    }
    text[result.size()] = '\0';
}

// Stores a result that may be longer than what dest holds now; refuses what does not fit.
int StoreIfFits(char* dest, size_t cap, const std::string& result) {
    // The terminator needs one byte more, so 9 bytes need a cap of 10. A refused result leaves
    // dest as it was.
    if (dest == nullptr || result.size() + 1 > cap) {
        return 0;
    }
    std::memcpy(dest, result.c_str(), result.size() + 1);
    return 1;
}

std::string_view TrimLeading(std::string_view text, bool tabs) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (tabs && text[start] == '\t'))) {
        ++start;
    }
    return text.substr(start);
}

// StrTrim's rule on one text: the trailing trim removes tabs, and blanks other than the first
// character.
std::string_view TrimView(std::string_view text, int mode) {
    // Mode 0 trims both ends, 1 the end only and 2 the start only; any other mode returns the text
    // unchanged.
    if (mode < 0 || mode > 2) {
        return text;
    }
    if (mode != 1) {
        text = TrimLeading(text, true);
    }
    if (mode != 2) {
        size_t end = text.size();
        // With end > 1 a text of three blanks keeps one in mode 1. In mode 0 the leading trim has
        // already emptied it.
        while (end > 0 && (text[end - 1] == '\t' || (text[end - 1] == ' ' && end > 1))) {
            --end;
        }
        text = text.substr(0, end);
    }
    return text;
}

// Takes off one line end and not a run of them: "a\n\n" becomes "a\n". A lone carriage return in
// last place stays.
std::string_view CutCrLfView(std::string_view text) {
    const size_t n = text.size();
    if (n >= 2 && text[n - 2] == '\r') {
        return text.substr(0, n - 2);
    }
    if (n >= 1 && text[n - 1] == '\n') {
        return text.substr(0, n - 1);
    }
    return text;
}

std::string_view TrimByView(std::string_view text, char mode) {
    if (mode == 'R' || mode == 'A') {
        // The line end goes first because it hides the blanks before it: "ab  \r\n" becomes "ab  "
        // and then "ab". Tabs stay in all modes of this function, unlike in TrimView.
        text = CutCrLfView(text);
        while (!text.empty() && text.back() == ' ') {
            text.remove_suffix(1);
        }
    }
    if (mode == 'L' || mode == 'A') {
        text = TrimLeading(text, false);
    }
    return text;
}

std::string_view FirstChars(std::string_view text, int n) {
    return text.substr(0, CharsToBytes(text, n));
}

// Made once and never freed: threads may still format while the program ends.
locale_t CNumericLocale() {
    static const locale_t kC = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return kC;
}

}  // namespace

// A fixed set of bytes, so the answer does not depend on the locale, and the bytes of UTF-8
// characters beyond ASCII do not count as blank.
bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view LeftTrimmedView(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlankChar(text[start])) {
        ++start;
    }
    return text.substr(start);
}

std::string_view RightTrimmedView(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlankChar(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

// The view points into the text passed in, which has to outlive it. A text of blanks alone gives
// an empty view.
std::string_view TrimmedView(std::string_view text) {
    return RightTrimmedView(LeftTrimmedView(text));
}

std::string TrimmedText(std::string_view text) {
    return std::string(TrimmedView(text));
}

std::string RightTrimmedText(std::string_view text) {
    return std::string(RightTrimmedView(text));
}

bool IsBlankText(std::string_view text) {
    return TrimmedView(text).empty();
}

bool IsBlankText(const char* text) {
    return text == nullptr || IsBlankText(std::string_view(text));
}

void TrimTextInPlace(char* text) {
    if (text != nullptr) {
        Shrink(text, TrimmedView(text));
    }
}

void RightTrimTextInPlace(char* text) {
    if (text != nullptr) {
        Shrink(text, RightTrimmedView(text));
    }
}

// uselocale changes the calling thread only, so the object must be destroyed on the thread that
// made it, and nested ones in reverse order.
ScopedCNumbers::ScopedCNumbers() : previous_(nullptr) {
    if (locale_t c = CNumericLocale()) {
        previous_ = uselocale(c);
    }
}

ScopedCNumbers::~ScopedCNumbers() {
    // A thread without a locale of its own gets LC_GLOBAL_LOCALE back from uselocale, which is not
    // null. Null therefore means that nothing was switched and nothing needs to be restored.
    if (previous_ != nullptr) {
        uselocale(static_cast<locale_t>(previous_));
    }
}

std::string StrVPrintf(const char* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    ScopedCNumbers cNumbers;
    va_list measure;
    // Formats twice, first to measure and then to write. vsnprintf uses up the va_list it is
    // given, so the measuring pass works on a copy.
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A format error and an empty result both end as an empty string.
    if (needed <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(needed), '\0');
    // The size plus one lets vsnprintf put its terminator on the string's own, so no character is
    // lost.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string StrPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = StrVPrintf(format, args);
    va_end(args);
    return text;
}

// Returns the bytes stored in dest without the terminator, not the length the full text would have
// had. A null format or a format error leaves an empty text and returns 0.
size_t StrPrintfTo(char* dest, size_t cap, const char* format, ...) {
    if (dest == nullptr || cap == 0) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    int n = -1;
    if (format != nullptr) {
        ScopedCNumbers cNumbers;
        n = std::vsnprintf(dest, cap, format, args);
    }
    va_end(args);
    if (n < 0) {
        dest[0] = '\0';
        return 0;
    }
    // n is the length of the uncut text, so it can be larger than what dest holds.
    size_t length = std::min(static_cast<size_t>(n), cap - 1);
    if (static_cast<size_t>(n) >= cap) {
        // The C library cuts at a byte: drop a character left incomplete.
        size_t lead = length;
        // Walks back from the cut to the last lead byte and compares the bytes it announces with
        // those present. "abč" is 61 62 C4 8D; with cap 4 three bytes are stored, C4 needs 2 and
        // has 1, so length drops to 2 and "ab" remains.
        while (lead > 0 && IsContinuation(dest[lead - 1])) {
            --lead;
        }
        if (lead > 0) {
            const auto byte = static_cast<unsigned char>(dest[lead - 1]);
            const size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length - (lead - 1) < need) {
                length = lead - 1;
            }
        }
        dest[length] = '\0';
    }
    return length;
}

size_t Utf8Length(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// Walks from one lead byte to the next, which fixes the length of the character, and rebuilds its
// code from 6 bits per continuation byte. An empty text is valid.
bool Utf8Valid(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        uint32_t lowest = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2, code = byte & 0x1F, lowest = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3, code = byte & 0x0F, lowest = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4, code = byte & 0x07, lowest = 0x10000;
        } else {
            // A continuation byte without a lead byte, or a byte from F8 up, cannot start a
            // character.
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // lowest is the smallest code that needs this many bytes, so longer spellings fail: C0 80
        // decodes to 0, below 0x80. The range D800 to DFFF is kept for UTF-16 surrogates and is no
        // character.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

size_t Utf8PrefixBytes(std::string_view text, size_t chars) {
    size_t offset = 0;
    while (offset < text.size()) {
        if (!IsContinuation(text[offset])) {
            // The count is tested at the start of the next character, so the continuation bytes of
            // the last one are still taken. For "čas" and 1 the loop stops at "a" with offset 2. A
            // count beyond the text gives its full size.
            if (chars == 0) {
                break;
            }
            --chars;
        }
        ++offset;
    }
    return offset;
}

char* StrCopyBounded(char* dest, size_t cap, std::string_view text) {
    if (dest == nullptr || cap == 0) {
        return dest;
    }
    size_t n = text.size();
    if (n > cap - 1) {
        n = cap - 1;
        // text[n] is the first byte left out; if it continues a character, the cut moves back to
        // that character's start. "ačš" has 5 bytes: with cap 5, n starts at 4 on the second byte
        // of "š" and falls to 3, leaving "ač".
        while (n > 0 && IsContinuation(text[n])) {
            --n;
        }
    }
    if (n > 0) {
        // memmove allows text to be a part of dest.
        std::memmove(dest, text.data(), n);
    }
    dest[n] = '\0';
    return dest;
}

void StrTrim(char* text, int mode) {
    if (text != nullptr && *text != '\0') {
        Shrink(text, TrimView(text, mode));
    }
}

// Only the first letter of mode counts: R for the end, L for the start, A for both. Other letters
// change nothing, and the pointer comes back in any case, null included.
char* StrTrimBy(char* text, const char* mode) {
    if (text != nullptr && *text != '\0' && mode != nullptr) {
        Shrink(text, TrimByView(text, mode[0]));
    }
    return text;
}

void StrCutCrLf(char* text) {
    if (text != nullptr) {
        Shrink(text, CutCrLfView(text));
    }
}

// Trims text itself and returns its length in bytes, not characters; null gives 1. The "R" trim
// cuts a line end again, so "ab\n\n" loses both.
int StrRTrimLen(char* text) {
    if (text == nullptr) {
        return 1;
    }
    StrCutCrLf(text);
    StrTrimBy(text, "R");
    return static_cast<int>(std::strlen(text));
}

// Changes its argument: text stays trimmed afterwards, and the path functions below build on that.
// The line end is cut after the trim, so "  \r\n" counts as blank. Null is blank too.
int StrIsBlank(char* text) {
    if (text == nullptr) {
        return 1;
    }
    StrTrim(text, 0);
    StrCutCrLf(text);
    return *text == '\0' ? 1 : 0;
}

// Leaves the text alone, unlike StrIsBlank. Empty and null texts give 1, a tab gives 0.
int StrIsSpaces(const char* text) {
    const std::string_view t = View(text);
    return t.find_first_not_of(' ') == std::string_view::npos ? 1 : 0;
}

char* StrCopyRTrim(char* dest, size_t cap, const char* src) {
    // Copied before the trim, so blanks that come last only because of the cut at cap go as well.
    StrCopyBounded(dest, cap, View(src));
    return StrTrimBy(dest, "R");
}

// start counts from 1, and a length of 0 means the rest of the text. "račun" from 3 with length 2
// gives "ču", which is 3 bytes. A start outside the text or a negative length gives an empty dest.
char* StrMid(char* dest, size_t cap, const char* text, int start, int length) {
    const std::string_view t = View(text);
    const int chars = static_cast<int>(Utf8Length(t));
    if (start < 1 || start > chars || length < 0) {
        return StrCopyBounded(dest, cap, {});
    }
    const std::string_view rest = t.substr(CharsToBytes(t, start - 1));
    return StrCopyBounded(dest, cap, length == 0 ? rest : FirstChars(rest, length));
}

char* StrLeft(char* dest, size_t cap, const char* text, int n) {
    // Handled here because StrMid would take a length of 0 as the whole rest.
    return n < 1 ? StrCopyBounded(dest, cap, {}) : StrMid(dest, cap, text, 1, n);
}

char* StrRight(char* dest, size_t cap, const char* text, int n) {
    const std::string_view t = View(text);
    const int chars = static_cast<int>(Utf8Length(t));
    // More characters than the text has give an empty result, whereas StrLeft returns the whole
    // text then.
    if (n <= 0 || n > chars) {
        return StrCopyBounded(dest, cap, {});
    }
    return StrCopyBounded(dest, cap, t.substr(CharsToBytes(t, chars - n)));
}

int StrPos(const char* needle, const char* text) {
    const std::string_view n = View(needle);
    const std::string_view t = View(text);
    // find would report an empty needle at offset 0, so it is ruled out first. Positions count
    // characters from 1 and 0 means not found: "n" in "račun" lies at byte 5 but gives 5, since
    // four characters precede it.
    const size_t at = n.empty() ? std::string_view::npos : t.find(n);
    return at == std::string_view::npos ? 0 : CharsBefore(t, at) + 1;
}

int StrRPos(const char* needle, const char* text) {
    const std::string_view n = View(needle);
    const std::string_view t = View(text);
    const size_t at = n.empty() ? std::string_view::npos : t.rfind(n);
    return at == std::string_view::npos ? 0 : CharsBefore(t, at) + 1;
}

int StrContainsBoth(const char* a, const char* b, const char* text) {
    return (StrPos(a, text) > 0 && StrPos(b, text) > 0) ? 1 : 0;
}

// Searches for tag as plain text and takes what lies between the last ">" after it and the next
// "<". For "Iznos" in "<Iznos>12,50</Iznos>" that is "12,50". dest is emptied first, so it holds
// no old value when 0 is returned.
int XmlTagValue(const char* tag, char* dest, size_t cap, const char* text) {
    const std::string_view t = View(text);
    const std::string_view tagText = View(tag);
    StrCopyBounded(dest, cap, {});
    const size_t at = tagText.empty() ? std::string_view::npos : t.find(tagText);
    if (at == std::string_view::npos) {
        return 0;
    }
    size_t open = std::string_view::npos;
    size_t close = std::string_view::npos;
    for (size_t i = at + 1; i < t.size(); ++i) {
        if (t[i] == '>') {
            close = i;
        } else if (t[i] == '<') {
            open = i;
            // A "<" counts only once a ">" has been seen; one before that merely moves open.
            if (close != std::string_view::npos) {
                StrCopyBounded(dest, cap, t.substr(close + 1, open - close - 1));
                return 1;
            }
        }
    }
    return 0;
}

void StrDropLeft(char* text, int n) {
    // A count beyond the text leaves it unchanged, while the exact length empties it. The trim
    // follows the cut: "12 abc" less 2 becomes "abc".
    if (text == nullptr || *text == '\0' || n > static_cast<int>(Utf8Length(text))) {
        return;
    }
    const std::string_view t(text);
    Shrink(text, t.substr(CharsToBytes(t, n)));
    StrTrim(text, 2);
}

void StrKeepLeft(char* text, int n) {
    if (text == nullptr || *text == '\0' || n > static_cast<int>(Utf8Length(text))) {
        return;
    }
    text[CharsToBytes(text, n)] = '\0';
    // Blanks at the start count toward n before they are trimmed: "  abc" cut to 3 leaves "a".
    StrTrim(text, 2);
}

int StrIsDigits(const char* text) {
    const std::string_view t = View(text);
    // all_of holds for no characters at all, so empty and null texts give 1.
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) ? 1 : 0;
}

int IsTenDigitText(const char* text) {
    const std::string trimmed(TrimView(View(text), 0));
    return (trimmed.size() == 10 && StrIsDigits(trimmed.c_str())) ? 1 : 0;
}

// Accepts an optional minus in first place, digits and one separator, and turns a decimal comma
// into a point in place: "12,5" becomes "12.5". Null and empty texts pass.
int NumTextNormalize(char* text, int decimalsAllowed) {
    if (text == nullptr) {
        return 1;
    }
    bool separatorSeen = false;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        char& c = text[i];
        if (!decimalsAllowed && (c == ',' || c == '.')) {
            return 0;
        }
        if ((c == '-' && i != 0) || (c == '.' && separatorSeen)) {
            return 0;
        }
        if (c == ',' && !separatorSeen) {
            c = '.';
            separatorSeen = true;
        } else if (c == '.') {
            separatorSeen = true;
        }
        // Also catches a second comma, which was not changed above because a separator had already
        // been seen.
        if (c != '-' && c != '.' && (c < '0' || c > '9')) {
            return 0;
        }
    }
    return 1;
}

int NumTextPadDecimals(char* text, size_t cap, int n) {
    if (text == nullptr || n < 1) {
        return 1;
    }
    std::string result(text);
    size_t point = result.find('.');
    if (point == std::string::npos) {
        point = result.size();
        result += '.';
    }
    // Pads with zeros or cuts without rounding: for n = 2, "7" becomes "7.00" and "1.999" becomes
    // "1.99".
    result.resize(point + 1 + static_cast<size_t>(n), '0');
    return StoreIfFits(text, cap, result);
}

std::string StrRepeat(int n, const char* text) {
    constexpr size_t kMaxChars = 127;
    const std::string_view unit = View(text);
    const size_t unitChars = Utf8Length(unit);
    if (n <= 0 || unitChars == 0) {
        return {};
    }
    // The result stays within 127 characters and holds whole units only: "ab" 100 times is limited
    // to 127 / 2 = 63 units, 126 characters. The test for an empty unit above prevents a division
    // by zero.
    const size_t times = std::min(static_cast<size_t>(n), kMaxChars / unitChars);
    std::string out;
    out.reserve(times * unit.size());
    for (size_t i = 0; i < times; ++i) {
        out += unit;
    }
    return out;
}

std::string StrSpaces(int n) {
    return std::string(static_cast<size_t>(std::clamp(n, 0, 127)), ' ');
}

namespace {

int CenterWidth(int width) {
    // Keeps the width from going negative, which the casts to size_t in both centring functions
    // could not take.
    return std::clamp(width, 0, 255);
}

}  // namespace

std::string StrCenter(const char* text, int width) {
    width = CenterWidth(width);
    const std::string_view t = TrimView(View(text), 0);
    const int length = static_cast<int>(Utf8Length(t));
    if (length > width) {
        return std::string(FirstChars(t, width));
    }
    // An odd blank goes to the right: "abc" in width 8 gets 2 on the left and 3 on the right.
    const int left = (width - length) / 2;
    return std::string(static_cast<size_t>(left), ' ') + std::string(t) +
           std::string(static_cast<size_t>(width - left - length), ' ');
}

int StrCenterInPlace(char* text, size_t cap, int width) {
    if (text == nullptr) {
        return 0;
    }
    width = CenterWidth(width);
    const std::string_view t = TrimView(text, 0);
    const int length = static_cast<int>(Utf8Length(t));
    std::string result;
    if (length > width) {
        result = FirstChars(t, width);
    } else {
        // Pads on the left alone, so "abc" in width 8 becomes 5 characters. t still points into
        // text, so the result is built apart and stored at the end.
        result = std::string(static_cast<size_t>((width - length) / 2), ' ') + std::string(t);
    }
    // Mode 1 shortens at the end only, so the size of the trimmed view is the new length.
    result.resize(TrimView(result, 1).size());
    return StoreIfFits(text, cap, result);
}

void StrCutAtDot(char* text) {
    if (text == nullptr) {
        return;
    }
    // Cuts at the first dot, so "a.b.c" becomes "a"; PathFileTitle looks for the last one.
    if (char* dot = std::strchr(text, '.')) {
        *dot = '\0';
    }
    StrTrim(text, 0);
}

// Doubles each single quote and adds none around the text: "it's" becomes "it''s" and needs a cap
// of 6. If it does not fit, text stays unchanged and 0 is returned.
int SqlQuote(char* text, size_t cap) {
    if (text == nullptr) {
        return 0;
    }
    std::string result;
    for (const char* p = text; *p != '\0'; ++p) {
        result += *p;
        if (*p == '\'') {
            result += '\'';
        }
    }
    return StoreIfFits(text, cap, result);
}

// Mode 1 removes the word if it is there and adds it if not, 2 only removes, 3 only adds, and
// other modes just look. Returns the word's position before the edit, counted from 1, 0 if it was
// absent, or -1 if it could not be added for lack of room. Both texts are trimmed in place in each
// mode.
int WordListEdit(char* list, size_t listCap, char* word, int mode) {
    if (list == nullptr || word == nullptr) {
        return 0;
    }
    StrTrimBy(list, "A");
    StrTrimBy(word, "A");
    if (*word == '\0') {
        return 0;
    }
    // Appended piece by piece: g++ 12 misreports "a" + string + "b" at -O2 (-Wrestrict).
    std::string framed(1, ' ');
    framed.append(list).append(1, ' ');
    std::string needle(1, ' ');
    needle.append(word).append(1, ' ');
    // The blanks on both sides make this a match of whole words, so "BC" is not found in "ABC D".
    // In "A BC D" the match is at 2 of the framed text, which gives position 3.
    const size_t at = framed.find(needle);
    // The framing blank before the list and the one before the word cancel out.
    const int position = at == std::string::npos ? 0 : CharsBefore(framed, at) + 1;
    if (position == 0 && (mode == 1 || mode == 3)) {
        std::string added(list);
        added.append(1, ' ').append(word);
        if (!StoreIfFits(list, listCap, std::string(TrimByView(added, 'A')))) {
            return -1;
        }
    } else if (position > 0 && (mode == 1 || mode == 2)) {
        std::string removed = framed;
        // The blank before the word stays to part its neighbours: " A BC D " becomes " A D " and
        // is trimmed to "A D".
        removed.erase(at + 1, needle.size() - 1);
        Shrink(list, TrimByView(removed, 'A'));
    }
    return position;
}

int StrSetPrefix3(char* dest, size_t cap, const char* text, const char* prefix) {
    const std::string_view t = View(text);
    const std::string result =
        std::string(FirstChars(View(prefix), 3)) + std::string(t.substr(CharsToBytes(t, 3)));
    return StoreIfFits(dest, cap, result);
}

int MakeDocPrefix(int number, const char* kind, char* dest, size_t cap) {
    const std::string digits = std::to_string(number);
    std::string result(View(kind));
    // Appends the last two digits, so 2024 with "ZAK" gives "ZAK24". A number of one digit adds
    // nothing.
    if (digits.size() >= 2) {
        result += digits.substr(digits.size() - 2);
    }
    return StoreIfFits(dest, cap, result);
}

// Shortens a name to its first word and one more letter: "Novi List" becomes "Novi L.". The name
// is trimmed in place, and from 64 characters on the error text is returned in place of a result.
std::string NameShortForm(char* name) {
    if (name == nullptr) {
        return {};
    }
    StrTrim(name, 0);
    const std::string_view n(name);
    if (Utf8Length(n) >= 64) {
        return "Error - max 64 char";
    }
    const size_t blank = n.find(' ');
    if (blank == std::string_view::npos) {
        return std::string(n);
    }
    // The first word, the blank and the next character.
    const size_t end = blank + 1 + Utf8PrefixBytes(n.substr(blank + 1), 1);
    // The second word is a single character, so nothing is left out and no point is added.
    if (end >= n.size()) {
        return std::string(n);
    }
    return std::string(n.substr(0, end)) + ".";
}

std::string FirstWordCut(char* text, int n) {
    if (text == nullptr) {
        return {};
    }
    StrTrim(text, 0);
    const std::string_view t(text);
    if (Utf8Length(t) > 32) {
        return "Error - max 32 char";
    }
    // Cuts to n characters first and then at the first blank: "Gornji grad" gives "Gorn" for 4 and
    // "Gornji" for 8. Without a blank, find returns npos and substr takes all of head.
    const std::string_view head = FirstChars(t, n);
    return std::string(head.substr(0, head.find(' ')));
}

int BarcodeStripPrefix(const char* scanned, char* dest, size_t cap) {
    std::string_view code = View(scanned);
    if (!code.empty() && (code.back() == '\n' || code.back() == '\r')) {
        code.remove_suffix(1);
    }
    // "FF" has to be tested before "F", or "FF12345678" would lose one letter only and keep
    // "F12345678".
    if (code.substr(0, 2) == "FF") {
        code = FirstChars(code.substr(2), 8);
    } else if (code.substr(0, 1) == "F") {
        code = FirstChars(code.substr(1), 13);
    } else if (code.substr(0, 1) == "A" || code.substr(0, 1) == "*") {
        code.remove_prefix(1);
    } else if (code.substr(0, 2) == "E0") {
        code.remove_prefix(2);
    }
    StrCopyBounded(dest, cap, code);
    return 1;
}

int EscSeqLen(const void* bytes) {
    if (bytes == nullptr) {
        return 0;
    }
    // With no pair of zeros in 27 bytes DoubleNulLen returns 27, so the result is limited to 25.
    // Unless a pair comes earlier, all 27 bytes must be readable.
    return static_cast<int>(std::min<size_t>(DoubleNulLen(bytes, 27), 25));
}

size_t DoubleNulLen(const void* bytes, size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    // A single zero counts as data: 1B 00 41 00 00 has length 3. The bound i + 1 < size keeps the
    // second read inside the buffer. Null, or no pair found, gives size.
    for (size_t i = 0; b != nullptr && i + 1 < size; ++i) {
        if (b[i] == 0 && b[i + 1] == 0) {
            return i;
        }
    }
    return size;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

// Any character that is not a hex digit makes the whole result empty. The result may contain zero
// bytes, so its size counts and not strlen.
std::string HexToCString(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        out += static_cast<char>(high * 16 + low);
    }
    // An odd last digit is checked but not converted: "41424" gives "AB".
    if (hex.size() % 2 != 0 && HexDigit(hex.back()) < 0) {
        return {};
    }
    return out;
}

std::string BytesToHexString(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // A byte above 7F is negative where char is signed, and shifting it would give an index
        // before the table.
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

void PathStripFileName(char* path) {
    // Handles null and also trims path, so the search below runs on the trimmed text.
    if (StrIsBlank(path)) {
        return;
    }
    const size_t sep = std::string_view(path).find_last_of("/\\");
    if (sep != std::string_view::npos) {
        // The separator stays: "a/b.txt" becomes "a/". A path without one is left as it is.
        path[sep + 1] = '\0';
    }
}

char* PathFileTitle(char* path) {
    if (StrIsBlank(path)) {
        return path;
    }
    std::string_view p(path);
    const size_t sep = p.find_last_of("/\\");
    const std::string_view name = sep == std::string_view::npos ? p : p.substr(sep + 1);
    // Only a point in the file name starts an extension, not one in a folder name.
    const std::string_view title = name.substr(0, name.rfind('.'));
    // The title is a view into path and moves to its start: "/srv/v1.2/report.txt" becomes
    // "report". Without a point rfind gives npos and the whole name is kept.
    Shrink(path, FirstChars(title, 63));
    return path;
}

int StoreProgramFolder(const char* path) {
    std::string folder(View(path));
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const size_t sep = folder.rfind('/');
    if (sep == std::string::npos) {
        folder.clear();
    } else {
        // Cuts the file name and its separator, so "C:\\prog\\app.exe" gives "C:/prog". For "/app"
        // the slash itself is the folder and has to stay.
        folder.resize(sep == 0 ? 1 : sep);
    }
    ProgramFolder = folder;
    return TrimView(folder, 0).empty() ? 0 : 1;
}

// Opens the file, so the rights of the running process decide. The path is used as given, without
// MapPath.
int FileCanRead(const char* path) {
    if (path == nullptr) {
        return 0;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat info {};
    // A folder can be opened for reading too, so the type is checked on the open descriptor.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? 1 : 0;
}

// The size is -1 when there is no regular file or its size cannot be read; size may be null if
// only the answer matters.
int FileGetSize(const char* path, int64_t* size) {
    std::error_code ec;
    const bool regular = path != nullptr && std::filesystem::is_regular_file(path, ec);
    const auto bytes = regular ? std::filesystem::file_size(path, ec) : 0;
    const bool found = regular && !ec;
    if (size != nullptr) {
        *size = found ? static_cast<int64_t>(bytes) : -1;
    }
    return found ? 1 : 0;
}

int CreateDirIfMissing(const char* folder, int create) {
    const std::string path = MapPath(folder != nullptr ? folder : "");
    if (path.empty()) {
        return 0;
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return 1;
    }
    // With create at 0 the function only reports whether the folder exists.
    if (create == 0) {
        return 0;
    }
    std::filesystem::create_directories(path, error);
    // create_directories returns false for a folder that already exists, so its result is not
    // used. error must be tested first, because is_directory sets it anew.
    return !error && std::filesystem::is_directory(path, error) ? 1 : 0;
}

int FileExists(const char* path) {
    const std::string mapped = MapPath(path != nullptr ? path : "");
    if (mapped.empty()) {
        return 0;
    }
    glob_t found{};
    // The mapped path is a pattern, so "*.txt" gives 1 as soon as one name matches, and folders
    // count as well. The order of matches does not matter, hence GLOB_NOSORT.
    const int result = glob(mapped.c_str(), GLOB_NOSORT, nullptr, &found);
    const bool any = result == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any ? 1 : 0;
}
