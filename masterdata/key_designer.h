#pragma once
// The touch-key matrix designer in the right half of both price lists: the root strip (matrix "1",
// 2 rows of 10 keys that open the main matrices 11..30), the main matrices with article, text and
// matrix keys, and the sub-matrices (40 and up) the matrix keys open. The fields are normalised
// and checked by plain functions; the panel holds the controls, the two key lists and the preview.
#include <functional>
#include <string>
#include <vector>

#include "common/report_request.h"
#include "db/key_matrices.h"
#include "ui/key_matrix_preview.h"

namespace gui {
class Dialog;
}
class QWidget;

inline constexpr const char* kDesignerFonts[] = {"Arial", "Tahoma"};
inline constexpr const char* kDesignerSizes[] = {"8", "9", "10", "11", "12", "13", "14", "15", "16",
                                                 "18", "20", "22", "24"};

struct DesignerFields {
    enum Type { kNoType = -1, kElement = 0, kMatrix = 1, kRoot = 2 };
    enum Content { kNoContent = -1, kArticle = 0, kBarText = 1, kKitchenText = 2 };
    std::string name;
    std::string code;
    int type = kElement;
    int content = kArticle;
    std::string matrixId = "11";
    std::string childId;
    int bold = 0;
    int sizeIndex = -1;
    int fontIndex = -1;
    std::string fontRed = "0", fontGreen = "0", fontBlue = "0";
    std::string backRed = "0", backGreen = "0", backBlue = "0";
    std::string row = "1";
    std::string column = "1";
    bool childReadOnly = true;
};

struct DesignerCheck {
    bool valid = true;
    std::string message;  // empty: nothing to show
    int focus = 0;        // control of the field named
};

// Mode 0 corrects the fields silently (except "Error font !!"); mode 1 also refuses with the
// first message.
DesignerCheck NormaliseDesigner(DesignerFields& f, int mode);
// The key the fields describe, for the register and price list.
MatrixElemRec KeyOfFields(const DesignerFields& f, const char* registerCode, const char* priceList);
// The fields from a clicked key: main-area keys by their type, root keys as "Korjenska". A matrix
// key loads as "Matrica" with its child, so a later save keeps it a matrix key.
void LoadKeyFields(DesignerFields& f, const MatrixElemRec& key, bool rootArea);
// A colour reply of the outside program: with line 31 "1" the colours, bold and font indexes
// (an index outside the combo selects nothing). 1 when it set the fields.
int ApplyColourReply(DesignerFields& f, const ReportRequest& reply);
// Inserts the key into an empty cell or rewrites the key of an occupied one. 1, or 0 with errmsg.
int SaveDesignerKey(MatrixElemRec& key, char* errmsg);

class KeyPreviewArea;

// The designer's controls on a price-list dialog.
class CKeyDesigner {
public:
    enum ControlId {
        kName = 1914, kCode = 1947, kElement = 1941, kMatrix = 1942, kRoot = 1943,
        kArticle = 1948, kBarText = 1949, kKitchenText = 1950, kMatrixId = 1955, kChildId = 1956,
        kBold = 1954, kSize = 1953, kFont = 1937, kFontRed = 1938, kFontGreen = 1939, kFontBlue = 1940,
        kBackRed = 1944, kBackGreen = 1945, kBackBlue = 1946, kRow = 1951, kColumn = 1952,
        kSave = 1936, kDelete = 1957, kColour = 1959, kPreview = 1688,
    };
    // deleteQuestion: the side's question (with its "\n") and the same text in one line.
    CKeyDesigner(gui::Dialog& dialog, int x, const char* deleteQuestion, const char* deleteLog);

    // Reads the root keys and the current matrix; 0 after the message when the dialog must end.
    int Init(const char* priceList);
    void Refresh(const char* priceList);
    void Save(const char* priceList);
    void Delete(const char* priceList);
    void OnClick(int x, int y);  // preview coordinates
    void RequestColours();
    void ReadColourReply();
    void Normalise();
    // An article chosen in the list.
    void TakeArticle(const std::string& code, const std::string& name);
    void SetRootType();

    DesignerFields& Fields() { return fields_; }
    void ToControls();
    void FromControls();
    const std::vector<MatrixElemRec>& CurrentKeys() const { return current_; }
    const std::vector<MatrixElemRec>& RootKeys() const { return root_; }
    // The search field the refresh empties.
    std::function<void()> clearSearch;

private:
    friend class KeyPreviewArea;
    int ReadRoot(const char* priceList, char* errmsg);
    int ReadMatrix(const char* matrixId, const char* priceList, char* errmsg);

    gui::Dialog& dialog_;
    DesignerFields fields_;
    std::vector<MatrixElemRec> root_;
    std::vector<MatrixElemRec> current_;
    KeyPreviewArea* preview_ = nullptr;
    CKeyMatrixPreview painter_;
    const char* deleteQuestion_;
    const char* deleteLog_;
    bool filling_ = false;
};
