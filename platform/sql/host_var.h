#pragma once
// Typed host variables: the values a statement binds (@p1..@pN) and the targets its row is
// fetched into. Text has a width in characters that counts the terminator, as the records give it
// (char[11] holds 10 characters); dates travel as "dd.mm.yyyy" and are stored as ISO text
// "YYYY-MM-DD"; times travel and are stored as "hh:mm:ss".
//
// Binding: text is sent right-trimmed (the database keeps text without trailing blanks); an empty
// date or time is sent as NULL. Fetching: text arrives right-trimmed, cut to the width less one
// character and to the buffer, never inside a character; NULL arrives as an empty text or 0; a
// date or date-time column arrives as "dd.mm.yyyy", a time or date-time column as "hh:mm:ss".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace sql {

enum class Kind : uint8_t { Text, Int32, Double, Date, Time };

struct HostVar {
    Kind kind;
    void* address;
    uint32_t size;   // bytes of the buffer (texts), 4 or 8 for numbers
    uint32_t width;  // characters including the terminator (texts); equals size unless narrower
};

using Params = std::span<const HostVar>;
using Targets = std::span<const HostVar>;

namespace detail {
template <class T>
constexpr Kind NumberKind() {
    if constexpr (std::is_same_v<T, int32_t>) {
        return Kind::Int32;
    } else {
        static_assert(std::is_same_v<T, double>, "host numbers are int32_t or double");
        return Kind::Double;
    }
}
}  // namespace detail

// Input and output host variables over record fields or locals. The buffers must outlive the
// statement call; inputs are never written.
template <size_t N>
HostVar Text(char (&buf)[N], uint32_t width = N) {
    return {Kind::Text, buf, N, width < N ? width : static_cast<uint32_t>(N)};
}
template <size_t N>
HostVar In(const char (&buf)[N]) {
    return {Kind::Text, const_cast<char*>(buf), N, N};
}
template <size_t N>
HostVar Out(char (&buf)[N]) {
    return Text(buf);
}
template <class T>
    requires std::is_arithmetic_v<T>
HostVar In(const T& value) {
    return {detail::NumberKind<T>(), const_cast<T*>(&value), sizeof(T), sizeof(T)};
}
template <class T>
    requires std::is_arithmetic_v<T>
HostVar Out(T& value) {
    return {detail::NumberKind<T>(), &value, sizeof(T), sizeof(T)};
}
template <size_t N>
HostVar Date(char (&buf)[N]) {
    return {Kind::Date, buf, N, N};
}
template <size_t N>
HostVar InDate(const char (&buf)[N]) {
    return {Kind::Date, const_cast<char*>(buf), N, N};
}
template <size_t N>
HostVar Time(char (&buf)[N]) {
    return {Kind::Time, buf, N, N};
}
template <size_t N>
HostVar InTime(const char (&buf)[N]) {
    return {Kind::Time, const_cast<char*>(buf), N, N};
}
// A text bound from a pointer of known buffer size (keys passed as const char*).
HostVar InText(const char* text, uint32_t size);

// ---- conversions shared by the engines -------------------------------------------------------

// "dd.mm.yyyy" (also "d.m.yyyy") -> "YYYY-MM-DD"; nullopt for a text that is no calendar date.
std::optional<std::string> DateToIso(std::string_view text);
// "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss" -> "dd.mm.yyyy"; nullopt when the text is no ISO date.
std::optional<std::string> IsoToDate(std::string_view iso);
// "h:m:s" -> "hh:mm:ss"; nullopt for no valid time of day.
std::optional<std::string> NormalizeTime(std::string_view text);
// "hh:mm:ss" or "YYYY-MM-DD hh:mm:ss" -> "hh:mm:ss"; nullopt otherwise.
std::optional<std::string> TimeOfStored(std::string_view stored);

// Numbers as text in the C locale, whatever the user's locale.
std::string FormatInt(int64_t value);
std::string FormatDouble(double value);
std::optional<int64_t> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// The text of an input variable as it is sent: right-trimmed text, ISO date, normalized time,
// or the number. nullopt = NULL (empty date or time); `error` receives the reason for a value
// that cannot be sent (a date or time that is not one).
std::optional<std::string> InputText(const HostVar& var, std::string* error);
// Appends a value so sent as a field of PostgreSQL's COPY text format: backslash, tab and line
// ends escaped, NULL as \N.
void AppendCopyField(std::string& data, const std::optional<std::string>& value);

// Stores a fetched value into an output variable (nullptr = NULL). Returns false with `error`
// when the value does not fit the variable's kind (a number that is no number).
bool StoreText(const HostVar& var, const char* value, size_t length, std::string* error);
bool StoreInt(const HostVar& var, int64_t value, std::string* error);
bool StoreDouble(const HostVar& var, double value, std::string* error);
void StoreNull(const HostVar& var);

}  // namespace sql
