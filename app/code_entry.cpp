/*
 * Cuts an operator's code out of typed or scanned text, counting in UTF-8 characters so that no
 * letter is split. WedgeInput keeps its frame state between calls, as the first mark empties the
 * field and the code arrives in later changes.
 */
#include "app/code_entry.h"

#include "common/text.h"

namespace {

constexpr int kLongCode = 22;
constexpr int kMaxCode = 21;
constexpr int kWedgeBuffer = 49;
constexpr int kMinFramed = 14;

// Characters from a 1-based position, cut between characters.
std::string Mid(std::string_view text, int begin, int len) {
    if (begin < 1 || len < 1) {
        return {};
    }
    const size_t from = Utf8PrefixBytes(text, static_cast<size_t>(begin - 1));
    if (from >= text.size()) {
        return {};
    }
    const std::string_view rest = text.substr(from);
    return std::string(rest.substr(0, Utf8PrefixBytes(rest, static_cast<size_t>(len))));
}

std::string Left(std::string_view text, int chars) {
    return std::string(text.substr(0, Utf8PrefixBytes(text, static_cast<size_t>(chars))));
}

}  // namespace

// With begin 5 and len 8, a text of 21 characters stays whole, while one of 22 gives its
// characters 5 to 12.
std::string LoginCodeFromText(std::string_view text, int begin, int len) {
    std::string code = Utf8Length(text) < static_cast<size_t>(kLongCode) ? std::string(text) : Mid(text, begin, len);
    return Left(code, kMaxCode);
}

WedgeInput::Outcome WedgeInput::OnChange(std::string_view fieldText, int begin, int len) {
    Outcome outcome;
    buffer_ = Left(fieldText, kWedgeBuffer);
    const size_t mark = buffer_.find('#');
    if (mark != std::string::npos) {
        if (open_) {
            closed_ = true;
            // Only the text before the closing mark counts: 15 characters there deliver a code, 14
            // just close the frame and empty the field.
            buffer_.resize(mark);
        } else {
            // The mark and whatever stood before it are dropped with the field's text.
            open_ = true;
            outcome.clearField = true;
        }
    }
    if (open_ && closed_) {
        outcome.clearField = true;
        open_ = false;
        closed_ = false;
        if (Utf8Length(buffer_) > static_cast<size_t>(kMinFramed)) {
            code_ = Mid(buffer_, begin, len);
            outcome.deliver = true;
        }
    }
    return outcome;
}

void WedgeInput::Reset() {
    open_ = false;
    closed_ = false;
    buffer_.clear();
    code_.clear();
}
