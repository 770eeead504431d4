#pragma once
// Text helpers over NUL-terminated UTF-8 texts, the form in which every record holds its texts.
//
// Widths, counts and positions (1-based, 0 = not found) are in characters, never bytes, and no
// helper cuts inside a character. Blank means the space character.
//
// Helpers that write into a caller's array take its capacity (with the NUL), or deduce it from an
// array argument. Copies (StrMid, StrLeft, StrRight, StrCopyRTrim, XmlTagValue, BarcodeStripPrefix)
// are cut to the capacity at a character boundary. Helpers that make a text longer (SqlQuote,
// WordListEdit, NumTextPadDecimals, MakeDocPrefix, StrSetPrefix3, StrCenterInPlace) refuse a result
// that does not fit: they leave the destination as it was and report it in their result.
// A null text pointer counts as an empty text unless a helper says otherwise.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Free-form texts (typed fields, settings, file lines) as std::string.

// The one idea of blank of the free-form helpers: the ASCII white space characters (space, tab,
// CR, LF, VT, FF), never the locale's.
bool IsBlankChar(char c);
std::string_view TrimmedView(std::string_view text);
std::string_view RightTrimmedView(std::string_view text);
std::string_view LeftTrimmedView(std::string_view text);
std::string TrimmedText(std::string_view text);
std::string RightTrimmedText(std::string_view text);
// true for an empty text or one of blanks only.
bool IsBlankText(std::string_view text);
bool IsBlankText(const char* text);  // a null text is blank
// The same trims in place on a NUL-terminated text (null allowed).
void TrimTextInPlace(char* text);
void RightTrimTextInPlace(char* text);

