/*
 * Connects window messages with input rules. ValidLineEdit receives a message and calls a virtual
 * method, the override here passes it to the behaviour, and the behaviour reads and changes the
 * text through its pointer back to the same edit. Most classes inherit their behaviour;
 * CMultiMaskEdit holds several and forwards to the current one. Messages a class does not override
 * keep the handling of ValidLineEdit.
 */
#pragma once
// The edit classes that dialogs declare as members: each is the validating line edit and its
// behaviour in one object, with the window messages routed to the behaviour.

#include "ui/alnum_behavior.h"
#include "ui/date_behavior.h"
#include "ui/date_time_behavior.h"
#include "ui/masked_behavior.h"
#include "ui/numeric_behavior.h"
#include "ui/time_behavior.h"
#include "ui/valid_line_edit.h"

class CAlnumEdit : public ValidLineEdit, public CAlnumBehavior {
public:
    explicit CAlnumEdit(int maxChars = 0, const QString& refusedChars = CAlnumBehavior::kRefusedChars,
                        QWidget* parent = nullptr);
    // The qualified name is needed: this method overrides the behaviour's virtual one as well, so
    // an unqualified call would call itself without end. The same holds for the other edits that
    // inherit their behaviour.
    QString GetValidText() const override { return CAlnumBehavior::GetValidText(); }
    void OnCharMessage(QChar c) override { CAlnumBehavior::OnChar(c); }
};

class CMaskedEdit : public ValidLineEdit, public CMaskedBehavior {
public:
    explicit CMaskedEdit(const QString& mask = QString(), QWidget* parent = nullptr);
    QString GetValidText() const override { return CMaskedBehavior::GetValidText(); }
    void OnCharMessage(QChar c) override { CMaskedBehavior::OnChar(c); }
    // Keys that produce no character, such as Delete, arrive here and not in OnCharMessage, so the
    // mask needs both routes.
    void OnKeyDownMessage(int key) override { CMaskedBehavior::OnKeyDown(key); }
};

class CNumericEdit : public ValidLineEdit, public CNumericBehavior {
public:
    // A negative number of whole digits refuses negative values.
    CNumericEdit(int maxWholeDigits = 9, int maxDecimalPlaces = 4, QWidget* parent = nullptr);
    QString GetValidText() const override { return CNumericBehavior::GetValidText(); }
    void OnCharMessage(QChar c) override { CNumericBehavior::OnChar(c); }
    void OnKeyDownMessage(int key) override { CNumericBehavior::OnKeyDown(key); }
    // Leaving the field is routed too, since the behaviour has flags that act at that moment, such
    // as those the currency edit sets.
    void OnKillFocusMessage() override { CNumericBehavior::OnKillFocus(); }
};

class CIntegerEdit : public CNumericEdit {
public:
    // Zero decimal places make it a whole-number field; a negative digit count refuses negative
    // values here as well.
    explicit CIntegerEdit(int maxWholeDigits = 9, QWidget* parent = nullptr)
        : CNumericEdit(maxWholeDigits, 0, parent) {}
};

// A number field set up from the locale's currency format.
class CCurrencyEdit : public CNumericEdit {
public:
    // The locale is read during construction, so an existing edit keeps the format it started
    // with.
    explicit CCurrencyEdit(QWidget* parent = nullptr);
};

class CDateEdit : public ValidLineEdit, public CDateBehavior {
public:
    explicit CDateEdit(QWidget* parent = nullptr);
    QString GetValidText() const override { return CDateBehavior::GetValidText(); }
    void OnCharMessage(QChar c) override { CDateBehavior::OnChar(c); }
    void OnKeyDownMessage(int key) override { CDateBehavior::OnKeyDown(key); }
    void OnKillFocusMessage() override { CDateBehavior::OnKillFocus(); }
};

class CTimeEdit : public ValidLineEdit, public CTimeBehavior {
public:
    explicit CTimeEdit(QWidget* parent = nullptr);
    QString GetValidText() const override { return CTimeBehavior::GetValidText(); }
    void OnCharMessage(QChar c) override { CTimeBehavior::OnChar(c); }
    void OnKeyDownMessage(int key) override { CTimeBehavior::OnKeyDown(key); }
    void OnKillFocusMessage() override { CTimeBehavior::OnKillFocus(); }
};

// One edit for both halves: the behaviour itself decides by flags and caret which half handles a
// character.
class CDateTimeEdit : public ValidLineEdit, public CDateTimeBehavior {
public:
    explicit CDateTimeEdit(QWidget* parent = nullptr);
    QString GetValidText() const override { return CDateTimeBehavior::GetValidText(); }
    void OnCharMessage(QChar c) override { CDateTimeBehavior::OnChar(c); }
    void OnKeyDownMessage(int key) override { CDateTimeBehavior::OnKeyDown(key); }
    void OnKillFocusMessage() override { CDateTimeBehavior::OnKillFocus(); }
};

// Holds every behaviour and uses the one its pattern calls for. The behaviours are parts of the
// edit that dialogs reach through the accessors.
class CMultiMaskEdit : public ValidLineEdit {
public:
    explicit CMultiMaskEdit(QWidget* parent = nullptr);

    void SetMask(const QString& pattern);
    // Reads masked_ even while another behaviour is current, because SetMask stores each pattern
    // there.
    QString GetMask() const { return masked_.GetMask(); }

    // The references point into this edit and must not outlive it. A behaviour can be set up while
    // it is not the current one, but it gets messages only after SetMask has chosen it.
    CAlnumBehavior& Alnum() { return alnum_; }
    CNumericBehavior& Numeric() { return numeric_; }
    CMaskedBehavior& Masked() { return masked_; }
    CDateTimeBehavior& DateTime() { return dateTime_; }
    const CEditBehavior* Current() const { return current_; }

    // Dispatches virtually through current_, unlike the qualified calls above, as the behaviour is
    // a separate object.
    QString GetValidText() const override { return current_->GetValidText(); }
    void OnCharMessage(QChar c) override { current_->OnChar(c); }
    void OnKeyDownMessage(int key) override { current_->OnKeyDown(key); }
    void OnKillFocusMessage() override { current_->OnKillFocus(); }
    // Among these classes only this one routes paste to its behaviour.
    void OnPasteMessage() override { current_->OnPaste(); }

private:
    CAlnumBehavior alnum_;
    CNumericBehavior numeric_;
    CMaskedBehavior masked_;
    CDateTimeBehavior dateTime_;
    // Points at one of the four members above, so it owns nothing and is never null. It starts at
    // alnum_.
    CEditBehavior* current_;
};
