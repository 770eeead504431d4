#pragma once
// Searching and cutting the reader buffer as the framing rules count: positions from 0, a search
// that starts past the end finds nothing, an empty marker is found where the search starts, and a cut
// outside the text is shortened to what is there.

#include <string>
#include <string_view>

// Position of marker in text from start (a negative start counts as 0), or -1.
int FindText(std::string_view text, std::string_view marker, int start);
// At most count characters from first (a negative first counts as 0).
std::string MidText(std::string_view text, int first, int count);
