/*
 * Searches and cuts text by int positions that are clamped or checked first, so a start outside
 * the text needs no test by the caller.
 */
#include "devices/reader_text.h"

#include <algorithm>

int FindText(std::string_view text, std::string_view marker, int start) {
    start = std::max(start, 0);
    // A start equal to the size passes, so an empty marker is found there.
    if (static_cast<size_t>(start) > text.size())
        return -1;
    size_t at = text.find(marker, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string MidText(std::string_view text, int first, int count) {
    first = std::max(first, 0);
    if (count <= 0 || static_cast<size_t>(first) >= text.size())
        return {};
    return std::string(text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}
