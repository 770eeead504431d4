// Tables of the payment methods, the document types and the rules between them, per register:
// nacini_placanja, dozvoljeni_np_vd, nacini_placanja_osn, vrste_dokumenta and dflt_vd.

#include "db/doc_types.h"
#include "db/payment_methods.h"
#include "schema/schema.h"

namespace schema {
namespace {

// The key pairs the code with the register, so two registers may each hold the same payment method
// code.
constexpr const char* kPaymentMethodConstraints[] = {"UNIQUE (sifra_blagajne, sifra_nacina_placanja)"};
constexpr const char* kDocTypeConstraints[] = {"UNIQUE (sifra_blagajne, sifra)"};
// With the register alone as key, a second default row for the same register is refused.
constexpr const char* kDefaultDocTypeConstraints[] = {"UNIQUE (sifra_blagajne)"};
// Not unique: the table accepts the same register and document type in several rows.
constexpr const char* kAllowedPaymentIndexes[] = {
    "CREATE INDEX dozvoljeni_np_vd_vd ON dozvoljeni_np_vd (blagajna, sifra_vd)"};
// The partner comes last, so a read by register and document type can use the index with or
// without a partner.
constexpr const char* kDefaultPaymentIndexes[] = {
    "CREATE INDEX nacini_placanja_osn_vd ON nacini_placanja_osn (sifra_blagajne, sifra_vrste, "
    "sifra_partnera)"};

const TableDef kPaymentTables[] = {
    {"nacini_placanja", kPaymentMethodFields, true, kPaymentMethodConstraints, {}},
    {"dozvoljeni_np_vd", kAllowedPaymentFields, true, {}, kAllowedPaymentIndexes},
    {"nacini_placanja_osn", kDefaultPaymentFields, true, {}, kDefaultPaymentIndexes},
    {"vrste_dokumenta", kDocTypeFields, true, kDocTypeConstraints, {}},
    {"dflt_vd", kDefaultDocTypeFields, true, kDefaultDocTypeConstraints, {}},
};

}  // namespace

std::span<const TableDef> PaymentTables() {
    return kPaymentTables;
}

}  // namespace schema
