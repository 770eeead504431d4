#pragma once
// Where a document list stands (the production orders, the wholesale documents): the register it
// lists, the year (2000 to 2036), the kind of document with its number prefix (the kind's code and
// the year's last two digits), the search mode, and what of these the list remembers in its
// settings section between openings: "m_sMkd", "iGodina", "szWorkTem", "iScan" and, where the list
// keeps the kind apart from the prefix, the kind's own key. No window: the list shows what it says.

#include <span>
#include <string>
#include <string_view>

#include "common/db_connection.h"
#include "db/business_units.h"

inline constexpr int kDocListFirstYear = 2000;
inline constexpr int kDocListLastYear = 2036;
int ClampDocListYear(int year);
// The kind's code (its first three characters) and the year's last two digits: "IRP", 2024: IRP24.
std::string DocListPrefix(std::string_view kind, int year);

enum DocListMode { kSearchByNumber = 0, kSearchByDate = 1, kSearchByName = 2 };
// What a search mode reads: all the documents of the mode, or a scan for the typed text. A text of
// only blanks asks for all, and so does a date text that is empty or begins with '-' (no valid date).
enum class DocListRead { kNone, kAllByNumber, kScanByNumber, kAllByDate, kScanByDate, kAllByName, kScanByName };
DocListRead DocListReadOf(int mode, const std::string& number, const std::string& date, const std::string& name);

// Resolves the remembered register for the firm: 1 or 2 with the register (blank: none) and its
// caption, or 0 or 3 with the error text.
using DocListRegisterLookup = int (*)(DbConnection* conn, const char* preferred, const char* firm, char (&code)[11],
                                      char (&caption)[kRegisterOpisSize], char* errmsg);

struct DocListKeys {
    const char* section;
    std::span<const char* const> kinds;  // the kind codes by the kind combo's index
    const char* kindKey;                 // null: the kind is the prefix's
    const char* registerFallback;        // asked for when no register is remembered
    DocListRegisterLookup lookup;
};

class DocListPlace {
public:
    explicit DocListPlace(const DocListKeys& keys) : keys_(keys) {}

    // The remembered year (the server's when there is none), kind, prefix and search mode. A list
    // that remembers no prefix starts with its kind's in the year.
    void Load(int serverYear);
    // The remembered register as the list's lookup resolves it; false with the text to show when
    // the list cannot open.
    bool OpenRegister(DbConnection* conn, const char* firm, std::string& problem);

    // A typed year, clamped; the prefix keeps its kind.
    void SetYear(int year);
    // A kind outside the kinds is the first.
    void SetKind(int index);
    void SetMode(int mode);
    // A chosen register; it is the working register too.
    void SetRegister(const std::string& code, const std::string& caption);

    int Year() const { return year_; }
    int Kind() const { return kind_; }
    int Mode() const { return mode_; }
    const std::string& Prefix() const { return prefix_; }
    const std::string& Register() const { return register_; }
    const std::string& RegisterCaption() const { return caption_; }
    // "code - caption", as the list shows it beside the register button.
    std::string RegisterLine() const { return register_ + " - " + caption_; }

private:
    int KindOfPrefix() const;
    void RememberPrefix();

    DocListKeys keys_;
    int year_ = kDocListFirstYear;
    int kind_ = 0;
    int mode_ = kSearchByNumber;
    std::string prefix_;
    std::string register_;
    std::string caption_;
};