// printf into a std::string, always in the C locale (a decimal point whatever LC_NUMERIC says), with
// no fixed buffer. An invalid format gives an empty text.
std::string StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StrVPrintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The same into a caller's array of capacity cap, cut at a character boundary; the length written.
size_t StrPrintfTo(char* dest, size_t cap, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Makes this thread format and read numbers in the C locale for the scope's lifetime, for library
// calls that follow LC_NUMERIC (vsnprintf, strtod) where no locale-free form is at hand.
class ScopedCNumbers {
public:
    ScopedCNumbers();
    ~ScopedCNumbers();
    ScopedCNumbers(const ScopedCNumbers&) = delete;
    ScopedCNumbers& operator=(const ScopedCNumbers&) = delete;

private:
    void* previous_;
};

// UTF-8 basics for the helpers of other modules.
size_t Utf8Length(std::string_view text);
// Bytes taken by the first chars characters (all of the text when it is shorter).
size_t Utf8PrefixBytes(std::string_view text, size_t chars);
// true when the text is well-formed UTF-8 (no stray, overlong, surrogate or cut sequences).
bool Utf8Valid(std::string_view text);
// Copies text into dest of capacity cap, cut at a character boundary; always terminated when cap > 0.
char* StrCopyBounded(char* dest, size_t cap, std::string_view text);
template <size_t N>
char* StrCopyBounded(char (&dest)[N], std::string_view text) {
    return StrCopyBounded(dest, N, text);
}

// Trims and blank tests, all in place.

// Mode 0: leading and trailing blanks and tabs; 1: trailing only; 2: leading only; other: no change.
// The trailing trim keeps a blank that is the first character, so blanks only keep one in mode 1.
void StrTrim(char* text, int mode);
// By the first letter of mode: 'R' StrCutCrLf then trailing blanks, 'L' leading blanks, 'A' both.
char* StrTrimBy(char* text, const char* mode);
// Drops a final line feed; independently, a carriage return second to last ends the text there.
void StrCutCrLf(char* text);
// StrCutCrLf and StrTrimBy 'R'; the remaining length in bytes (0 = blank). A null text gives 1.
int StrRTrimLen(char* text);
// StrTrim mode 0 and StrCutCrLf, in place; 1 when nothing is left or the text is null.
int StrIsBlank(char* text);
// 1 for a null or empty text or one of blanks only; the text is not changed.
int StrIsSpaces(const char* text);
char* StrCopyRTrim(char* dest, size_t cap, const char* src);
template <size_t N>
char* StrCopyRTrim(char (&dest)[N], const char* src) {
    return StrCopyRTrim(dest, N, src);
}

// Substrings and searching.

// length characters from the 1-based start (0 = to the end, cut at the end); a start outside the
// text or a negative length gives an empty text.
char* StrMid(char* dest, size_t cap, const char* text, int start, int length);
template <size_t N>
char* StrMid(char (&dest)[N], const char* text, int start, int length) {
    return StrMid(dest, N, text, start, length);
}
// The first n characters (all when fewer); n below 1 gives an empty text.
char* StrLeft(char* dest, size_t cap, const char* text, int n);
template <size_t N>
char* StrLeft(char (&dest)[N], const char* text, int n) {
    return StrLeft(dest, N, text, n);
}
// The last n characters; n of 0 or less, or more than the length, gives an empty text.
char* StrRight(char* dest, size_t cap, const char* text, int n);
template <size_t N>
char* StrRight(char (&dest)[N], const char* text, int n) {
    return StrRight(dest, N, text, n);
}
// Position of the first (last) occurrence, compared byte for byte; 0 when absent or needle empty.
int StrPos(const char* needle, const char* text);
int StrRPos(const char* needle, const char* text);
int StrContainsBoth(const char* a, const char* b, const char* text);
// The text between the first '>' and '<' pair after the tag; 1 when found, else 0 and an empty text.
int XmlTagValue(const char* tag, char* dest, size_t cap, const char* text);
template <size_t N>
int XmlTagValue(const char* tag, char (&dest)[N], const char* text) {
    return XmlTagValue(tag, dest, N, text);
}
// When n is at most the length: drops (keeps) the first n characters, then StrTrim mode 2.
void StrDropLeft(char* text, int n);
void StrKeepLeft(char* text, int n);

// Digits and number texts.

int StrIsDigits(const char* text);  // an empty text gives 1
int IsTenDigitText(const char* text);
// 1 when the text is a decimal number ('-' only first, one separator, none without decimals
// allowed); a decimal comma becomes a point in place. Empty and a lone '-' are valid.
int NumTextNormalize(char* text, int decimalsAllowed);
// Cuts (without rounding) or pads with zeros to exactly n decimals, adding the point when missing;
// nothing for n below 1. 0 when the result does not fit.
int NumTextPadDecimals(char* text, size_t cap, int n);
template <size_t N>
int NumTextPadDecimals(char (&text)[N], int n) {
    return NumTextPadDecimals(text, N, n);
}

// Padding and centring for fixed-width output.

// The text repeated n times, n cut to 127; only whole repetitions within 127 characters are kept.
std::string StrRepeat(int n, const char* text);
std::string StrSpaces(int n);  // n cut to 127
// Trimmed text centred in width (cut to 255): (width - length) / 2 blanks before it, the rest after;
// a longer text gives its first width characters.
std::string StrCenter(const char* text, int width);
// The same in place, without blanks on the right; 0 when the result does not fit.
int StrCenterInPlace(char* text, size_t cap, int width);
template <size_t N>
int StrCenterInPlace(char (&text)[N], int width) {
    return StrCenterInPlace(text, N, width);
}
// The text ends at its first '.', then StrTrim mode 0.
void StrCutAtDot(char* text);

// Quoting, word lists and prefixes.

// Doubles every single quote in place; 0 when the result does not fit. Statements of this system
// bind their values and never take a quoted literal; this is for other text formats.
int SqlQuote(char* text, size_t cap);
template <size_t N>
int SqlQuote(char (&text)[N]) {
    return SqlQuote(text, N);
}
inline int SqlQuoteCopy(char* text, size_t cap) {
    return SqlQuote(text, cap);
}

// A list of words separated by blanks in one text. Both texts are trimmed ('A') in place first.
// Mode 0 tests, 1 toggles, 2 removes, 3 adds. The result is the word's position in the trimmed list
// before any change (0 when absent or the word is empty), or -1 when an add would not fit the list.
int WordListEdit(char* list, size_t listCap, char* word, int mode);
template <size_t N>
int WordListEdit(char (&list)[N], char* word, int mode) {
    return WordListEdit(list, N, word, mode);
}

// dest := the text with its first three characters replaced by the first three of prefix.
// 0 when the result does not fit (dest unchanged); dest may be the text itself.
int StrSetPrefix3(char* dest, size_t cap, const char* text, const char* prefix);
template <size_t N>
int StrSetPrefix3(char (&dest)[N], const char* text, const char* prefix) {
    return StrSetPrefix3(dest, N, text, prefix);
}
// dest := kind followed by the last two characters of number printed "%d" (nothing for one digit):
// "DRP" and 2024 give DRP24. 0 when the result does not fit (dest unchanged).
int MakeDocPrefix(int number, const char* kind, char* dest, size_t cap);
template <size_t N>
int MakeDocPrefix(int number, const char* kind, char (&dest)[N]) {
    return MakeDocPrefix(number, kind, dest, N);
}

// The name trimmed in place; "Ivan Horvat" gives "Ivan H."; 64 characters or more give
// "Error - max 64 char".
std::string NameShortForm(char* name);
// The text trimmed in place, cut at its first blank among the first n characters, else after n
// characters; more than 32 characters give "Error - max 32 char".
std::string FirstWordCut(char* text, int n);
// Drops the reader's prefix of a scanned code: "FF" (then 8 characters kept), "F" (13 kept), "A",
// "*", "E0"; a final line end is cut first. Always 1.
int BarcodeStripPrefix(const char* scanned, char* dest, size_t cap);
template <size_t N>
int BarcodeStripPrefix(const char* scanned, char (&dest)[N]) {
    return BarcodeStripPrefix(scanned, dest, N);
}

// Byte sequences of device commands.

// Bytes before the first two consecutive NUL bytes among the first 27, at most 25. The command
// must end with a NUL pair or hold 27 bytes.
int EscSeqLen(const void* bytes);
// Bytes before the first two consecutive NUL bytes within the first size bytes; size when none.
size_t DoubleNulLen(const void* bytes, size_t size);
// Two hexadecimal digits per byte (either case); a lone last digit is ignored, and a text with any
// other character gives an empty result.
std::string HexToCString(std::string_view hex);
std::string BytesToHexString(std::string_view bytes);  // upper-case digits

// Paths and files. Both '/' and '\\' separate folders.

// When not blank (trimmed in place): ends after its last separator; without one it is unchanged.
void PathStripFileName(char* path);
// When not blank: the file name without its extension, at most 63 characters, in place.
char* PathFileTitle(char* path);

// The folder of the running program, case kept, with '/' separators; set by StoreProgramFolder.
extern std::string ProgramFolder;
// ProgramFolder := the path cut before its last separator; 1 when that folder is not blank.
int StoreProgramFolder(const char* path);

int FileCanRead(const char* path);  // a regular file that can be opened for reading
// 1 and the size of a regular file, or 0 and -1 when there is none.
int FileGetSize(const char* path, int64_t* size);
// 1 when the folder (a system path) exists or, with create nonzero, was created; else 0.
int CreateDirIfMissing(const char* folder, int create);
// 1 when a file or folder of that name (a system path; wildcards allowed) exists, else 0.
int FileExists(const char* path);
