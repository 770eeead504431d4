#include "common/number.h"
#include "devices/config_transfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

ConfigRowRec Row(const char* config, const char* group, const char* subgroup, const char* sort, const char* key,
                 const char* value, int32_t type) {
    ConfigRowRec row{};
    std::snprintf(row.conf_broj_blagajne, sizeof row.conf_broj_blagajne, "%s", config);
    std::snprintf(row.conf_grupa, sizeof row.conf_grupa, "%s", group);
    std::snprintf(row.conf_podgrupa, sizeof row.conf_podgrupa, "%s", subgroup);
    std::snprintf(row.conf_sort, sizeof row.conf_sort, "%s", sort);
    std::snprintf(row.conf_varijabla, sizeof row.conf_varijabla, "%s", key);
    std::snprintf(row.conf_opis, sizeof row.conf_opis, "%s", value);
    row.conf_bool = type;
    return row;
}

std::string Fields(const ConfigRowRec& r) {
    return std::string(r.conf_broj_blagajne) + "|" + r.conf_grupa + "|" + r.conf_podgrupa + "|" + r.conf_sort + "|" +
           r.conf_varijabla + "|" + r.conf_opis + "|" + NumberText(r.conf_bool);
}

TEST(ConfigTransfer, WrittenLinesReadBackToTheSameRow) {
    const ConfigRowRec rows[] = {Row("01", "params", "iPos_I", "1", "Port", "COM1 9600", 7),
                                 Row("0", "qbackup", "", "", "k", "", 0), Row("POS", "ppos_printer", "a", "9", "b", "x y", -3)};
    for (const ConfigRowRec& row : rows) {
        const std::string line = ConfigLine(row);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        ConfigRowRec back{};
        // Empty fields travel as blanks between separators only when a neighbour holds text.
        if (row.conf_podgrupa[0] != '\0') {
            EXPECT_EQ(ParseConfigLine(line.substr(0, line.size() - 1), &back), ConfigLineKind::Row) << line;
            EXPECT_EQ(Fields(back), Fields(row)) << line;
        }
    }
    EXPECT_EQ(ConfigLine(rows[0]), "01 ; params ; iPos_I ; 1 ; Port ; COM1 9600  ;  7 ;\n");
    EXPECT_EQ(ConfigLine(Row("0", "params", "a", "1", "k", "a;b", 0)), "");
}

TEST(ConfigTransfer, LinesAreReadAsTheFileFormSays) {
    struct Case {
        const char* line;
        ConfigLineKind kind;
        const char* fields;
    };
    const Case cases[] = {
        {"01 ; params ; a ; 1 ; k ; v  ;  5 ;", ConfigLineKind::Row, "01|params|a|1|k|v|5"},
        {"01 ; params ; a ; 1 ; k ;    ;  5 ;", ConfigLineKind::Row, "01|params|a|1|k||5"},
        {"01 ; params ; ] ; 1 ; k ; ]x ; 2", ConfigLineKind::Row, "01|params||1|k||2"},
        {"01 ; params ;; 1 ; k ; v ; 3", ConfigLineKind::Row, "01|params|1|k|v|3|0"},
        {"01;params;a;1;k;v;4;extra;more", ConfigLineKind::Row, "01|params|a|1|k|v|4"},
        {"", ConfigLineKind::Skip, "||||||0"},
        {"   \t ", ConfigLineKind::Skip, "||||||0"},
        {"01 ; ] ; a ; 1 ; k ; v ; 1", ConfigLineKind::Skip, "01||a|1|k|v|1"},
        {"01", ConfigLineKind::Skip, "01||||||0"},
    };
    for (const Case& c : cases) {
        ConfigRowRec row{};
        EXPECT_EQ(ParseConfigLine(c.line, &row), c.kind) << c.line;
        EXPECT_EQ(Fields(row), c.fields) << c.line;
    }
    ConfigRowRec row{};
    EXPECT_EQ(ParseConfigLine("0;params;a;1;k;" + std::string(490, 'v'), &row), ConfigLineKind::Bad);
}

// A field is taken whole or the line is refused with the reason; the widths are the columns' in
// characters, so a value of 255 Croatian letters (510 bytes) is whole.
TEST(ConfigTransfer, AFieldLongerThanItsColumnOrBrokenTextRefusesTheLine) {
    std::string letters;
    for (int i = 0; i < 255; ++i)
        letters += "ž";
    struct Case {
        std::string line;
        ConfigLineKind kind;
        const char* why;
    };
    const Case cases[] = {
        {"0;params;a;1;k;" + letters + ";1", ConfigLineKind::Row, ""},
        {"0;params;a;1;k;" + letters + "ž;1", ConfigLineKind::Bad, "polje 6 (conf_opis) je duže od 255 znakova"},
        {"0123456789;params;a;1;k;v;1", ConfigLineKind::Row, ""},
        {"01234567890;params;a;1;k;v;1", ConfigLineKind::Bad, "polje 1 (conf_broj_blagajne) je duže od 10 znakova"},
        {"0;params;a;1234567890;k;v;1", ConfigLineKind::Bad, "polje 4 (conf_sort) je duže od 9 znakova"},
        {"0;];a;1;" + std::string(40, 'k') + ";v;1", ConfigLineKind::Skip, ""},
        {"0;params;a;1;k;v\xC3;1", ConfigLineKind::Bad, "tekst nije ispravan UTF-8"},
        {std::string("0;params;a;1;k;v\0w;1", 20), ConfigLineKind::Bad, "redak sadrži znak NUL"},
    };
    for (const Case& c : cases) {
        ConfigRowRec row{};
        std::string why;
        EXPECT_EQ(ParseConfigLine(c.line, &row, &why), c.kind) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
    }
}

}  // namespace
