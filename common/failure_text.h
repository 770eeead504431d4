#pragma once
// What a user reads of a failed step. The database core words a few failures plainly for the user
// (another user holds the data; the connection to the server was lost): SqlErrorText then holds that
// text instead of the server's message. A statement's label before it ("Error reading <cursor> :")
// says nothing to the user and is left off; any other failure keeps its label.

#include <string>
#include <string_view>

// True when the last failure of the database is worded plainly for the user.
bool SqlFailureIsPlain();

// True when the text tells a failure of the database (the last failure's text is in it), not a
// refusal of its own such as "no data" or a missing code.
bool CarriesSqlFailure(std::string_view text);

// The text a user is shown: the last failure's plain text alone when the text carries it; otherwise
// the text as it is.
std::string UserFailureText(std::string_view text);
