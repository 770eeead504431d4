#pragma once
// Rounding and number texts shared by both programs. Every amount of the system is rounded by
// RoundDec; all texts are made in the C locale whatever the user's locale is.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// Half away from zero, decided on the value's ten-decimal text (2.675 gives 2.68 with 2 decimals).
// Decimals outside 0..10, zero, non-finite values and magnitudes whose text exceeds 31 characters
// (from 1e20 up) come back unchanged.
double RoundDec(double value, int decimals);

// 1 when |a - b| <= |tolerance|.
int DoubleNear(double a, double b, double tolerance);

// RoundDec, printed "%40.*f": width 0 gives the text without blanks, otherwise its last width
// characters (a wider number loses its leading characters; a width beyond the printed field, or a
// negative one, gives an empty text).
std::string FormatFixed(double value, int decimals, int width);
// The same, copied into dest (bounded by capacity); returns dest.
char* FormatFixed(double value, int decimals, int width, char* dest, size_t capacity);

// As FormatFixed with a field of "%18.*f" and a decimal comma. Note the argument order.
std::string FormatFixedComma(double value, int width, int decimals);

// "%0*d" with zeroPad set, else "%*d".
std::string FormatInt(int32_t value, int zeroPad, int width);
char* FormatInt(int32_t value, int zeroPad, int width, char* dest, size_t capacity);

// The grouped form that printouts use ("1.234.567,89" with the decimal comma): right-aligned in
// width, "Error digit" when decimals is not below the width, width asterisks when even the whole
// part does not fit, else the text cut to the width.
std::string FormatGrouped(double value, int decimals, int width);
char* FormatGroupedTo(double value, int decimals, int width, char* dest, size_t capacity);

// The separators of FormatGrouped follow the configuration key bDecComma, which the parameter
// loading sets here. Set (the default): decimal ',' and thousands '.'; clear: the other way round.
void SetDecimalComma(bool decComma);
bool DecimalComma();

// When the text is not empty: its digits only, read as a number (none gives 0), clamped to
// [minimum, maximum] and written back with "%d". Returns 1.
int ClampDigitsText(std::string& text, int32_t minimum, int32_t maximum);

// Moving average price of an entry (price1, qty1) onto a stock (price2, qty2); price1 when the
// stock is negative or the quantities sum to 0.
double AvgPrice(double price1, double qty1, double price2, double qty2);

// 1 for a storno type (text beginning with 'S'); otherwise kind -1, 1, 2, 4 give 2, 3, 4, 5 and
// any other kind 0.
int32_t SignTypeIndex(const char* typeText, int32_t kind);

// 1 when the text is a personal identification number: exactly 11 digits whose last is the
// ISO 7064 MOD 11,10 check digit of the first ten.
int OibCheck(const char* text);


// The decimal number a text begins with after leading blanks and tabs: the longest leading part made
// of a sign, digits, a decimal point and an exponent, read in the C locale; 0.0 when there is none or
// it lies outside the range of a double. Never infinite or NaN.
double LeadingDecimal(const char* text);
inline double LeadingDecimal(const std::string& text) {
    return LeadingDecimal(text.c_str());
}
// A typed number with ',' taken as '.', blanks ignored; 0 for none (never infinite or NaN).
double TypedNumber(const std::string& text);
// std::to_string without the locale: whole numbers as it writes them, others as "%f" with a point.
template <class T>
std::string NumberText(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        char text[400];
        const auto result =
            std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
        return std::string(text, result.ec == std::errc() ? result.ptr : text);
    } else {
        return std::to_string(value);
    }
}

// The whole text, blanks around it allowed, as a decimal number in the C form ('.' as the point);
// false (value untouched) for an empty text, anything after the number, or one out of range.
bool ParseDecimal(std::string_view text, double* value);
// The whole text, blanks around it allowed, as a whole number; false as above.
bool ParseInteger(std::string_view text, int64_t* value);
// atoi without the locale or its overflow: the optionally signed digits the text begins with after
// leading blanks, clamped to int32_t; 0 when there are none.
int32_t LeadingInt(const char* text);
inline int32_t LeadingInt(const std::string& text) {
    return LeadingInt(text.c_str());
}
