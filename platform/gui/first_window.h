#pragma once
// For a start-up measured from outside: when the environment names BROVAN_FIRST_WINDOW, the
// first top-level window that is exposed and painted prints its title on standard output (a message
// box its text on the lines after) and ends the process at once. Without the variable nothing is
// installed.

namespace gui {

inline constexpr char kFirstWindowVariable[] = "BROVAN_FIRST_WINDOW";

// Call once, after the application object is made.
void EndAtFirstWindowWhenAsked();

}  // namespace gui
