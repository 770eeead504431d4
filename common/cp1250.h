#pragma once
// The single-byte form of the printouts of POS printers and customer displays. The program holds
// its texts in UTF-8; a device line is laid out and formatted on characters, then sent as CP1250
// bytes (one byte a character, a character without a CP1250 byte becoming '?'), which the device's
// code-page table translates further.

#include <cstdarg>
#include <string>
#include <string_view>

// CP1250 bytes of a UTF-8 text; a character outside CP1250 and a byte that is no UTF-8 give '?'.
std::string Utf8ToCp1250(std::string_view utf8);
// UTF-8 of CP1250 bytes; the five bytes CP1250 leaves unassigned give '?'.
std::string Cp1250ToUtf8(std::string_view cp1250);

// printf on UTF-8 arguments whose widths and precisions of "%s" count characters, so that "%-40s"
// fills 40 printed columns; the result is in CP1250 bytes.
std::string Cp1250Format(const char* format, va_list args);
