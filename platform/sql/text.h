#pragma once
// UTF-8 text rules of the statement layer: bounded copies that never cut a character, blank
// trimming, case folding, and the order and equality of the text collation (Croatian letters
// included).

#include <cstddef>
#include <string>
#include <string_view>

namespace sql {

// Bytes of the longest prefix of text that holds at most maxChars characters and maxBytes bytes
// without cutting a character.
size_t Utf8PrefixBytes(std::string_view text, size_t maxBytes, size_t maxChars);

// The same prefix ended where one letter ends and the next begins: a letter keeps its combining
// marks (e + U+0301 stays whole or goes whole), so a cut never leaves a mark without its letter.
size_t GraphemePrefixBytes(std::string_view text, size_t maxBytes, size_t maxChars);

// The text with what print does not show spelled out as "<U+00AD>": combining marks, format and
// control characters, blanks other than the space, and blanks at the end. Two texts that look
// alike show what tells them apart.
std::string VisibleText(std::string_view text);

// Copies text into dest[destSize] (always NUL-terminated when destSize > 0), at most maxChars
// characters and destSize - 1 bytes, cut only between characters.
void CopyText(char* dest, size_t destSize, std::string_view text, size_t maxChars);

// Removes a character cut off at the end of a NUL-terminated text (after a bounded snprintf).
void Utf8FixTail(char* text);

size_t Utf8Length(std::string_view text);

// The code point that starts at pos, with pos moved past it. A stray byte, or the lead byte of a
// sequence cut off by the end, stands for itself and moves pos by one, so bad input still advances.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

std::string_view RightTrimBlanks(std::string_view text);

// Appends one code point to out in UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Ordering of the text collation brovan_ci, the same on SQLite, PostgreSQL and in the program:
// ICU's Croatian collation at secondary strength (blind to case, not to accents: e < é < f,
// ss < ß < st) after trailing blanks are trimmed; c < č < ć < d < dž < đ, lj after l, nj after n,
// š after s, ž after z. Only lj, Lj, LJ (nj, dž likewise) are digraphs: lJ is an l and a j.
int CollateCompare(std::string_view a, std::string_view b);

// The version of the collation's own rule above (locale, strength, trimming), and of SQLite's
// byte-order "C" (portable_functions.h). Raised with every change of either rule: a database keeps
// the version its indexes were built under and is reindexed when it differs.
inline constexpr int kCollationRuleVersion = 1;

// ICU's version of the collator the rule uses; it changes when an ICU update changes the order.
std::string CollatorVersion();

// The key under which texts the collation takes for equal group together: equal keys exactly
// where CollateCompare gives 0, and keys order as CollateCompare orders their texts. Bytes, not
// text; it ends in a 0 byte found nowhere else in it, so keys joined one after another stay apart.
std::string CollationKey(std::string_view text);

// The case fold of LIKE_CI, the same on both engines: ICU's lower case of the root locale (the
// server's lower() under an ICU collation), with the final sigma taken for a sigma, so that the
// fold is one letter at a time in every script (Ж ж, ǅ ǆ, Σ σ ς).
std::u32string FoldForLike(std::string_view text);

// LIKE with % and _ over case-folded characters (FoldForLike).
bool LikeFolded(std::string_view text, std::string_view pattern);

}  // namespace sql
