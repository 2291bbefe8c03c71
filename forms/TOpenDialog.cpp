/*
 * Maps a layout's properties onto a file-open dialog component and runs the dialog. SetProperty
 * takes plain values directly and turns the Options set into TOpenOption values through the
 * optionNames table. Execute copies the fields into OpenDialogSettings, runs OpenDialogWindow
 * modally, and only on acceptance writes back Files, FileName, a one-based FilterIndex, and the
 * ofReadOnly and ofExtensionDifferent flags. The running_ flag is set before the dialog opens and
 * cleared on every way out, so calls cannot nest.
 */
#include "forms/TOpenDialog.h"

#include "forms/OpenDialogFilter.h"
#include "forms/OpenDialogWindow.h"
#include "forms/TaskbarWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace {
// A name's position here is the TOpenOption value OptionFromName returns, so this order must
// follow the enum's. The assertion checks only the count against the last option.
constexpr const char* optionNames[] = {
    "ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
    "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
    "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
    "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
    "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
    "ofDontAddToRecent",  "ofForceShowHidden",
};
static_assert(std::size(optionNames) == ofForceShowHidden + 1);
} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

// Linear search that ignores case, so "OFREADONLY" and "ofreadonly" both give 0. An unknown name
// gives -1.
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
        // Options is replaced as a whole, not merged. An unknown item throws before Options is
        // assigned, so a failed set leaves the old options in place.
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

bool TOpenDialog::Execute() {
    // One dialog at a time: a second call while one is up (from a timer, say) fails.
    if (running_) return false;
    running_ = true;
    // The guard clears running_ on every exit from Execute, including the early returns and an
    // exception from the window.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};

    OpenDialogSettings settings;
    settings.title = Title;
    settings.fileName = FileName;
    settings.initialDir = InitialDir;
    settings.defaultExt = DefaultExt;
    settings.filters = ParseOpenDialogFilter(Filter);
    // FilterIndex is one-based and the settings are zero-based. With two filters, 2 gives 1, while
    // 0 or 3 fall back to 0.
    settings.filterIndex =
        FilterIndex >= 1 && FilterIndex <= settings.filters.size() ? FilterIndex - 1 : 0;
    settings.multiSelect = Options.contains(ofAllowMultiSelect);
    settings.sizable = Options.contains(ofEnableSizing);
    settings.readOnlyBox = !Options.contains(ofHideReadOnly);
    settings.readOnly = Options.contains(ofReadOnly);
    settings.showHidden = Options.contains(ofForceShowHidden);
    settings.fileMustExist = Options.contains(ofFileMustExist);
    settings.pathMustExist = Options.contains(ofPathMustExist);

    // Owned by the active window so that the window system keeps it in front;
    // the guard notices if that window goes while the dialog is up.
    QPointer<OpenDialogWindow> window =
        new OpenDialogWindow(settings, QApplication::activeWindow());
    OwnByApplication(window); // off the taskbar, back with the program when it is restored
    const int result = window->exec();
    // If the dialog's parent window was destroyed during exec, the dialog went with it and the
    // pointer is now null.
    if (!window) return false;
    // From here the dialog is deleted when Execute returns, whichever path it takes.
    const std::unique_ptr<OpenDialogWindow> owned(window.data());
    // An empty answer counts as a cancel, so Files.first() below always has an element.
    if (result != QDialog::Accepted || owned->Answer().isEmpty()) return false;

    Files = owned->Answer();
    FileName = Files.first();
    FilterIndex = owned->ChosenFilterIndex() + 1;
    if (owned->ReadOnlyChecked())
        Options.insert(ofReadOnly);
    else
        Options.erase(ofReadOnly);
    // Only the first chosen file is checked. With DefaultExt ".txt", "a.TXT" clears the flag and
    // "a.log" sets it. An empty DefaultExt always clears it.
    const QString ext = QFileInfo(FileName).suffix();
    QString wanted = DefaultExt;
    if (wanted.startsWith(u'.')) wanted.remove(0, 1);
    if (!wanted.isEmpty() && ext.compare(wanted, Qt::CaseInsensitive) != 0)
        Options.insert(ofExtensionDifferent);
    else
        Options.erase(ofExtensionDifferent);
    return true;
}
