/*
 * Runs a table of partner name, partner code and invoice type through CheckDocHeader and compares
 * the returned text with the expected refusal; a null return means the header is accepted.
 */
#include "documents/header_checks.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace {

TEST(HeaderChecks, PartnerAndInvoiceTypeMustHoldMoreThanBlanks) {
    constexpr const char* kNoPartner = "Error unesi partnera ?";
    constexpr const char* kNoType = "Error partner tip partnera - tip računa ?";
    const struct {
        const char *name, *code, *type;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"Kupac d.o.o.", "P001", "R1", nullptr},
        {" Kupac ", " P001", "R1 ", nullptr},
        {"", "P001", "R1", kNoPartner},
        {"   ", "P001", "R1", kNoPartner},
        {"\t", "P001", "R1", kNoPartner},
        {"Kupac", "", "R1", kNoPartner},
        {"Kupac", " \r\n", "R1", kNoPartner},
        {"\t\t", "\n", "", kNoPartner},  // the partner is asked for first
        {"Kupac", "P001", "", kNoType},
        {"Kupac", "P001", "  ", kNoType},
        {"Kupac", "P001", "\t\n", kNoType},
    };
    for (const auto& c : cases) {
        // A zeroed record for each case keeps the text of one case out of the next and leaves the
        // fields that are not under test empty.
        DocHeaderRec h{};
        StrCopyBounded(h.naziv_partnera, c.name);
        StrCopyBounded(h.sifra_partnera, c.code);
        StrCopyBounded(h.tip_racuna, c.type);
        const char* got = CheckDocHeader(h);
        if (c.refusal == nullptr) {
            // The quotes around the three inputs make blanks visible in the failure text. EXPECT,
            // unlike ASSERT, lets the remaining cases run after a mismatch.
            EXPECT_EQ(got, nullptr) << '"' << c.name << "\" \"" << c.code << "\" \"" << c.type << '"';
        } else {
            EXPECT_STREQ(got, c.refusal) << '"' << c.name << "\" \"" << c.code << "\" \"" << c.type << '"';
        }
    }
}

}  // namespace
