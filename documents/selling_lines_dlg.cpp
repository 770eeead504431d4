/*
 * Keeps a document's lines in step in three places: the database, the container lines_ and the
 * rows, whose item data points at the container's nodes. A derived dialog calls CreateLineList
 * first, then ReadLines, then ShowDocument. StoreLine writes the database before it touches node
 * or row, so a failed write leaves the list as it was. DeleteSelectedLine removes the line from
 * the database only, and the derived dialog has to bring container and rows up to date after it.
 */
#include "documents/selling_lines_dlg.h"

#include <cstdio>

#include "common/db_core.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/selling_line_calc.h"
#include "db/single_rows.h"
#include "documents/selling_line_dlg.h"
#include "platform/settings/settings_store.h"
#include "ui/icon_resources.h"

namespace {

}  // namespace

CSellingLinesDlgBase::CSellingLinesDlgBase(int templateId, const Texts& texts, QWidget* parent)
    : gui::Dialog(templateId, parent), texts_(texts) {
    lines_ = ListCreate();
}

CSellingLinesDlgBase::~CSellingLinesDlgBase() { ListDestroy(&lines_); }

void CSellingLinesDlgBase::CreateLineList(const QRect& rect, std::span<const Column> columns) {
    list_ = CreateListControl(kList, rect);
    list_->setStyleSheet("QTreeWidget { background: rgb(193,255,193); color: rgb(50,50,50); }");
    int i = 0;
    for (const Column& c : columns) {
        list_->InsertColumn(i++, c.title, c.width, c.align);
    }
    // Image 0 is icon 239 and image 1 is icon 240; RowImage answers with these indexes.
    list_->SetImageList({LoadIconResource(239), LoadIconResource(240)},
                        RowIconSize(ListRowHeight(ProgramSettings())));
}

void CSellingLinesDlgBase::ShowDocument() {
    FocusItem(kList);
    if (list_->ItemCount() > 0) {
        list_->EnsureVisible(list_->ItemCount() - 1);
        list_->SelectRow(list_->ItemCount() - 1);
    }
    SetItemText(kPartner, m_pHeader->naziv_partnera);
    SetItemText(kNumber, m_pHeader->broj_ulaza);
    SetItemText(kDate, m_pHeader->datum_promjene);
    SetItemText(kMkd, "MKD: " + m_mkd + " - " + m_mkdCaption);
    StrCopyBounded(g_registrySettings.Blagajna, m_mkd);
}

int CSellingLinesDlgBase::ReadLines(LinesReader read) {
    // Container and rows are emptied together, since each row points at a node that ListClear
    // frees.
    ListClear(lines_);
    list_->DeleteAllItems();
    char errmsg[kErrMsgSize] = "";
    if (read(&g_dbConnection, lines_, m_pHeader->broj_ulaza, m_pHeader->sifra_blagajne, errmsg) == 0) {
        // Lines read before the failure are dropped too, so lines_ matches the empty list.
        ListClear(lines_);
        Message(errmsg);
        return 0;
    }
    FillRows();
    return 1;
}

// Rows are inserted from 0, so the list control must be empty first, as ReadLines leaves it. The
// recomputed values go into the nodes themselves.
void CSellingLinesDlgBase::FillRows() {
    int row = 0;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l), ++row) {
        SellingRowRecompute(*l);
        InsertRow(row, l);
        list_->SetItemImage(row, 0);
    }
}

void CSellingLinesDlgBase::SetRowTexts(int row, std::span<const std::string> texts) {
    int column = 0;
    for (const std::string& text : texts) {
        list_->SetItemText(row, column++, text);
    }
}

// The line must be a node of lines_: the row keeps its address, and the commands on the row read
// it back.
void CSellingLinesDlgBase::InsertRow(int row, ItemRec* line) {
    list_->InsertItem(row, line->sifra_mjesta_troska, RowImage(*line));
    ShowRow(row, *line);
    list_->SetItemData(row, reinterpret_cast<std::intptr_t>(line));
}

