#pragma once
// Test support: the text of a printed PDF as pdftotext reads it.

#include <string>

namespace print_testing {

// The text of the PDF by pdftotext -layout, its pages separated by form feeds; "" when unreadable.
std::string PdfText(const std::string& path);

}  // namespace print_testing
