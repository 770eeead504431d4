#include "report/stock/keub.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "common/dates.h"
#include "common/list.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/text_row.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "platform/gui/host.h"
#include "report/closing_queries.h"
#include "report/item_sum_queries.h"
#include "report/report_page.h"

namespace print = platform::print;

namespace {

constexpr int kArticles = 0;
constexpr int kBlocks = 1;
constexpr int kDocuments = 3;  // 2131: the documents that took part, as lines of text

constexpr int kProductSum = 12;
constexpr int kComponentSum = 0;
constexpr int kUnlistedMessages = 6;
constexpr int kDocumentLines = 16;

const char* RegisterLine() { return g_reportRequest.param[10]; }  // request line 21

// The number of the leading digits of a component code ("07" is 7, "x" is 0).
int SlotOf(const char* componentCode) {
    int n = 0;
    for (const char* c = componentCode; *c >= '0' && *c <= '9' && n < 1000; ++c) {
        n = n * 10 + (*c - '0');
    }
    return n;
}

}  // namespace

CRptKeub::CRptKeub(const char* date, KeubSource source) : source_(source) {
    rowsPerPage = 0;
    morePages = 1;
    SetLandscape(false);
    StrCopyBounded(dateText, date != nullptr ? date : "");
}

bool CRptKeub::ReadArticles(char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    ListAnchor* articles = rows[kArticles];
    ListClear(articles);
    ListClear(rows[kBlocks]);
    int loaded = 0;
    switch (source_) {
        case KeubSource::Document:
            loaded = mirvex::QDbGetNalogStavkeRpt(connection, articles, r.key1, registerCode, dbError);
            break;
        case KeubSource::Register:
            loaded = mirvex::QDbGetStOdDoNal(connection, articles, DateToInt(r.dateFrom), DateToInt(r.dateTo),
                                             registerCode, dbError);
            break;
        case KeubSource::CostCentre:
            loaded = mirvex::QDbGetStOdDoMt(connection, articles, DateToInt(r.dateFrom), DateToInt(r.dateTo),
                                            r.costCentre, dbError);
            break;
    }
    if (loaded == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    if (ListIsEmpty(articles) != 0) {
        StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
        return false;
    }
    return true;
}

void CRptKeub::FindCostCentres() {
    std::string key = "#XxYyZz#";
    for (const auto* a = ListFirstAs<ReportItemRec>(rows[kArticles]); a != nullptr; a = ListNextAs(a)) {
        if (key == a->sifra_mjesta_troska) {
            continue;
        }
        key = a->sifra_mjesta_troska;
        KeubCostCentreBlock block{};
        if (mirvex::QDbGetIfMtActiv(connection, a->sifra_mjesta_troska, "K", &block.version, dbError) == 0) {
            continue;  // no active KEUB version: the cost centre takes no part
        }
        InitBreadReportLabels(&block.columns);
        StrCopyBounded(block.costCentre, a->sifra_mjesta_troska);
        char description[mirvex::kOpisMtSize];
        mirvex::QDbGetOpisMt(connection, a->sifra_mjesta_troska, description, dbError);
        StrCopyBounded(block.description, description);
        ListAppendCopy(rows[kBlocks], &block, sizeof block);
    }
    blockCount = static_cast<int32_t>(ListCount(rows[kBlocks]));
}

// Articles meant for KEUB (returned to retail or issued to wholesale) of a cost centre without a
// KEUB version; cost-centre codes are compared whole.
bool CRptKeub::CheckUnlisted() {
    std::set<std::string> listed;
    for (const auto* b = ListFirstAs<KeubCostCentreBlock>(rows[kBlocks]); b != nullptr; b = ListNextAs(b)) {
        listed.insert(b->costCentre);
    }
    bool ok = true;
    messagesShown = 0;
    for (const auto* a = ListFirstAs<ReportItemRec>(rows[kArticles]); a != nullptr; a = ListNextAs(a)) {
        if (a->aktivna <= 100 || listed.count(a->sifra_mjesta_troska) != 0) {
            continue;
        }
        std::snprintf(line, sizeof line, "Artikal [%s - %s] predviđen za KEUB %s \nNema aktivan normativ KEUB-a ?? ",
                      a->sifra_robe, a->roba, a->aktivna == 101 ? "povrat maloprodaja" : "izdano u veleprodaji");
        gui::DefaultHost().Message(line);
        ok = false;
        if (++messagesShown == kUnlistedMessages) {
            break;
        }
    }
    return ok;
}

bool CRptKeub::Refuse(const char* text, char* errorText, size_t errorSize) {
    if (source_ == KeubSource::CostCentre) {
        StrCopyBounded(errorText, errorSize, text);
    } else {
        gui::DefaultHost().Message(text);
        errorText[0] = '\0';
    }
    return false;
}

bool CRptKeub::AddArticle(KeubCostCentreBlock& block, const RecipesByArticle& recipes, const ReportItemRec& article,
                          char* errorText, size_t errorSize) {
    const auto recipe = recipes.find(db::CodeKey(article.sifra_robe));
    if (recipe == recipes.end()) {
        std::snprintf(line, sizeof line, "Nije nađen normativ za artikal: %s - %s, MT=%s, ID=%d ", article.sifra_robe,
                      article.roba, block.costCentre, block.version);
        return Refuse(line, errorText, errorSize);
    }
    double* amounts = block.columns.amounts;
    for (const RecipeLineRec& component : recipe->second) {
        const RecipeLineRec* r = &component;
        if (r->udio_komponente == 0.0) {
            continue;
        }
        const int n = SlotOf(r->sifra_komponente);
        if (n == kProductSum) {
            continue;
        }
        if (n < 1 || n > 19) {
            std::snprintf(line, sizeof line,
                          "Normativ [id=%d - MT=%s] za artikal [%s - %s] nije ispravan\nŠifra komponente [%s - %s] "
                          "mora biti od 1-19 !!",
                          block.version, block.costCentre, article.sifra_robe, article.roba, r->sifra_komponente,
                          r->naziv_komponente);
            return Refuse(line, errorText, errorSize);
        }
        const double amount = (r->kalo / 100 + 1) * r->udio_komponente * article.kolicina;
        amounts[n] += amount;
        amounts[n < kProductSum ? kProductSum : kComponentSum] += amount;
    }
    return true;
}

// Each cost centre's recipes are read once, for all of its articles.
bool CRptKeub::Compute(char* errorText, size_t errorSize) {
    for (auto* b = ListFirstAs<KeubCostCentreBlock>(rows[kBlocks]); b != nullptr; b = ListNextAs(b)) {
        RecipesByArticle recipes;
        if (ReadRecipesByArticle(connection, b->version, b->costCentre, recipes, dbError) == 0) {
            return Refuse(dbError, errorText, errorSize);
        }
        for (const auto* a = ListFirstAs<ReportItemRec>(rows[kArticles]); a != nullptr; a = ListNextAs(a)) {
            if (std::string(a->sifra_mjesta_troska) == b->costCentre &&
                !AddArticle(*b, recipes, *a, errorText, errorSize)) {
                return false;
            }
        }
    }
    return true;
}

bool CRptKeub::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    const ReportRequest& r = g_reportRequest;
    StrCopyBounded(registerCode, RegisterLine());
    StrCopyBounded(titleNumber, r.key1);
    StrSetPrefix3(titleNumber, r.key1, "NAL");
    if (!ReadArticles(errorText, errorSize)) {
        return false;
    }
    FindCostCentres();
    SetTabs({{600, 0}, {800, 0}, {1650, 0}, {2000, 1}});
    if (blockCount == 0) {
        StrCopyBounded(errorText, errorSize, "Nije pronađeno ni jedno aktivno mjesto troška za obračun KEUB-a ??");
        return false;
    }
    if (!CheckUnlisted() || !Compute(errorText, errorSize)) {
        return false;
    }
    if (source_ == KeubSource::CostCentre) {
        ListAnchor* documents = rows[kDocuments];
        ListClear(documents);
        if (mirvex::QDbGetDocOdDoMt(connection, documents, DateToInt(r.dateFrom), DateToInt(r.dateTo), r.costCentre,
                                    dbError) == 0) {
            StrCopyBounded(errorText, errorSize, dbError);
            return false;
        }
        if (ListIsEmpty(documents) != 0) {
            StrCopyBounded(errorText, errorSize, "Ne postoje uključeni dokumenti ??");
            return false;
        }
    }
    return true;
}

