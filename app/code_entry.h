#pragma once
// How the login and permission dialogs take an operator's code from what was entered: a typed
// text, or a keyboard-wedge scanner that types the code framed in '#'.

#include <string>
#include <string_view>

// The login code of an entered text: a text shorter than 22 characters as it stands, otherwise its
// part of len characters from the 1-based position begin (a long card or badge number carries the
// code inside); never more than 21 characters.
std::string LoginCodeFromText(std::string_view text, int begin, int len);

// The keyboard wedge: fed with the code field's text after every change. The first '#' opens a
// frame and empties the field; the next '#' closes it. A closed frame with more than 14 characters
// between the marks delivers the part of len characters from position begin.
class WedgeInput {
public:
    struct Outcome {
        bool clearField = false;  // the dialog empties the code field
        bool deliver = false;     // a framed code is ready: run the OK step with Code()
    };

    Outcome OnChange(std::string_view fieldText, int begin, int len);
    const std::string& Code() const { return code_; }
    bool FrameOpen() const { return open_; }
    void Reset();

private:
    bool open_ = false;
    bool closed_ = false;
    std::string buffer_;
    std::string code_;
};
