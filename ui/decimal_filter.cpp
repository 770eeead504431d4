/*
 * Decides what a number field shows after a change: the text is normalised, brought to its
 * decimals and measured, and a failure at the first or last step returns the previous text.
 */
#include "ui/decimal_filter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// An empty text and a lone '-' pass. On refusal a ',' met earlier has already become '.', so
// callers that need the original pass a copy.
int NormalizeDecimalText(std::string& text, int decimals) {
    bool separatorSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        if (c == ',' || c == '.') {
            if (decimals == 0 || separatorSeen) {
                return 0;
            }
            c = '.';
            separatorSeen = true;
        } else if (c == '-') {
            if (i != 0) {
                return 0;
            }
        } else if (c < '0' || c > '9') {
            return 0;
        }
    }
    return 1;
}

void PadDecimalText(std::string& text, int decimals) {
    if (decimals < 1) {
        return;
    }
    std::size_t point = text.find('.');
    if (point == std::string::npos) {
        point = text.size();
        text += '.';
    }
    // Cuts without rounding: with 2 decimals "12.3456" becomes "12.34", "7" becomes "7.00" and an
    // empty text ".00".
    text.resize(point + 1 + static_cast<std::size_t>(decimals), '0');
}

FilteredText FilterDecimalText(const std::string& previous, int previousCaret, const std::string& proposed, int caret,
                               int decimals, int maxLength) {
    std::string text = proposed;
    if (!NormalizeDecimalText(text, decimals)) {
        return {previous, std::clamp(previousCaret, 0, static_cast<int>(previous.size())), true};
    }
    PadDecimalText(text, decimals);
    const int length = static_cast<int>(text.size());
    if (length > maxLength) {
        // With 2 decimals "123456.00" has length 9 and a fraction of 3, so the caret goes to 6, or
        // to the end of a shorter previous text.
        const int fraction = decimals > 0 ? decimals + 1 : 0;
        return {previous, std::clamp(length - fraction, 0, static_cast<int>(previous.size())), true};
    }
    return {text, std::clamp(caret, 0, length), false};
}

// Infinity and NaN give zero; a number too long for the buffer gives an empty text.
std::string FixedText(double value, int decimals) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::max(0, decimals));
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

