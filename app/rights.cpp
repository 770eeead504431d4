/*
 * Both checks cut their texts to the rule's limits and then look for letters in them: the first
 * for "V" on both sides, the second for one shared letter. A null text counts as empty and matches
 * nothing.
 */
#include "app/rights.h"

#include <string_view>

namespace {

std::string_view Bounded(const char* text, std::size_t limit) {
    if (text == nullptr) {
        return {};
    }
    // The length is taken from the whole text before the cut, so the text must end in a null.
    std::string_view view(text);
    return view.substr(0, limit);
}

}  // namespace

int RightsPassAtOnce(const char* operatorLetters, const char* requested) {
    const std::string_view own = Bounded(operatorLetters, kMaxOperatorLetters);
    const std::string_view asked = Bounded(requested, kMaxRequestLetters);
    return own.find('V') != std::string_view::npos && asked.find('V') != std::string_view::npos ? 1 : 0;
}

int RightsAllowed(const char* requested, const char* operatorLetters, const char* accessLevel) {
    const std::string_view asked = Bounded(requested, kMaxRequestLetters);
    const std::string_view own = Bounded(operatorLetters, kMaxOperatorLetters);
    // Only the first character of the level counts.
    const std::string_view level = Bounded(accessLevel, 1);
    for (const char letter : asked) {
        // A space present in both texts would otherwise pass as a shared right.
        if (letter == ' ') {
            continue;
        }
        if (own.find(letter) != std::string_view::npos || level.find(letter) != std::string_view::npos) {
            return 1;
        }
    }
    return 0;
}
