/*
 * Turns the component lines of one chosen closing into goods documents and matching receipts.
 * BookZeAuto drives the run: a partner is picked, CAutoTransferDlg leaves the chosen number,
 * register and date in its public fields, PrepareAutoTransfer builds the lines in memory and
 * WriteAutoTransfer stores them. The key made of register and number is looked up once before the
 * preparation and again inside the transaction. In the dialog the rows carry pointers into
 * closings_, so the rows and that list have to be refilled together.
 */
#include "stock/auto_transfer.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/doc_numbers.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/business_units.h"
#include "db/component_ledger.h"
#include "db/doc_header_lists.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/doc_numbering.h"
#include "db/last_receipts.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "documents/doc_list_place.h"
#include "masterdata/list_flow.h"
#include "masterdata/partner_dialogs.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/outcome.h"
#include "stock/prod_order_list_dlg.h"
#include "stock/stock_list.h"
#include "ui/bgr_colour.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/format_list_ctrl.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"

namespace {

using gui::ColumnAlign;

constexpr const char kSection[] = "ZeAuto";
constexpr const char kAlreadyBooked[] = "Ovaj dokument je već proknjižen !";
// Upper bound on the whole transactions tried when a unique key collides.
constexpr int kRunTries = 5;

// The texts are matched to kColumns by position, eleven of each, so a column added or moved there
// needs the same change here.
std::vector<std::string> RowTexts(const DocHeaderRec& h) {
    return {h.broj_ulaza,     h.datum_promjene, h.sifra_blagajne, h.naziv_partnera, h.broj_fakture, h.vezni_dokument,
            h.tip_racuna,     h.text_dva,       h.opis_operatera, h.vrijeme,        h.sifra_partnera};
}

constexpr StockColumn kColumns[] = {
    {"Temeljnica", 110, ColumnAlign::Left},   {"Datum", 70, ColumnAlign::Left},
    {"MKD", 50, ColumnAlign::Left},           {"Izlaz (kupac)", 170, ColumnAlign::Left},
    {"Dokument", 90, ColumnAlign::Left},      {"Knjiženje", 55, ColumnAlign::Left},
    {"Tip računa", 30, ColumnAlign::Left},    {"Proizvod vrijednost (bez/sa) PDV-om", 230, ColumnAlign::Centre},
    {"Operater", 110, ColumnAlign::Left},     {"Vrijeme", 80, ColumnAlign::Left},
    {"Šifra partnera", 120, ColumnAlign::Left},
};

// Shows the wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, one restore for each set. A copy would restore a
    // second time and take off a cursor set elsewhere.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// ---- dialog 644

CAutoTransferDlg::CAutoTransferDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    closings_ = ListCreate();
    SetTitle("Automatska međuskladišnjica iz ZE čitanja");
    SetBackgroundColour(Rgb(120, 220, 120));
    CreateStatic(kNumberLabel, "Temeljnica", {10, 10, 80, 22});
    CreateEdit(kNumberFilter, {90, 10, 120, 24});
    LimitText(kNumberFilter, 12);
    CreateButton(kSearch, "?", {215, 10, 30, 24});
    AddLabel(this, "Godina", {260, 10, 50, 22});
    auto* year = new CLeaveNumericEdit(-4, 0);
    year->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    AttachControl(kYear, year, {310, 10, 65, 24});
    CreateButton(kRegisterButton, "MKD", {390, 10, 60, 24});
    CreateStatic(kRegister, "", {455, 12, 330, 22});
    list_ = AddStockList(*this, kList, {10, 42, 780, 420},
                         "background: rgb(193,255,193); color: rgb(50,50,50);", kColumns,
                         ListRowHeight(ProgramSettings()));
    list_->SetRowImages({228, 185, 209}, ListRowHeight(ProgramSettings()));
    CreateButton(kKeyboard, "Keyboard", {10, 472, 90, 30});
    CreateButton(gui::IDOK, "OK", {580, 472, 100, 30});
    CreateButton(gui::IDCANCEL, "Izlaz", {690, 472, 100, 30});
    OnCommand(kSearch, [this] { LoadList(); });
    OnCommand(kRegisterButton, [] {});
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnOK(); });
    year->onLeave = [this] { OnYearKillFocus(); };
}

CAutoTransferDlg::~CAutoTransferDlg() {
    CLeaveNumericEdit::ForgetDialog(this);
    // The rows' data are pointers into this list, so no row's record may be read after this.
    ListDestroy(&closings_);
}