const KeubCostCentreBlock* CRptKeub::BlockOfPage(int page) const {
    int position = 0;
    for (const auto* b = ListFirstAs<KeubCostCentreBlock>(rows[kBlocks]); b != nullptr; b = ListNextAs(b)) {
        if (++position == page) {
            return b;
        }
    }
    return nullptr;
}

int CRptKeub::TextHeight(print::Surface& surface, int font, const char* sample) {
    const print::Font saved = surface.SelectFont(fonts[static_cast<size_t>(font)]);
    const int height = surface.TextExtent(sample).cy;
    surface.SelectFont(saved);
    return height;
}

void CRptKeub::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    surface.SelectFont(fonts[kArial10]);
    const int h = TextHeight(surface, kArial10, kRowSample);
    int top = y + 5;
    const KeubCostCentreBlock* block = BlockOfPage(info.currentPage);
    if (block == nullptr) {
        y = top;
        surface.SelectFont(kept);
        return;
    }
    const ReportRequest& r = g_reportRequest;
    int32_t height = 0;
    auto centred = [&](int font, const char* text) {
        surface.SelectFont(fonts[static_cast<size_t>(font)]);
        PrintCentered(surface, text, 300, top, pageWidth, &height);
    };
    const print::Pen keptPen = surface.SelectPen(pens[kPen4]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    if (source_ != KeubSource::CostCentre) {
        PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top);
        PrintLabelLine(surface, "ID normativa", std::to_string(block->version).c_str(), top);
        std::snprintf(line, sizeof line, "MT: %s %s", block->costCentre, block->description);
        surface.DrawText(300, top, line);
        top += h + 5;
        surface.DrawLine(300, top, pageWidth, top);
        top += 100;
        centred(kArialBold14, "K E U B");
        top += height + 10;
        if (source_ == KeubSource::Document) {
            std::snprintf(line, sizeof line, "TEMELJNICA: %s", titleNumber);
            centred(kArial10, line);
            top += height + 5;
            std::snprintf(line, sizeof line, "DATUM: %s", r.dateTo);
        } else {
            std::snprintf(line, sizeof line, "DATUM: %s - %s", r.dateFrom, r.dateTo);
        }
        centred(kArial10, line);
        top += height + 100;
    } else {
        surface.DrawLine(300, top, pageWidth, top);
        top += 50;
        std::snprintf(line, sizeof line, "K E U B  ZBIRNO  MT:%s-%s,  Id:%d", block->costCentre, block->description,
                      block->version);
        centred(kArialBold12, line);
        top += height + 10;
        std::snprintf(line, sizeof line, "DATUM: %s - %s", r.dateFrom, r.dateTo);
        centred(kArial10, line);
        top += height + 10;
        int shown = 0;
        for (const auto* d = ListFirstAs<TextRowRec>(rows[kDocuments]); d != nullptr; d = ListNextAs(d)) {
            if (shown++ == kDocumentLines) {
                centred(kArial10, "break");
                top += height + 5;
                break;
            }
            centred(kArial10, d->text);
            top += height + 5;
        }
        top += height + 50;
    }
    surface.SelectFont(fonts[kArial10]);
    std::snprintf(line, sizeof line, "%s\t %s\t %s\t %s\t", "KOL.", "NAZIV KOLONE", "JM", "KOLIČINA");
    PrintTabbedLine(surface, top, line);
    top += h + 5;
    surface.DrawLine(600, top, 2000, top);
    top += 5;
    surface.SelectPen(keptPen);
    y = top;
    lineGap = h / 10;
    lineHeight = h + lineGap;
    rowsPerPage = CReportPage::RowsPerPage(pageHeight, y, lineHeight, 200);
    surface.SelectFont(kept);
}