void CSellingLinesDlgBase::StoreLine(bool newLine) {
    // Stays -1 for a new line and goes to PickArticle like that.
    int row = -1;
    if (!newLine && (row = SelectedRowOrWarn(*list_)) < 0) {
        return;
    }
    auto line = std::make_unique<ItemRec>();
    ItemRec* node = nullptr;
    if (!newLine) {
        node = reinterpret_cast<ItemRec*>(list_->ItemData(row));
        if (node == nullptr) {
            return;
        }
        *line = *node;
    }
    // Saved now because the article's record may overwrite the whole line further down.
    const int32_t keptId = line->id;
    const std::string keptCode = line->sifra_robe;
    StrCopyBounded(line->sifra_blagajne, m_mkd);

    const int32_t articleId = PickArticle(newLine, row, keptCode);
    if (articleId < 1) {
        return;
    }
    auto article = std::make_unique<ItemRec>();
    char errmsg[kErrMsgSize] = "";
    if (QDbGeIzCjenId(&g_dbConnection, article.get(), articleId, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (newLine) {
        *line = *article;
    } else {
        if (NamesFromArticle()) {
            StrCopyBounded(line->roba, article->roba);
            StrCopyBounded(line->roba_duzi_naziv, article->roba_duzi_naziv);
            StrCopyBounded(line->opis, article->opis);
            StrCopyBounded(line->sif_gr, article->sif_gr);
        }
        // A line of article 100 picked again as 100 keeps its quantity and prices; picked as 200
        // it takes everything from the new article and keeps just its id, so the update still
        // concerns the same stored line.
        if (keptCode != article->sifra_robe) {
            *line = *article;
            line->id = keptId;
        }
    }
    const std::string operatorCode = OperatorCode();
    // The document's keys are stamped after the copying, which would overwrite them.
    StrCopyBounded(line->sifra_blagajne, m_mkd);
    StrCopyBounded(line->broj_ulaza, m_pHeader->broj_ulaza);
    StrCopyBounded(line->datum_promjene, m_pHeader->datum_promjene);
    StrCopyBounded(line->sifra_partnera, m_pHeader->sifra_partnera);
    StrCopyBounded(line->knjizio, g_currentOperator.ime);
    StrCopyBounded(line->sifra_operatera, operatorCode);

    const std::unique_ptr<CSellingLineDlg> dlg = NewLineDialog();
    dlg->m_bNew = newLine;
    dlg->m_pLine = line.get();
    dlg->m_pHeader = m_pHeader;
    dlg->m_mkd = m_mkd;
    dlg->m_mkdCaption = m_mkdCaption;
    if (dlg->DoModal() != gui::IDOK) {
        return;
    }
    StrCopyBounded(line->sifra_blagajne, m_mkd);
    SellingVpcFromBase(*line);
    line->dnevnik_knjizenja = LineJournal();

    if (!newLine) {
        // Node and row change only after the write has succeeded; the node keeps its address, so
        // the row's item data stays valid.
        if (QDbUpdateKalkStav(&g_dbConnection, line.get(), errmsg) == 0) {
            Message(errmsg);
            return;
        }
        *node = *line;
        ShowRow(row, *node);
        MonthLog(StrPrintf(texts_.changeLog, m_pHeader->broj_ulaza, line->sifra_robe, g_currentOperator.ime,
                     operatorCode.c_str())
                     .c_str());
        return;
    }
    if (QDbInsKalkStavke(&g_dbConnection, line.get(), errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // The row must point at the node in the container, as the local line is freed on return.
    ItemRec* added = ListAppendAs(lines_, *line);
    // The count before inserting is the new row's index: with 3 rows the line goes to row 3.
    const int at = list_->ItemCount();
    InsertRow(at, added);
    list_->EnsureVisible(at);
    list_->SelectRow(at);
    MonthLog(
        StrPrintf(texts_.newLog, m_pHeader->broj_ulaza, line->sifra_robe, g_currentOperator.ime, operatorCode.c_str())
            .c_str());
}

bool CSellingLinesDlgBase::DeleteSelectedLine() {
    const int row = SelectedRowOrWarn(*list_);
    if (row < 0) {
        return false;
    }
    const auto* line = reinterpret_cast<const ItemRec*>(list_->ItemData(row));
    if (line == nullptr ||
        !AskYesNo(StrPrintf(texts_.deleteQuestion, line->sifra_robe, line->roba), gui::Icon::Stop, false)) {
        return false;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbDelUlaStKalk(&g_dbConnection, line->id, errmsg) == 0) {
        Message(errmsg);
        return false;
    }
    // The node is still in lines_ after the database delete, so its fields can be read for the
    // log.
    MonthLog(StrPrintf(texts_.deleteLog, line->broj_ulaza, line->sifra_mjesta_troska, line->sifra_robe,
                 g_currentOperator.ime, OperatorCode().c_str())
                 .c_str());
    return true;
}
