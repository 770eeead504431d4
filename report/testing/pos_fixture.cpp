/*
 * Sets up a receipt printer and a two-line goods document, and spells out the bytes their printout
 * must give. The printer and the lines are written through callbacks, so the caller chooses the
 * database, while FillChargeRequest supplies the request. ExpectedChargeReceipt repeats the same
 * names, amounts, control codes and letters by hand, so a change in the other functions has to be
 * made there too.
 */
#include "report/testing/pos_fixture.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/text.h"
#include "db/item_row.h"

namespace report::testing {

// The escape codes are stored under "TM", the same text that naziv gets. The from and to lists
// pair up by position and must agree with Cp852: the first to number, 230, is the 0xe6 it gives
// for Š.
void ConfigurePosPrinter(const ConfigSetter& set, const char* name, const std::string& folder, bool codePage852) {
    const std::pair<const char*, const char*> printer[] = {
        {"naziv", "TM"}, {"port", "FILE"},  {"szPrintSer", folder.c_str()},
        {"bPrintSer", "1"}, {"bRaw", "0"},   {"nLeft", "2"},
        {"CMD_CP", codePage852 ? "1250->852" : ""},
    };
    for (const auto& [key, value] : printer) {
        set(name, "ppos_printer", "", key, value);
    }
    const std::pair<const char*, const char*> escapes[] = {
        {"CMD_DBL_ON", "14"}, {"CMD_DBL_OFF", "20"}, {"CMD_CUT", "29 86 1"},
        {"CMD_SKIP", "3"},    {"CMD_INIT", "27,64"}, {"CMD_LF", ""},
    };
    for (const auto& [key, value] : escapes) {
        set("0", "spos", "TM", key, value);
    }
    set("0", "upos_cp", "1250->852", "from", "138,154,142,158,200,232,198,230,208,240");
    set("0", "upos_cp", "1250->852", "to", "230,231,166,167,172,159,143,134,209,208");
}

void AddChargeLines(const RowInserter& insert) {
    struct Line {
        const char* code;
        const char* name;
        double quantity;
        double price;
        int32_t position;
    };
    // The positions run against the order of insertion, so a printout in insertion order would
    // show the lines the wrong way round.
    for (const Line& l : {Line{"ZVAKA-DUGA-12", "Šljive", 1, 1.005, 2}, Line{"A1", "Čokolada", 3, 0.335, 1}}) {
        ItemRec rec{};
        StrCopyBounded(rec.broj_ulaza, "DRP260000001");
        StrCopyBounded(rec.sifra_mjesta_troska, "2001");
        StrCopyBounded(rec.sifra_robe, l.code);
        StrCopyBounded(rec.roba, l.name);
        StrCopyBounded(rec.datum_promjene, "14.12.2026");
        rec.kolicina = l.quantity;
        rec.prodajna = l.price;
        rec.prioritet_popusta = l.position;
        ASSERT_GT(insert("stavke_dokumenata", kItemFields, &rec), 0) << l.code;
    }
}

// Only the fields below are overwritten; program code, print mode and file path stay as the caller
// left them.
void FillChargeRequest(ReportRequest& request, const char* number, const char* finalFlag, const char* firmLine2) {
    StrCopyBounded(request.reportCode, "3");
    StrCopyBounded(request.key1, number);
    StrCopyBounded(request.costCentre, "2001");
    StrCopyBounded(request.costCentreName, "Šank");
    StrCopyBounded(request.param[0], "Dobavljač d.d.");
    StrCopyBounded(request.param[1], "R-1/26");
    StrCopyBounded(request.param[2], "OTP-7");
    StrCopyBounded(request.dateTo, "14.12.2026");
    StrCopyBounded(request.firmName, "FIRMA d.o.o.");
    StrCopyBounded(request.firmLine2, firmLine2);
    StrCopyBounded(request.finalFlag, finalFlag);
}

std::string Cp852(const std::string& utf8) {
    const std::pair<const char*, char> letters[] = {
        {"Š", '\xe6'}, {"š", '\xe7'}, {"Ž", '\xa6'}, {"ž", '\xa7'}, {"Č", '\xac'},
        {"č", '\x9f'}, {"Ć", '\x8f'}, {"ć", '\x86'}, {"Đ", '\xd1'}, {"đ", '\xd0'},
    };
    std::string out = utf8;
    for (const auto& [letter, byte] : letters) {
        // Each letter is two bytes in UTF-8 and shrinks to one. No byte put in is 0xc4 or 0xc5,
        // with which these letters begin, so a converted letter cannot start a later match.
        for (size_t at = out.find(letter); at != std::string::npos; at = out.find(letter, at + 1)) {
            out.replace(at, 2, 1, byte);
        }
    }
    return out;
}

std::string ExpectedChargeReceipt(const ChargeReceiptExpectation& e) {
    // These are the 14 and 20 that ConfigurePosPrinter sets for double width; the closing three
    // bytes are its cut, 29 86 1.
    const std::string on = "\x0e";
    const std::string off = "\x14";
    std::string text;
    if (e.temporary) {
        text += "           **PRIVREMENI DOKUMENT**\n";
    }
    text += "  FIRMA d.o.o.\n";
    if (*e.firmLine2 != '\0') {
        text += "  " + std::string(e.firmLine2) + "\n";
    }
    text += "  MT: 2001 Šank\n";
    text += "  ----------------------------------------\n";
    text += "  " + on + "PRIMKA ZADUŽENJE " + (e.number[2] == 'P' ? "PKT" : "PKV") + off + "\n";
    text += "  " + on + "      " + e.number + "\n" + off + "\n\n";
    text += "  Dobavljać: Dobavljač d.d.\n"
            "  Broj fakture : R-1/26\n"
            "  Br.dostavnice: OTP-7\n"
            "  Datum dokumen: 14.12.2026\n"
            "  ........................................\n"
            "  Šifra                         Naziv robe\n"
            "       Količina      Cijena     Vrijednost\n"
            "  ........................................\n";
    if (e.withLines) {
        text += "  A1                              Čokolada\n"
                "          3.000 X      0.34 =         1.01\n"
                "  ZVAKA-DUGA-12                       Šljive\n"
                "          1.000 X      1.01 =         1.01\n";
    }
    text += "  .....................................EUR\n";
    // The total adds rounded lines: 1.01 + 1.01 = 2.02, where the unrounded amounts of 1.005 would
    // give 2.01. The line amount uses the unrounded price, since 3 x 0.34 would be 1.02.
    text += std::string("  Z A D U Ž E N J E :                 ") + (e.withLines ? "2.02" : "0.00") + "\n";
    text += "\n\n\n\n\n\x1d\x56\x01";
    std::string bytes;
    for (char c : Cp852(text)) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

}  // namespace report::testing
