// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/TOpenDialog.h"

#include "forms/core/FileChoice.h"
#include "forms/desktop/TaskbarWindow.h"
#include "forms/opendialog/OpenFileDialog.h"
#include "forms/opendialog/ToolkitTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <memory>

namespace {
// Layout names of the options in the enum's order, so that index i is the name of TOpenOption i;
// OptionFromName returns that index as the option.
constexpr const char* optionNames[] = {
    "ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
    "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
    "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
    "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
    "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
    "ofDontAddToRecent",  "ofForceShowHidden",
};
// The build fails if the enum gains or loses an option without this list following, which keeps
// every index in step with its enum value.
static_assert(std::size(optionNames) == ofForceShowHidden + 1);
} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

// A case-insensitive linear search: "OFALLOWMULTISELECT" and "ofAllowMultiSelect" both give 6, the
// value of ofAllowMultiSelect.
int TOpenDialog::OptionFromName(const QString& name) {
    for (int i = 0; i < int(std::size(optionNames)); ++i)
        if (name.compare(QLatin1String(optionNames[i]), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TOpenDialog::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("FileName"))
        FileName = value.Str();
    else if (name == QLatin1String("Filter"))
        Filter = value.Str();
    else if (name == QLatin1String("FilterIndex"))
        FilterIndex = value.Int();
    else if (name == QLatin1String("Title"))
        Title = value.Str();
    else if (name == QLatin1String("InitialDir"))
        InitialDir = value.Str();
    else if (name == QLatin1String("DefaultExt"))
        DefaultExt = value.Str();
    else if (name == QLatin1String("Options")) {
        // The set is built locally and assigned only after every item has been checked, so an
        // unknown name throws and leaves Options as it was. A name given twice counts once.
        TOpenOptions options;
        for (const QString& item : value.SetItems()) {
            const int option = OptionFromName(item);
            if (option < 0)
                throw ELayoutValueError{QStringLiteral("unknown option '%1'").arg(item)};
            options.insert(TOpenOption(option));
        }
        Options = options;
    } else
        return TComponent::SetProperty(name, value);
    return true;
}

namespace {
// "description|patterns|description|patterns...", patterns separated by ";",
// as Qt's dialog takes them: "description (pattern pattern ...)".
QStringList NameFilters(const QString& filter) {
    QStringList entries;
    const QStringList parts = filter.split(u'|');
    // Entries are taken in pairs, and a description with no patterns after it is dropped.
    // "Sound|*.wav; *.mp3|Odd" gives only "Sound (*.wav *.mp3)", and an empty Filter gives no
    // entries at all.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';')) {
            const QString p = pattern.trimmed();
            if (!p.isEmpty()) patterns << p;
        }
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return entries;
}
} // namespace

bool TOpenDialog::Execute() {
    // One dialog at a time: a second call while one is up (from a timer, say) fails.
    if (running_) return false;
    running_ = true;
    // The guard clears running_ on every way out of Execute, including an exception while the
    // dialog is built or shown.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};

    // Qt's translations are installed for this call only and removed when Execute returns.
    const ToolkitTranslations translations;

    // Owned by the active window, so that the window system keeps it in front;
    // the guard notices if that window goes while the dialog is up.
    QPointer<OpenFileDialog> dialog = new OpenFileDialog(QApplication::activeWindow());
    OwnByApplication(dialog); // off the taskbar, back with the program when it is restored
    if (!Title.isEmpty()) dialog->setWindowTitle(Title);
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // A FilterIndex of 0, below 0 or past the end selects the first entry. With two entries,
        // FilterIndex 2 selects filters[1].
        dialog->selectNameFilter(
            filters[FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0]);
    }
    // The dialog takes the suffix without its dot, which defaultSuffix strips.
    dialog->setDefaultSuffix(defaultSuffix());
    if (Options.contains(ofForceShowHidden)) dialog->setFilter(dialog->filter() | QDir::Hidden);
    dialog->SetMultiSelect(Options.contains(ofAllowMultiSelect));
    dialog->SetSizable(Options.contains(ofEnableSizing));
    dialog->SetMustExist(Options.contains(ofFileMustExist), Options.contains(ofPathMustExist));
    dialog->StartWith(FileName, InitialDir);

    // exec runs a nested event loop, and the parent window may be destroyed during it, which
    // deletes the dialog and clears the guard.
    const int result = dialog->exec();
    // If the dialog went with its parent, no field of the component changes.
    if (!dialog) return false;
    // From here the dialog is deleted when Execute returns, on every path.
    const std::unique_ptr<OpenFileDialog> owned(dialog.data());
    // Cancel and an empty answer both leave FileName, Files, FilterIndex and Options as they were.
    if (result != QDialog::Accepted || owned->Answer().isEmpty()) return false;

    Take(owned->Answer());
    // This converts back to the count from 1. A filter that is not in the list, or no filters at
    // all, makes indexOf give -1, and the result is 1.
    FilterIndex = std::max(int(filters.indexOf(owned->selectedNameFilter())), 0) + 1;
    return true;
}

QString TOpenDialog::defaultSuffix() const {
    // Only one leading dot is removed: ".wav" and "wav" both give "wav", while "..wav" gives
    // ".wav".
    return DefaultExt.startsWith(u'.') ? DefaultExt.mid(1) : DefaultExt;
}

bool TOpenDialog::Take(const QStringList& files) {
    if (files.isEmpty()) return false;
    Files = files;
    FileName = Files.first();
    const QString ext = defaultSuffix();
    // Only the first file is checked. With DefaultExt ".wav", "song.WAV" clears
    // ofExtensionDifferent and "song.mp3" sets it. With no DefaultExt the option is always
    // cleared.
    if (!ext.isEmpty() && QFileInfo(FileName).suffix().compare(ext, Qt::CaseInsensitive) != 0)
        Options.insert(ofExtensionDifferent);
    else
        Options.erase(ofExtensionDifferent);
    // This announcement comes last, so Files, FileName and ofExtensionDifferent already hold the
    // new choice.
    AnnounceFilesChosen(Files);
    return true;
}
