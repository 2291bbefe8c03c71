// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-open dialog component. It holds only its settings; the dialog's
// window (OpenFileDialog, Qt's own file dialog) is made when Execute runs and
// destroyed when it returns, and nothing of it is kept or written anywhere (no
// settings file, no recent-files list), provided the program called
// KeepToolkitSettingsInMemory (ToolkitSettings.h) at its start.

#include "forms/core/TComponent.h"

#include <QStringList>
#include <set>

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden,
};
using TOpenOptions = std::set<TOpenOption>;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);

    // The first text of the file-name box; after a confirmed use, the chosen path.
    QString FileName;
    // "description|patterns|description|patterns...", patterns separated by ";".
    QString Filter;
    // The file type shown first, counted from 1 (0 also means the first);
    // after a confirmed use, the type the user had chosen.
    int FilterIndex = 1;
    // Honoured: ofAllowMultiSelect, ofEnableSizing, ofFileMustExist,
    // ofPathMustExist, ofForceShowHidden; ofExtensionDifferent is set after a
    // use. Qt's dialog has no read-only check box, so ofReadOnly and
    // ofHideReadOnly change nothing; the others have nothing to do here: the
    // dialog never changes the working folder and keeps no recent list.
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    QString Title;      // empty: the toolkit's own title for an open dialog
    QString InitialDir; // the start folder when FileName names none
    QString DefaultExt; // added to a typed name that has no extension
    // All paths chosen in the last confirmed use; FileName is the first.
    QStringList Files;

    // Runs the dialog modally (timers and painting go on meanwhile). True when
    // the user confirmed a choice; on cancel or failure nothing changes.
    bool Execute();
    // Takes files chosen elsewhere (dropped on a window) as a confirmed choice
    // of the dialog: Files, FileName and ofExtensionDifferent set, the media
    // host started, as after Execute. False when there are none.
    bool Take(const QStringList& files);

    bool SetProperty(const QString& name, const LayoutValue& value) override;

    // The option of that layout name, or -1.
    static int OptionFromName(const QString& name);

private:
    // DefaultExt without its leading ".".
    QString defaultSuffix() const;
    bool running_ = false;
};
