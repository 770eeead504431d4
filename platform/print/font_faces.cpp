/*
 * Resolves a face name to a font family and style flags. The name is split into lower-case words,
 * style words are taken off its end, and the rest, joined by single blanks, is looked up in a
 * fixed table.
 */
#include "platform/print/font_faces.h"

#include <array>
#include <vector>

namespace platform::print {

namespace {

struct FaceFamily {
    std::string_view face;  // lower case, single blanks
    std::string_view family;
    bool monospace;
};

constexpr std::array kFamilies{
    FaceFamily{"arial", "Liberation Sans", false},
    FaceFamily{"helvetica", "Liberation Sans", false},
    FaceFamily{"ms sans serif", "Liberation Sans", false},
    FaceFamily{"microsoft sans serif", "Liberation Sans", false},
    FaceFamily{"arial narrow", "Liberation Sans Narrow", false},
    FaceFamily{"courier new", "Liberation Mono", true},
    FaceFamily{"courier", "Liberation Mono", true},
    FaceFamily{"times new roman", "Liberation Serif", false},
    FaceFamily{"times", "Liberation Serif", false},
    FaceFamily{"ms serif", "Liberation Serif", false},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<std::string> LowerWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // A hyphen parts words too, so "Arial-Bold" resolves like "Arial Bold".
        if (c == ' ' || c == '\t' || c == '-') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is cleared before it is used
            // again.
            word.clear();
        } else {
            word.push_back(Lower(c));
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

ResolvedFace ResolveFace(std::string_view face) {
    ResolvedFace resolved;
    std::vector<std::string> words = LowerWords(face);
    // "Times New Roman Bold Italic" loses "italic" and "bold" and stops at "roman". In "Bold
    // Arial" the last word is no style, so "bold arial" stays whole and gets the fallback.
    while (!words.empty()) {
        const std::string& last = words.back();
        if (last == "bold") {
            resolved.bold = true;
        } else if (last == "italic" || last == "oblique") {
            resolved.italic = true;
        } else if (last != "regular") {
            break;
        }
        words.pop_back();
    }
    std::string base;
    for (const std::string& word : words) {
        if (!base.empty()) base.push_back(' ');
        base += word;
    }
    resolved.family = kFallbackFamily;
    // The search runs to the end, so of two entries with the same face the later would win.
    for (const FaceFamily& entry : kFamilies) {
        if (entry.face == base) {
            resolved.family = entry.family;
            resolved.monospace = entry.monospace;
        }
    }
    return resolved;
}

}  // namespace platform::print
