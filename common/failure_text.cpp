#include "common/failure_text.h"

#include <cstring>

#include "common/db_core.h"

namespace {

// How the core words a server's message (SqlErrorFormat).
constexpr std::string_view kServerMessage = "SQL Server Message ";

bool Holds(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

}  // namespace

bool SqlFailureIsPlain() {
    const std::string_view last(SqlErrorText);
    return !last.empty() && !last.starts_with(kServerMessage);
}

bool CarriesSqlFailure(std::string_view text) {
    // A failed begin or commit carries the statement's message without the server's number.
    return Holds(text, SqlErrorText) || (SqlLastCode < 0 && Holds(text, SqlLastMessage()));
}

std::string UserFailureText(std::string_view text) {
    if (SqlFailureIsPlain() && (Holds(text, SqlErrorText) || Holds(text, SqlLastMessage()))) {
        return SqlErrorText;
    }
    return std::string(text);
}
