// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line edit.
//
// The editing widget itself is made when the edit first comes into view, but
// not before the program's first paint; when a screen reader runs; or when
// first used (focus, a click, a key, assistive technology or a caller asking
// for it): until then the text and a pending select-all wait here. The window
// so shows without waiting for it, and an edit out of view, like the player's
// file-name line, costs no editing widget and no font until it is used.

#include "forms/core/TControl.h"

class QLineEdit;
class EditHost;

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* AOwner);
    QString GetText() const;
    void SetText(const QString& t);
    LUNOHRAI_PROPERTY(TEdit, QString, Text);
    void SelectAll();
    // The editing widget, made now if it was not yet.
    QLineEdit* LineEdit() const;
    // The editing widget when it was made, else nullptr.
    QLineEdit* MadeLineEdit() const { return edit_; }

    bool SetProperty(const QString& name, const LayoutValue& value) override;
    void ScaleBy(int num, int den) override;
    // With AutoSize, the height of the font (measured now if it was put off).
    int GetHeight() const override;
    // While one runs, the editing widget is made: it is what a screen reader meets.
    bool FocusForScreenReader(bool runs) override;

protected:
    void Changed() override;
    // The form's tab order is set: the editing widget takes the host's place in it.
    void LayoutDone() override;
    // The editing widget takes the texts too: it is what a screen reader meets.
    void applyAccessibleTexts() override;

private:
    friend class EditHost;
    void fitHeight();
    void fitPendingHeight();
    void makeLineEditSoon() const;
    void takeHostsTabPlace() const;
    void copyAccessibleTexts() const;
    EditHost* host_;
    mutable QLineEdit* edit_ = nullptr;
    bool tabOrderSet_ = false; // by the form, after its layout
    QString text_;             // while no editing widget exists
    bool selectAll_ = false;   // likewise
    bool autoSize_ = true;
    bool fitPending_ = false;
};
