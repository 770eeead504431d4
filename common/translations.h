#pragma once
// Texts in the language of the working register (LangDefault of the parameter block: "EN" English,
// "SLO" Slovenian, anything else Croatian): the translation table language_table of the database,
// and the interface texts built into the program.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One language_table row as QDbGetLanguage delivers it.
struct TranslationRec {
    char jezik[4];
    char form_name[4];
    char var_name[16];
    char var_value[511];  // 255 characters, two bytes each at most
};

inline constexpr sql::Field kTranslationFields[] = {
    sql::Col<&TranslationRec::jezik>("jezik"),
    sql::Col<&TranslationRec::form_name>("form_name"),
    sql::Col<&TranslationRec::var_name>("var_name"),
    sql::TextCol<&TranslationRec::var_value>("var_value", 256),
};

inline constexpr int kUiTextCount = 56;
inline constexpr size_t kUiTextSize = 64;

// The interface texts, slot n (1..56) at index n - 1; empty until LoadUiTexts.
extern char UiTexts[kUiTextCount][kUiTextSize];
// Slot n of UiTexts; an empty text for a slot outside 1..56.
const char* UiText(int slot);

// The text of (form, variable) in the current language from the program's connection, without
// trailing blanks and tabs, or the default when there is none. The result lives in one buffer of
// the program that the next call overwrites.
const char* Translate(const char* form, const char* variable, const char* defaultText);

// 1 found (text := the stored value, empty for NULL); 0 not found or error (text untouched).
// text holds 256 bytes.
int DbGetTranslate(DbConnection* conn, const char* form, const char* variable, const char* language, char* text);

// Every row, ordered by form, variable and language; texts trimmed on both sides. 1/0.
int QDbGetLanguage(DbConnection* conn, ListAnchor* list, char* errmsg);

// Mode 1 updates the text, 2 inserts the row, 3 deletes it; any other mode does nothing. 1/0.
int QDbSaveLanguage(DbConnection* conn, const char* language, const char* form, const char* variable,
                    const char* text, int mode, char* errmsg);

// Fills UiTexts in the language of LangDefault (exactly "EN" or "SLO", otherwise Croatian).
void LoadUiTexts();
// The same for a given language code.
void LoadUiTexts(const char* language);
