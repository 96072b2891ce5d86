// The IR code dialogs of the action pages. "Add IR Code" offers the
// functions of one code set of the IR code database (the device's), or a
// code typed as hex words ("View/Edit IR ..."), which makes it a learned
// code kept in the packed SIF form. "Edit IR Code" edits that text, keeps it
// in groups of four while typing and checks it with the IR code library.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "editor/dialogs/drop_down_list.h"
#include "editor/dialogs/name_list.h"
#include "editor/model/values.h"
#include "platform/notifier.h"

class CActionIRCode;
class CDocBase;
class ICodeDatabase;

namespace izav::dialogs {

// Device type, brand, code set and function of the IR code database, as
// external numbers (stored in configurations) or internal ids (its rows).
struct IRNumbers {
    int device = -1, brand = -1, codeSet = -1, function = -1;
    friend bool operator==(const IRNumbers&, const IRNumbers&) = default;
};
// External to internal: the full match, else the code set with function -1,
// else all -1.
IRNumbers FillInternalIDs(ICodeDatabase* db, const IRNumbers& external);
// Internal to external: all -1 without a full match (or with an id missing).
IRNumbers FillIDs(ICodeDatabase* db, const IRNumbers& internal);

// The SIF bytes of hex word text; the code is left as it was unless Ok.
enum class IRConversion { Ok, Failed, InvalidSIF };
IRConversion IRTextToSIF(const std::string& text, CCode& code);
// The hex word text of SIF bytes; empty when they do not decode.
std::string SIFToIRText(const CCode& code);

// Why the code `stored` (the text the SIF of `typed` reads back as) is not
// what was typed, beyond the rounding of durations to the remote's steps:
// another type, pairs dropped or moved between the once and the repeat part,
// a word edited from `opened` (the text the dialog opened on, or empty) that
// comes back at its old value, a last off-time that is not stored. Nothing
// when the two differ only by that rounding.
std::optional<izav::CMessageText>
WhyStoredOtherwise(const std::string& typed, const std::string& stored, const std::string& opened);

} // namespace izav::dialogs

class CDlgEditIRCode : public wxDialog {
public:
    explicit CDlgEditIRCode(wxWindow* parent = nullptr);
    void SetText(const std::string& text) { m_text = m_opened = text; }
    std::string GetText() const { return m_text; }
    int ShowModal() override;
    wxTextCtrl* Edit() const { return m_edit; }
    // Every change of the edit: regrouped, or put back when refused.
    void OnChangeIRCode();
    // OK: false while the dialog stays; `unchanged` tells a Cancel.
    bool OnOK(bool& unchanged);

private:
    wxTextCtrl* m_edit;
    std::string m_text, m_opened, m_shown;
    // The stored form last shown in place of a typed code: OK takes it.
    std::string m_storedShown;
    long m_caret = 0;
    bool m_changing = false;
};

class CDlgAddIRCodeRIV4100 : public wxDialog {
public:
    enum Mode { MODE_DATABASE = 0, MODE_LEARNED = 2 };

    // `databaseCode`: the button or key already holds another database code.
    CDlgAddIRCodeRIV4100(wxWindow* parent, bool databaseCode);

    void SetDocument(CDocBase* document) { m_document = document; }
    void SetNumbers(int device, int brand, int codeSet) {
        m_ids.device = device, m_ids.brand = brand, m_ids.codeSet = codeSet;
    }
    void SetFunction(int function) { m_ids.function = function; }
    void SetIRInfo(const CActionIRCode& action);
    void GetIRInfo(CActionIRCode& action) const;

    // After OK: external numbers (all -1 when no row matches) and the name.
    const izav::dialogs::IRNumbers& GetNumbers() const { return m_ids; }
    std::string GetIRName() const { return m_name; }
    int GetMode() const { return m_mode; }

    void InitDialog_();
    int ShowModal() override;
    void OnSelchangeFunctions();
    void OnEditIr();
    bool OnOK();
    void OnCancel();

    izav::dialogs::CDropDownList* Devices() const { return m_devices; }
    izav::dialogs::CDropDownList* Brands() const { return m_brands; }
    izav::dialogs::CDropDownList* CodeSets() const { return m_codeSets; }
    izav::dialogs::CNameList* Functions() const { return m_functions; }
    wxTextCtrl* NameEdit() const { return m_nameEdit; }

private:
    ICodeDatabase* Database() const;
    void FillLists(ICodeDatabase* db);
    void ShowName();
    int Selected(const wxItemContainerImmutable* list, const std::vector<int>& ids) const;

    izav::dialogs::CDropDownList* m_devices;
    izav::dialogs::CDropDownList* m_brands;
    izav::dialogs::CDropDownList* m_codeSets;
    izav::dialogs::CNameList* m_functions;
    wxTextCtrl* m_nameEdit;
    std::string m_name;
    std::vector<int> m_deviceIds, m_brandIds, m_codeSetIds, m_functionIds;
    std::vector<std::string> m_functionNames;
    CDocBase* m_document = nullptr;
    izav::dialogs::IRNumbers m_ids;
    bool m_databaseCode;
    std::string m_codeText;
    CCode m_code;
    // The learned code the dialog was opened on, and its text.
    std::string m_openedText;
    CCode m_openedCode;
    int m_mode = MODE_DATABASE;
    bool m_edited = false;
    bool m_opened = false; // this dialog opened the database
    bool m_filling = false;
};
