#pragma once
// A row of fixed-width text columns for lists that show codes and texts rather than a table's
// record (register and price-list codes with counts, day closings of a date, text lines of a
// report). Each reader zeroes the row before it fills the columns it uses.

#include <type_traits>

struct TextRowRec {
    char lead[10];
    char code[11];    // a register code
    char code2[10];   // a second code (e.g. a price-list code)
    char number[20];  // a document number or a count as text
    char text[2601];  // a date or a line of text
};

static_assert(std::is_trivially_copyable_v<TextRowRec>);
