// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player window.

#include "forms/controls/TAnimate.h"
#include "forms/controls/TEdit.h"
#include "forms/controls/TFileListBox.h"
#include "forms/controls/TMediaPlayer.h"
#include "forms/controls/TSpeedButton.h"
#include "forms/controls/TTimer.h"
#include "forms/core/TForm.h"
#include "forms/menus/TMenuItem.h"
#include "forms/menus/TPopupMenu.h"
#include "forms/opendialog/TOpenDialog.h"

// Each control pointer starts null and the handlers use them unchecked, so every one must be
// filled before any event fires.
class TForm1 : public TForm {
public:
    TFileListBox* FileListBox1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TAnimate* Animate1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* STOP1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* START1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TTimer* Timer1 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TEdit* Edit1 = nullptr;
    TXPManifest* XPManifest1 = nullptr;
    TMediaPlayer* MediaPlayer1 = nullptr;

    void N3Click(TObject* Sender);
    void N2Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void STOP1Click(TObject* Sender);
    void START1Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);
    void FileListBox1Click(TObject* Sender);
    void FormDropFiles(TObject* Sender);

    explicit TForm1(TComponent* AOwner);
    // The ":/" prefix is a Qt resource path, so the layout is built into the program.
    QString ClassName() const override { return "TForm1"; }
    QString LayoutResource() const override { return ":/player/Unit1.layout"; }
};

// Defined in Unit1.cpp and null until the application creates the form.
extern TForm1* Form1;