void CAutoTransferDlg::OnInitDialog() {
    // Comes before the settings are read because the server's year is the default when no year is
    // stored.
    RefreshServerDateTime();
    SettingsStore& settings = ProgramSettings();
    year_ = ClampDocListYear(settings.GetInt(kSection, "iGodina", g_serverDateTime.year));
    SetItemText(kYear, std::to_string(year_));
    const std::string preferred = settings.GetString(kSection, "m_sMkd", "1");
    gui::Dialog::OnInitDialog();
    char opis[kRegisterOpisSize] = "";
    char errmsg[kErrMsgSize] = "";
    // The stored code is only a preference. From here on the dialog works with what this call
    // leaves in register_, and the results 0 and 3 end the dialog with the call's text.
    const int checked =
        QDbCheckMkdInPs(&g_dbConnection, preferred.c_str(), "", g_registrySettings.FirSifra, register_, opis, errmsg);
    if (checked == 0 || checked == 3) {
        Message(errmsg);
        // The public choice fields are still empty here, so BookZeAuto stops at its blank check
        // without needing the dialog's result.
        EndDialog(0);
        return;
    }
    if (IsBlankText(register_)) {
        Message("Ne postoji dflt blagajna definirana u MT-u ??");
        EndDialog(0);
        return;
    }
    SetItemText(kRegister, std::string(register_) + " - " + opis);
    LoadList();
}

int CAutoTransferDlg::LoadList() {
    // The old rows keep their pointers to the cleared records until DeleteAllItems below, so
    // nothing in between may ask a row for its record.
    ListClear(closings_);
    char prefix[8];
    MakeDocPrefix(year_, "ZAK", prefix);
    char errmsg[kErrMsgSize] = "";
    const std::string filter = TrimmedText(ItemText(kNumberFilter));
    // An empty filter lists the year's closings of the register; any other text goes to the scan,
    // which takes it as a further argument beside the same prefix and register.
    const int ok = filter.empty()
                       ? QDGetLstZeGlAuto(&g_dbConnection, closings_, prefix, register_, errmsg)
                       : QDScanLstZeGlAuto(&g_dbConnection, closings_, prefix, filter.c_str(), register_, errmsg);
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    for (auto* h = ListFirstAs<DocHeaderRec>(closings_); h != nullptr; h = ListNextAs(h)) {
        const OrderRowLook look = OrderRowLookOf(*h);
        // The record's address travels as the row's data, and OnOK gets it back through
        // SelectedRecord. A row without a colour of its own gets an invalid QColor.
        rows.push_back({RowTexts(*h), look.image, reinterpret_cast<std::intptr_t>(h),
                        look.coloured ? QColorFromBgr(look.colour) : QColor()});
    }
    list_->AppendRows(std::move(rows));
    if (list_->ItemCount() > 0) {
        list_->SelectRow(0);
    }
    // Told after the rows are in place, so records read before a failure are still shown.
    if (ok == 0) {
        Message(errmsg);
    }
    return ok;
}

void CAutoTransferDlg::OnYearKillFocus() {
    // The clamped year is written back into the field, so the user sees the year that the list is
    // read for, even after typing something else.
    year_ = ClampDocListYear(LeadingInt(TrimmedText(ItemText(kYear)).c_str()));
    SetItemText(kYear, std::to_string(year_));
    ProgramSettings().SetInt(kSection, "iGodina", year_);
    LoadList();
}

