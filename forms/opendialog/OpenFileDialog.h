// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-open dialog's window: Qt's own file dialog in its widget form
// (never a native or portal dialog, which keep lists of recent files), with
// places, back, forward and up, a detail view with sortable columns, a name
// box that completes paths and "~", and hidden files on request.
//
// What it adds to Qt's dialog:
// - a typed name with "*" or "?" filters the view (TypedPattern);
// - typed names that do not exist are answered (the caller decides what they
//   mean), unless existence is asked for;
// - a typed name in other letter case, or one Qt shows with U+FFFD for bytes
//   that are not UTF-8, is answered as the file system spells it
//   (ExistingSpelling);
// - Open on a selected or typed folder enters it; folders in a selection of
//   files are left out of the answer;
// - an answer longer than the limit makes the dialog fail (a cancel);
// - names sort in natural order, right for Ukrainian, whatever the locale
//   (NaturalOrderProxy);
// - for opening only: no new folder, renaming or deleting from it;
// - F5 reads the shown folder again;
// - no minimise button: a modal dialog that could be minimised would leave
//   the program looking frozen;
// - it comes up centred horizontally on the active window's monitor, its top
//   a third of the way down the free height, measured with its real frame.

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QMargins>
#include <QRect>
#include <vector>

class QAbstractItemView;
class QLineEdit;
class QListView;
class QTreeView;

// The answer is passed as one buffer: the folder, a NUL, each name (relative
// to the folder, or a full path) followed by a NUL, and a final NUL. A longer
// answer makes the dialog fail.
inline constexpr qsizetype MaxOpenDialogAnswer = 65519;
bool AnswerFits(const QString& folder, const QStringList& paths);

// The top-left corner of a window of `outer` size (frame included) centred
// horizontally in `available`, its top a third of the way down the free
// height; never above or left of `available`.
QPoint ThirdDownPlace(const QRect& available, const QSize& outer);

class OpenFileDialog : public QFileDialog {
public:
    explicit OpenFileDialog(QWidget* parent);
    ~OpenFileDialog() override;

    void SetMultiSelect(bool on);
    void SetSizable(bool on) { sizable_ = on; }
    void SetMustExist(bool file, bool path) { fileMustExist_ = file, pathMustExist_ = path; }
    // Starts in the folder of `fileName` when it names one that exists (the
    // name box then holds the name alone); else in `initialDir`, else in the
    // working folder, with the whole text in the name box.
    void StartWith(const QString& fileName, const QString& initialDir);

    // After acceptance: the chosen full paths, in the dialog's order.
    const QStringList& Answer() const { return answer_; }

    // The name box, where the names to open are typed; nullptr if this Qt's
    // dialog has none that can be found.
    QLineEdit* NameBox() const { return nameBox_; }
    // Whether every part of Qt's dialog that this one works with was found.
    bool PartsFound() const { return nameBox_ && list_ && tree_; }
    // Reads the shown folder again (F5).
    void Refresh();

    void accept() override;
    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void findParts();
    std::vector<QAbstractItemView*> views() const;
    void place();
    void enterFolder(const QString& folder);
    void hideCompletion();
    QStringList typedPaths() const;
    QModelIndexList shownSelection() const;

    QLineEdit* nameBox_ = nullptr;
    QListView* list_ = nullptr;
    QTreeView* tree_ = nullptr;
    QStringList answer_;
    bool sizable_ = true;
    bool fileMustExist_ = false;
    bool pathMustExist_ = false;
    bool placed_ = false;
    bool selectedLast_ = false;
    QRect area_; // the free part of the monitor it was placed on
};
