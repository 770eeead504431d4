#pragma once
// The three languages of the interface texts, chosen by the language code of the parameter block:
// "EN" English, "SLO" Slovenian, anything else Croatian.

#include <cstring>

#include "common/params.h"

inline const char* ByLanguage(const char* english, const char* slovenian, const char* croatian) {
    if (std::strcmp(qparams.LangDefault, "EN") == 0) {
        return english;
    }
    if (std::strcmp(qparams.LangDefault, "SLO") == 0) {
        return slovenian;
    }
    return croatian;
}
