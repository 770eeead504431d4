#pragma once
// Font faces as the system names them ("Arial", "Arial Bold", "Courier new bold", "Times New
// Roman") mapped to the metric-compatible free families installed here: Arial to Liberation Sans,
// Arial Narrow to Liberation Sans Narrow, Courier New to Liberation Mono, Times New Roman to
// Liberation Serif; any other face to DejaVu Sans. Trailing style words of the name ("Bold",
// "Italic", "Oblique", "Regular") become flags. Case and repeated blanks do not matter.

#include <string>
#include <string_view>

namespace platform::print {

inline constexpr const char* kFallbackFamily = "DejaVu Sans";

struct ResolvedFace {
    std::string family;
    bool bold = false;
    bool italic = false;
    bool monospace = false;
    bool operator==(const ResolvedFace&) const = default;
};

ResolvedFace ResolveFace(std::string_view face);

}  // namespace platform::print
