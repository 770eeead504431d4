#pragma once
// The default document type of the working register (523): the type's fields read-only, another
// type chosen as default through the document-type picker (saved at once), the register switch.

#include "db/doc_types.h"
#include "platform/gui/dialog.h"

class CDefaultDocTypeDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 523;
    enum ControlId {
        kDocTypeButton = 1358,
        kRegisterButton = 2035,
        kRegister = 1786,
        kInfoLine = 1914,
    };

    explicit CDefaultDocTypeDlg(QWidget* parent = nullptr);

    char m_szInfoLine[260] = "";

protected:
    void OnInitDialog() override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(0); }

private:
    void LoadDefault();
    void OnChooseDocType();
    void OnChooseRegister();

    DocTypeRec shown_{};
    char defaultCode_[kDflVdCodeSize] = "";
};