void CRptKeub::PrintPage(print::Surface& surface, print::PrintInfo& info, int page) {
    Header(surface, info);
    const KeubCostCentreBlock* block = BlockOfPage(page);
    if (block == nullptr || page >= blockCount) {
        info.maxPage = page;
        if (!info.preview) {
            morePages = 0;
        }
    }
    if (block != nullptr) {
        const print::Pen keptPen = surface.SelectPen(pens[kPen1]);
        const print::Font keptFont = surface.SelectFont(fonts[kArial10]);
        int top = y;
        const BreadReportColumns& c = block->columns;
        auto slot = [&](int n, const char* number) {
            std::snprintf(line, sizeof line, "%s\t %-22s\t KG\t %10.3f\t", number, c.captions[n], c.amounts[n]);
            PrintTabbedLine(surface, top, line);
            top += lineHeight;
        };
        auto rule = [&] {
            surface.DrawLine(600, top, 2000, top);
            top += 5;
        };
        char number[8];
        for (int n = 1; n <= 19; ++n) {
            if (n == kProductSum) {
                rule();
            }
            std::snprintf(number, sizeof number, "%2d", n);
            slot(n, number);
            if (n == kProductSum) {
                rule();
            }
        }
        rule();
        slot(kComponentSum, " ");
        surface.SelectPen(pens[kPen4]);
        rule();
        y = top;
        surface.SelectFont(keptFont);
        surface.SelectPen(keptPen);
    }
    if (info.currentPage == info.maxPage) {
        LastFooter(surface, info);
    } else {
        PageFooter(surface, info);
    }
}

// Every cost-centre page carries the stamp and the signature place.
void CRptKeub::Footer(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArial7]);
    PrintStamp(surface, info, y + 10 + 10 * lineHeight, {1750, 1900, pageWidth - 50, 1965});
    surface.SelectFont(kept);
}

// clang-format off
void CRptKeub::PageFooter(print::Surface& surface, print::PrintInfo& info) { Footer(surface, info); }
void CRptKeub::LastFooter(print::Surface& surface, print::PrintInfo& info) { Footer(surface, info); }
// clang-format on

ReportCatalog KeubCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 211, "CRptKeubDocument", &MakeReport<CRptKeubDocument>, nullptr},
        {"002", 213, "CRptKeubPeriod", &MakeReport<CRptKeubPeriod>, nullptr},
        {"002", 2131, "CRptKeubSummary", &MakeReport<CRptKeubSummary>, nullptr},
    };
    return rows;
}
