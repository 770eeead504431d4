#pragma once
// The number field of the rate and quantity dialogs: every change of the text is checked, and a
// text that is a decimal number is shown with exactly its number of decimals; anything else brings
// the previous text back.

#include <string>

// 1 when the text is a decimal number: digits, a '-' only in first place and at most one
// separator (none when decimals is 0). A ',' becomes '.' in place.
int NormalizeDecimalText(std::string& text, int decimals);
// Appends '.' when there is no separator, then pads the decimals with '0' or cuts them to exactly
// that number; nothing for 0 decimals.
void PadDecimalText(std::string& text, int decimals);

struct FilteredText {
    std::string text;
    int caret = 0;
    bool refused = false;
    bool operator==(const FilteredText&) const = default;
};

// The text and caret the field shows after its text changed from previous (caret previousCaret)
// to proposed (caret caret). A normalised text longer than maxLength is refused with the caret at
// the end of the refused text's whole part.
FilteredText FilterDecimalText(const std::string& previous, int previousCaret, const std::string& proposed, int caret,
                               int decimals, int maxLength);

// The value with that many decimals, in the C locale.
std::string FixedText(double value, int decimals);