// Without a selection the dialog stays open. In the other cases it closes with 1, even when the
// row is refused, so the caller has to look at m_szNumber and m_szRegister and not at the result.
void CAutoTransferDlg::OnOK() {
    const DocHeaderRec* row = SelectedRecord<DocHeaderRec>(*list_);
    if (row == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // Cleared first so that a refused row leaves no choice behind.
    m_szNumber[0] = m_szRegister[0] = m_szDate[0] = '\0';
    if (row->sifra_vrste_dokumenta[0] == 'A') {
        Message("Međuskladišnjica je već napravljena ?");
    } else if (!IsBlankText(row->text_dva)) {
        StrCopyBounded(m_szNumber, row->broj_ulaza);
        StrCopyBounded(m_szRegister, row->sifra_blagajne);
        StrCopyBounded(m_szDate, row->datum_promjene);
    } else {
        Message("Ne postoje podaci za ovu međuskladišnjicu ?");
    }
    EndDialog(1);
}

void CAutoTransferDlg::OnCancel() {
    m_szNumber[0] = m_szRegister[0] = m_szDate[0] = '\0';
    EndDialog(0);
}

// ---- the run

int PrepareAutoTransfer(const char* registerCode, const char* number, const char* date, ListAnchor* lines,
                        int32_t* componentLines, const std::function<void(const std::string&)>& warn, char* errmsg) {
    // Both outputs are reset before the first read. A purchase read that fails later in the loop
    // leaves the lines appended so far, so a caller must not use them when 0 comes back.
    ListClear(lines);
    *componentLines = 0;
    OwnedList sold;
    if (QDbGetKompNalog(&g_dbConnection, sold.get(), number, registerCode, errmsg) == 0) {
        return 0;
    }
    *componentLines = ListCount(sold.get());
    // This counts as success with nothing to do. The count lets the caller tell a closing without
    // component lines from one whose lines were all skipped below.
    if (*componentLines == 0) {
        return 1;
    }
    // A line that has no sifra_objekta after this call is skipped in the loop.
    if (QDbGetRobaMt(&g_dbConnection, sold.get(), registerCode, errmsg) == 0) {
        return 0;
    }
    // The newest purchases of each warehouse, read once per warehouse.
    std::map<std::string, db::NewestLines> purchases;
    // One record serves as the buffer for every line. Both branches below assign it whole, so no
    // value of the previous line carries over.
    auto line = std::make_unique<ItemRec>();
    for (auto* s = ListFirstAs<ItemRec>(sold.get()); s != nullptr; s = ListNextAs(s)) {
        if (IsBlankText(s->sifra_objekta) || s->kolicina == 0) {
            continue;
        }
        const std::string warehouse = s->sifra_objekta;
        // fresh is true only when the warehouse was not in the map yet. For lines of warehouses
        // 90, 91, 90 the purchases are read twice, and the third line uses the map filled by the
        // first.
        auto [at, fresh] = purchases.try_emplace(warehouse);
        if (fresh && db::ReadNewestGoodsPurchases(warehouse.c_str(), date, at->second, errmsg) == 0) {
            return 0;
        }
        const auto found = at->second.find(db::CodeKey(s->sifra_robe));
        if (found != at->second.end()) {
            *line = found->second;
        } else {
            *line = ItemRec{};
            char text[512];
            std::snprintf(text, sizeof text,
                          "Error zadnje zaduženje za šifru (%s), mjesto troška (%s), datum dokumenta (%s)",
                          s->sifra_robe, s->sifra_mjesta_troska, date);
            warn(text);
        }
        // The two centres change places here: a sold line with sifra_mjesta_troska 10,
        // sifra_objekta 90 and kolicina 3 becomes sifra_mjesta_troska 90, sifra_objekta 10 and
        // kolicina -3. Pass groups by sifra_mjesta_troska, so the goods documents come out one per
        // warehouse.
        StrCopyBounded(line->sifra_objekta, s->sifra_mjesta_troska);
        StrCopyBounded(line->sifra_mjesta_troska, warehouse);
        StrCopyBounded(line->sifra_robe, s->sifra_robe);
        // Replaces the date of the purchase that came with the copied record.
        StrCopyBounded(line->datum_promjene, date);
        line->kolicina = -s->kolicina;
        ListAppendCopy(lines, line.get(), sizeof(ItemRec));
    }
    return 1;
}

namespace {

// One document of the run: its header numbered in the prefix's series of the cost centre and
// inserted, then its lines. Fails the transaction on the first error.
struct RunWriter {
    // The reference and the pointers are borrowed from WriteAutoTransfer's arguments, which
    // outlive the writer; a writer serves one attempt only.
    const AutoTransferPartner& partner;
    const char* key;
    const char* date;
    int year;
    int32_t lastCode = 0;  // the engine's code of the failing statement

    // Draws the number, then inserts the header under it. On success number holds the drawn number
    // for the caller's lines; on failure 0 is returned and the transaction has to be given up.
    int Document(DbConnection* conn, const char* kind, const char* costCentre, NextNumberFn next,
                 int (*insert)(DbConnection*, DocHeaderRec*, char*), char (&number)[kDocNumberSize], char* e) {
        auto h = std::make_unique<DocHeaderRec>();
        StrCopyBounded(h->sifra_partnera, partner.code);
        StrCopyBounded(h->naziv_partnera, partner.name);
        StrCopyBounded(h->tip_racuna, partner.type);
        StrCopyBounded(h->broj_fakture, key);
        StrCopyBounded(h->datum_promjene, date);
        StrCopyBounded(h->datum_upisa, date);
        StrCopyBounded(h->datum_racuna, date);
        StrCopyBounded(h->sifra_mjesta_troska, costCentre);
        char prefix[8];
        MakeDocPrefix(year, kind, prefix);
        if (next(conn, number, prefix, costCentre, e) == 0) {
            return Failed();
        }
        // This refusal does not go through Failed, so lastCode stays 0 and the run is not repeated
        // as if a number had collided.
        if (std::strlen(number) != kDocNumberLength) {
            StrCopyBounded(e, kErrMsgSize, "Error kreiranje temeljnice dokumenta ?");
            return 0;
        }
        StrCopyBounded(h->broj_ulaza, number);
        return insert(conn, h.get(), e) == 1 ? 1 : Failed();
    }

    int Failed() {
        // Taken right after the failing statement, before the rollback can change the engine's
        // last code.
        lastCode = SqlLastCode;
        return 0;
    }

    // Every line of the pass's cost centre that the pass has not written yet, under one document
    // per cost centre (first appearance first); shape makes the written copy of a line.
    template <class Shape>
    int Pass(DbConnection* conn, const std::vector<ItemRec>& lines, const char* kind, NextNumberFn next,
             int (*insertHeader)(DbConnection*, DocHeaderRec*, char*), int (*insertLine)(DbConnection*, ItemRec*, char*),
             Shape shape, char* e) {
        std::vector<bool> written(lines.size(), false);
        auto copy = std::make_unique<ItemRec>();
        for (size_t first = 0; first < lines.size(); ++first) {
            if (written[first]) {
                continue;
            }
            *copy = lines[first];
            // The centre is read after shaping because the receipt pass changes it from the
            // warehouse to the seller.
            shape(*copy);
            const std::string centre = copy->sifra_mjesta_troska;
            char number[kDocNumberSize] = "";
            if (Document(conn, kind, centre.c_str(), next, insertHeader, number, e) == 0) {
                return 0;
            }
            int32_t position = 0;
            for (size_t i = first; i < lines.size(); ++i) {
                *copy = lines[i];
                // Shapes a fresh copy of the line each time and never the source. The receipt
                // shape negates the quantity, so applying it twice to one record would turn the
                // sign back, and the next pass or attempt needs the prepared values unchanged.
                shape(*copy);
                if (written[i] || centre != copy->sifra_mjesta_troska) {
                    continue;
                }
                StrCopyBounded(copy->broj_ulaza, number);
                // Counts only the lines that go into this document, so every document numbers its
                // lines from 1 without gaps.
                copy->prioritet_popusta = ++position;
                if (insertLine(conn, copy.get(), e) == 0) {
                    return Failed();
                }
                written[i] = true;
            }
        }
        return 1;
    }
};

}  // namespace

int WriteAutoTransfer(const AutoTransferPartner& partner, const char* key, const char* date, int year,
                      const ListAnchor* lines, char* errmsg) {
    // Copied into a vector because Pass marks lines by index and walks them repeatedly. The
    // caller's list stays untouched over all attempts.
    std::vector<ItemRec> prepared;
    for (auto* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        prepared.push_back(*l);
    }
    for (int attempt = 0; attempt < kRunTries; ++attempt) {
        // A new writer for each attempt sets lastCode back to 0, so a code from the previous
        // attempt cannot cause another round. The numbers are drawn again as well.
        RunWriter run{partner, key, date, year, 0};
        const int ok = SqlRunInTransaction(
            &g_dbConnection,
            {[&](DbConnection* conn, char* e) {
                 // Repeated inside the transaction, and on every attempt, because another client
                 // may have booked the same closing since BookZeAuto looked. Only result 2 gets
                 // the text set here; other failures keep the text of the call.
                 const int taken = QDbKompInvoiceTaken(conn, key, e);
                 if (taken == 2) {
                     StrCopyBounded(e, kErrMsgSize, kAlreadyBooked);
                 }
                 return taken == 1 ? 1 : 0;
             },
             [&](DbConnection* conn, char* e) {
                 // The warehouses' goods leave them.
                 return run.Pass(conn, prepared, "DRI", QDbNextTemKalk, QDbInsTemKalk, QDbInsKalkStavke,
                                 [](ItemRec&) {}, e);
             },
             [&](DbConnection* conn, char* e) {
                 // And enter the cost centres that sold them, priced at the purchase with VAT and fee.
                 return run.Pass(conn, prepared, "DKI", QDbNextTemPrimk, QDbInsTemPrimk, QDbSavKomStavke,
                                 [](ItemRec& l) {
                                     // Makes the seller the centre that Pass groups by: the line
                                     // with sifra_mjesta_troska 90 and sifra_objekta 10 now has 10
                                     // in both fields, and its quantity goes from -3 back to 3.
                                     char seller[sizeof l.sifra_objekta];
                                     StrCopyBounded(seller, l.sifra_objekta);
                                     StrCopyBounded(l.sifra_mjesta_troska, seller);
                                     l.kolicina = -l.kolicina;
                                     l.marza = 0;
                                     // With 25 percent tax, a purchase price of 10 and one deposit
                                     // piece at 0.50 this gives 1.25 * 10 + 1 * 0.50 = 13.00. The
                                     // deposit is added after the tax factor, so it is not taxed
                                     // again.
                                     l.prodajna = (l.posto_poreza / 100 + 1) * l.cijena_dva +
                                                  l.nak_broj_komada * l.nak_jedinicna_cijena;
                                 },
                                 e);
             }},
            errmsg);
        if (ok == 1) {
            return 1;
        }
        // Only a unique key collision is worth another attempt, since new numbers can cure it. A
        // closing already booked or a number of the wrong length would fail the same way again.
        if (!sql::IsUniqueViolation(run.lastCode)) {
            return 0;
        }
    }
    // Reached when every attempt collided; errmsg is the one handed to the last transaction.
    return 0;
}

void BookZeAuto(gui::Dialog& parent, int year) {
    // SelectedPartner is shared by the whole program, so it is cleared to keep an earlier choice
    // from being taken for this one.
    std::memset(&SelectedPartner, 0, sizeof SelectedPartner);
    if (RunPicker<CPartnerListDlg>(&parent, g_registrySettings.FirVlasnik) != gui::IDOK) {
        return;
    }
    if (std::strcmp(SelectedPartner.tip_partnera, kInvoiceTypeInternal) != 0) {
        parent.Message("Vrijedi samo za interne dokumente !");
        return;
    }
    AutoTransferPartner partner{};
    // Copied out of the shared record before the next dialog opens, so a later pick cannot change
    // the partner of this run.
    StrCopyBounded(partner.code, SelectedPartner.sifra_partnera);
    StrCopyBounded(partner.name, SelectedPartner.naziv_partnera);
    StrCopyBounded(partner.type, SelectedPartner.tip_partnera);

    CAutoTransferDlg choose(&parent);
    choose.DoModal();
    // Cancel, a failed opening and a refused row all arrive here as blank fields, which is why the
    // dialog's result is not looked at.
    if (IsBlankText(choose.m_szNumber) || IsBlankText(choose.m_szRegister)) {
        return;
    }
    // Plain joining without a separator, the register first: register "1" and number "123" give
    // "1123". Documents already stored carry the key in this form, so changing it would stop the
    // guard from finding them.
    const std::string key = std::string(choose.m_szRegister) + choose.m_szNumber;
    char errmsg[kErrMsgSize] = "";
    // Spares the user the preparation when the closing is already booked. The check that counts is
    // the one inside the transaction.
    const int taken = QDbKompInvoiceTaken(&g_dbConnection, key.c_str(), errmsg);
    if (taken != 1) {
        parent.Message(taken == 2 ? kAlreadyBooked : errmsg);
        return;
    }
    // Lives until the function ends, so every return below gives the cursor back.
    WaitCursor wait;
    OwnedList lines;
    int32_t componentLines = 0;
    if (PrepareAutoTransfer(choose.m_szRegister, choose.m_szNumber, choose.m_szDate, lines.get(), &componentLines,
                            [&parent](const std::string& text) { parent.Message(text); }, errmsg) == 0) {
        parent.Message(errmsg);
        return;
    }
    if (componentLines == 0) {
        parent.Message("Ne postoje stavke komponenti ?");
        return;
    }
    if (ListCount(lines.get()) == 0) {
        return;  // no trade goods of another cost centre: nothing to write
    }
    // The numbers are drawn in the series of the year passed by the caller, not of the year chosen
    // in the dialog.
    if (WriteAutoTransfer(partner, key.c_str(), choose.m_szDate, year, lines.get(), errmsg) == 0) {
        parent.Message(errmsg);
    }
}
