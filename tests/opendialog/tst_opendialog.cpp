// SPDX-License-Identifier: GPL-3.0-or-later
// The file-open dialog: its stored settings, and the real dialog (Qt's own,
// in its widget form) driven through its widgets with keys and mouse clicks
// while Execute runs its modal loop: what it shows, what it answers, where it
// comes up, which language it speaks, and that it writes nothing.

#include "forms/core/Exceptions.h"
#include "forms/files/FileNameBytes.h"
#include "forms/opendialog/DetailColumns.h"
#include "forms/opendialog/NaturalOrderProxy.h"
#include "forms/opendialog/OpenFileDialog.h"
#include "forms/opendialog/TOpenDialog.h"
#include "forms/opendialog/ToolkitSettings.h"
#include "forms/opendialog/TypedPattern.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

Q_DECLARE_METATYPE(LayoutValue)

namespace {

const QString programFilter = QStringLiteral(
    "Всі файли які підтримуються програмою|*.mp3; *.wav; *.midi; *.wma; *.avi; *.mp1; *.mp2; *.ra");

void touch(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// Runs `script` on the next file-open dialog that comes up, from inside its
// modal loop. A failing script has the dialog cancelled, and no dialog stays
// up longer than a few seconds, so no test waits for ever.
void driveNextDialog(std::function<void(OpenFileDialog&)> script) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, script] {
        auto* window = dynamic_cast<OpenFileDialog*>(QApplication::activeModalWidget());
        if ((!window || !window->isVisible()) && ++*tries < 1000) return;
        poll->stop();
        poll->deleteLater();
        if (!window) return;
        // Active, as a dialog is when it comes up, so that its name box has
        // the keyboard focus while the script types.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) qWarning("the dialog did not become active");
        script(*window);
        if (!window->isVisible()) return;
        if (QTest::currentTestFailed()) {
            window->reject();
        } else {
            // A script may leave the dialog up on purpose for a while; never for ever.
            QTimer::singleShot(10000, window, [window] {
                qWarning("dialog left open by a test script: cancelled");
                window->reject();
            });
        }
    });
    poll->start(10);
}

// Types text as key presses carrying that text (Cyrillic included).
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into the name box, as a user does.
void typeIntoNameBox(OpenFileDialog& w, const QString& text) {
    w.NameBox()->setFocus();
    w.NameBox()->selectAll();
    QTest::keyClick(w.NameBox(), Qt::Key_Delete);
    typeText(w.NameBox(), text);
}

QAbstractItemView* shownView(const OpenFileDialog& w) {
    if (w.viewMode() == QFileDialog::Detail) return w.findChild<QTreeView*>("treeView");
    return w.findChild<QListView*>("listView");
}

// The names the dialog shows for its folder, in its order, once it has read
// the folder (Qt reads folders on a thread of its own, and sorts what it read
// a little later): at least `atLeast` of them, the same for 100 ms.
QStringList shownEntries(const OpenFileDialog& w, qsizetype atLeast = 1) {
    const QAbstractItemView* view = shownView(w);
    const QAbstractItemModel* model = view->model();
    QStringList names, before;
    int same = 0;
    for (int wait = 0; wait < 500 && same < 5; ++wait) {
        QTest::qWait(20);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            names << model->index(row, 0, root).data().toString();
        same = names.size() >= atLeast && names == before ? same + 1 : 0;
        before = names;
    }
    return names;
}

QModelIndex entryIndex(const OpenFileDialog& w, const QString& name) {
    const QAbstractItemView* view = shownView(w);
    const QAbstractItemModel* model = view->model();
    for (int wait = 0; wait < 300; ++wait) {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == name)
                return model->index(row, 0, root);
        QTest::qWait(10);
    }
    return {};
}

void clickEntry(OpenFileDialog& w, const QString& name, Qt::KeyboardModifiers modifiers = {}) {
    const QModelIndex index = entryIndex(w, name);
    QVERIFY2(index.isValid(), qPrintable(name));
    QAbstractItemView* view = shownView(w);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}

void doubleClickEntry(OpenFileDialog& w, const QString& name) {
    const QModelIndex index = entryIndex(w, name);
    QVERIFY2(index.isValid(), qPrintable(name));
    QAbstractItemView* view = shownView(w);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

QPushButton* dialogButton(const OpenFileDialog& w, QDialogButtonBox::StandardButton which) {
    return w.findChild<QDialogButtonBox*>("buttonBox")->button(which);
}

void pressOpen(OpenFileDialog& w) {
    QTest::mouseClick(dialogButton(w, QDialogButtonBox::Open), Qt::LeftButton);
}

QString shownFolder(const OpenFileDialog& w) {
    return w.directory().absolutePath();
}

TOpenDialog* newProgramDialog() {
    auto* d = new TOpenDialog(nullptr);
    d->FileName = QStringLiteral("Пісня № ...");
    d->Filter = programFilter;
    d->FilterIndex = 0;
    d->Options = {ofHideReadOnly, ofAllowMultiSelect, ofEnableSizing, ofDontAddToRecent};
    return d;
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT
public:
    OpenDialogTest(QString home, QString program) : home_(std::move(home)), program_(program) {}

private slots:
    void initTestCase();
    void init();

    void settings_data();
    void settings();
    void answerLimit_data();
    void answerLimit();
    void thirdDown_data();
    void thirdDown();

    void firstUse();
    void startFolder_data();
    void startFolder();
    void typedName_data();
    void typedName();
    void nextUseStartsAtChosenPath();
    void viewPatterns_data();
    void viewPatterns();
    void typedPattern_data();
    void typedPattern();
    void patternAnswered_data();
    void patternAnswered();
    void patternThenFileAndFilesOfType();
    void completionClosedInNewFolder();
    void columnsAtFirstSize();
    void folders();
    void naturalUkrainianOrder();
    void manyEntriesInOrder();
    void sortColumns_data();
    void sortColumns();
    void largeFolder();
    void largeFolderSortedOffThread();
    void refresh();
    void multiSelection();
    void overLongAnswer();
    void cancel_data();
    void cancel();
    void options();
    void undecodableName_data();
    void undecodableName();
    void placement();
    void language_data();
    void language();

    void createsNothingAnywhere();
    void writesNoFile(); // last: it looks at what all the others left behind

private:
    QString home_;
    QString program_;
    QTemporaryDir tree_;
    QString root_;
    QString many_;
    QStringList made_;
    std::unique_ptr<TOpenDialog> dialog_;
};

void OpenDialogTest::initTestCase() {
    QVERIFY(tree_.isValid());
    root_ = QDir::cleanPath(tree_.path());
    for (const char* name : {"a.mp3", "b.MP3", "c.wav", "notes.txt", ".hidden.mp3"})
        touch(root_ + u'/' + QLatin1String(name));
    touch(root_ + QStringLiteral("/Пісня.mp3"));
    QVERIFY(QDir(root_).mkpath(QStringLiteral("sub/deeper")));
    touch(root_ + QStringLiteral("/sub/inner.mp3"));
    QVERIFY(QDir(root_).mkpath(QStringLiteral("twins")));
    touch(root_ + QStringLiteral("/twins/Song.mp3"));
    touch(root_ + QStringLiteral("/twins/song.mp3"));
    // Enough long names that selecting them all exceeds the answer limit.
    many_ = root_ + QStringLiteral("/many");
    QVERIFY(QDir().mkpath(many_));
    for (int i = 0; i < 300; ++i)
        touch(many_ +
              QStringLiteral("/%1%2.mp3").arg(i, 3, 10, QLatin1Char('0')).arg(QString(220, u'x')));
    QVERIFY(QDir::setCurrent(root_));
    QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        made_ << it.next();
    made_.sort();
}

void OpenDialogTest::init() {
    QVERIFY(QDir::setCurrent(root_));
    dialog_.reset(newProgramDialog());
}

// ---- Stored settings -----------------------------------------------------------------------

namespace {
LayoutValue str(const QString& s) {
    return {LayoutValue::Kind::String, 0, s, {}};
}
LayoutValue num(qint64 n) {
    return {LayoutValue::Kind::Integer, n, {}, {}};
}
LayoutValue set(const QStringList& items) {
    return {LayoutValue::Kind::Set, 0, {}, items};
}
} // namespace

void OpenDialogTest::settings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<LayoutValue>("value");
    QTest::addColumn<QString>("outcome"); // "taken", "unknown" or "bad value"
    QTest::newRow("FileName") << "FileName" << str("Пісня № ...") << "taken";
    QTest::newRow("Filter") << "Filter" << str(programFilter) << "taken";
    QTest::newRow("FilterIndex") << "FilterIndex" << num(0) << "taken";
    QTest::newRow("Title") << "Title" << str("Вибір") << "taken";
    QTest::newRow("InitialDir") << "InitialDir" << str("/tmp") << "taken";
    QTest::newRow("DefaultExt") << "DefaultExt" << str("mp3") << "taken";
    QTest::newRow("Options") << "Options"
                             << set({"ofHideReadOnly", "ofAllowMultiSelect", "ofEnableSizing",
                                     "ofDontAddToRecent"})
                             << "taken";
    QTest::newRow("Options, others")
        << "Options" << set({"ofNoChangeDir", "ofFileMustExist"}) << "taken";
    QTest::newRow("Options, empty") << "Options" << set({}) << "taken";
    QTest::newRow("Left") << "Left" << num(168) << "taken";
    QTest::newRow("Top") << "Top" << num(24) << "taken";
    QTest::newRow("unknown property") << "Caption" << str("x") << "unknown";
    QTest::newRow("unknown option") << "Options" << set({"ofHideReadOnly", "ofFly"}) << "bad value";
    QTest::newRow("Options not a set") << "Options" << str("ofHideReadOnly") << "bad value";
    QTest::newRow("FileName not a text") << "FileName" << num(1) << "bad value";
    QTest::newRow("FilterIndex not a number") << "FilterIndex" << str("1") << "bad value";
}

void OpenDialogTest::settings() {
    QFETCH(QString, name);
    QFETCH(LayoutValue, value);
    QFETCH(QString, outcome);
    TOpenDialog d(nullptr);
    try {
        const bool taken = d.SetProperty(name, value);
        QCOMPARE(taken ? QStringLiteral("taken") : QStringLiteral("unknown"), outcome);
    } catch (const ELayoutValueError& e) {
        QVERIFY2(!e.reason.isEmpty(), "an error says why");
        QCOMPARE(QStringLiteral("bad value"), outcome);
        return;
    }
    if (outcome != QLatin1String("taken")) return;
    if (name == QLatin1String("FileName")) QCOMPARE(d.FileName, value.text);
    if (name == QLatin1String("Filter")) QCOMPARE(d.Filter, value.text);
    if (name == QLatin1String("FilterIndex")) QCOMPARE(qint64(d.FilterIndex), value.integer);
    if (name == QLatin1String("Title")) QCOMPARE(d.Title, value.text);
    if (name == QLatin1String("InitialDir")) QCOMPARE(d.InitialDir, value.text);
    if (name == QLatin1String("DefaultExt")) QCOMPARE(d.DefaultExt, value.text);
    if (name == QLatin1String("Options")) {
        QCOMPARE(d.Options.size(), size_t(value.items.size()));
        for (const QString& item : value.items)
            QVERIFY(d.Options.contains(TOpenOption(TOpenDialog::OptionFromName(item))));
    }
}

// ---- The rules of the answer's size and of the dialog's place -------------------------------

void OpenDialogTest::answerLimit_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("fits");
    // "/m", NUL, the name, NUL, final NUL: 2 + 1 + n + 1 + 1 characters.
    QTest::newRow("exactly at the limit")
        << "/m" << QStringList{"/m/" + QString(65514, u'n')} << true;
    QTest::newRow("one over the limit")
        << "/m" << QStringList{"/m/" + QString(65515, u'n')} << false;
    QTest::newRow("a full path outside counts whole")
        << "/m" << QStringList{"/x/" + QString(65512, u'n')} << false;
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << "/m/" + QString(220, QChar(u'a' + i % 26));
    QTest::newRow("many long names") << "/m" << many << false;
    QTest::newRow("a few names") << "/m" << many.mid(0, 3) << true;
}

void OpenDialogTest::answerLimit() {
    QFETCH(QString, folder);
    QFETCH(QStringList, paths);
    QFETCH(bool, fits);
    QCOMPARE(AnswerFits(folder, paths), fits);
}

void OpenDialogTest::thirdDown_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("plain screen") << QRect(0, 0, 800, 600) << QSize(560, 380) << QPoint(120, 73);
    QTest::newRow("panel on top, second monitor")
        << QRect(1920, 30, 1280, 994) << QSize(560, 380) << QPoint(2280, 234);
    QTest::newRow("taller than the screen")
        << QRect(0, 20, 800, 300) << QSize(560, 400) << QPoint(120, 20);
}

void OpenDialogTest::thirdDown() {
    QFETCH(QRect, available);
    QFETCH(QSize, outer);
    QFETCH(QPoint, topLeft);
    QCOMPARE(ThirdDownPlace(available, outer), topLeft);
}

// ---- The real dialog -----------------------------------------------------------------------

void OpenDialogTest::firstUse() {
    bool seen = false;
    driveNextDialog([&](OpenFileDialog& w) {
        seen = true;
        QVERIFY(w.testOption(QFileDialog::DontUseNativeDialog));
        // The parts of Qt's dialog this one works with are there, and they
        // are the ones Qt's dialog names so.
        QVERIFY(w.PartsFound());
        QCOMPARE(w.NameBox(), w.findChild<QLineEdit*>("fileNameEdit"));
        // Qt's own title, in the desktop's language (English under C).
        QCOMPARE(w.windowTitle(), QCoreApplication::translate("QFileDialog", "Open"));
        QCOMPARE(shownFolder(w), root_); // no folder given: the working folder
        QCOMPARE(w.NameBox()->text(), QStringLiteral("Пісня № ..."));
        auto* types = w.findChild<QComboBox*>("fileTypeCombo");
        QCOMPARE(types->count(), 1);
        QCOMPARE(types->currentText(), QStringLiteral("Всі файли які підтримуються програмою"));
        QCOMPARE(w.nameFilters().first(),
                 QStringLiteral("Всі файли які підтримуються програмою "
                                "(*.mp3 *.wav *.midi *.wma *.avi *.mp1 *.mp2 *.ra)"));
        // Folders first, then the files the patterns admit whatever their
        // letter case, in the Ukrainian order (Cyrillic first); no hidden names.
        QCOMPARE(shownEntries(w, 7),
                 (QStringList{"many", "sub", "twins", "Пісня.mp3", "a.mp3", "b.MP3", "c.wav"}));
        QCOMPARE(shownView(w)->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Resizable, with a close box and no minimise box.
        QVERIFY(w.minimumSize() != w.maximumSize());
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
        // Places: the computer, home and the root at least.
        QVERIFY(w.sidebarUrls().contains(QUrl::fromLocalFile(QDir::homePath())));
        QVERIFY(w.sidebarUrls().contains(QUrl::fromLocalFile("/")));
        for (const char* name : {"backButton", "forwardButton", "toParentButton"})
            QVERIFY2(w.findChild<QToolButton*>(name), name);
        // The box's first text is selected: typing replaces it.
        QCOMPARE(w.NameBox()->selectedText(), w.NameBox()->text());
        QTest::keyClicks(w.NameBox(), "c.wav");
        QCOMPARE(w.NameBox()->text(), QStringLiteral("c.wav"));
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QVERIFY(seen);
    QCOMPARE(dialog_->FileName, root_ + "/c.wav");
    QCOMPARE(dialog_->Files, QStringList{root_ + "/c.wav"});
    QCOMPARE(dialog_->FilterIndex, 1);
}

void OpenDialogTest::startFolder_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("initialDir");
    QTest::addColumn<QString>("folder"); // below the tree's root, "" for the root
    QTest::addColumn<QString>("box");
    QTest::newRow("name only") << "Пісня № ..."
                               << ""
                               << ""
                               << "Пісня № ...";
    QTest::newRow("full path") << "@/sub/inner.mp3"
                               << ""
                               << "/sub"
                               << "inner.mp3";
    QTest::newRow("missing file, folder exists") << "@/sub/gone.mp3"
                                                 << ""
                                                 << "/sub"
                                                 << "gone.mp3";
    QTest::newRow("relative path") << "sub/inner.mp3"
                                   << ""
                                   << "/sub"
                                   << "inner.mp3";
    QTest::newRow("missing folder: whole text, working folder") << "/no/such/folder/x.mp3"
                                                                << ""
                                                                << ""
                                                                << "/no/such/folder/x.mp3";
    QTest::newRow("start folder") << "x.mp3"
                                  << "@/sub/deeper"
                                  << "/sub/deeper"
                                  << "x.mp3";
    QTest::newRow("file's folder before start folder") << "@/sub/inner.mp3"
                                                       << "@/many"
                                                       << "/sub"
                                                       << "inner.mp3";
    QTest::newRow("missing start folder") << "x.mp3"
                                          << "/no/such"
                                          << ""
                                          << "x.mp3";
}

void OpenDialogTest::startFolder() {
    QFETCH(QString, fileName);
    QFETCH(QString, initialDir);
    QFETCH(QString, folder);
    QFETCH(QString, box);
    dialog_->FileName = fileName.replace(u'@', root_);
    dialog_->InitialDir = initialDir.replace(u'@', root_);
    QString seenFolder, seenBox;
    driveNextDialog([&](OpenFileDialog& w) {
        seenFolder = shownFolder(w);
        seenBox = w.NameBox()->text();
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(seenFolder, root_ + folder);
    QCOMPARE(seenBox, box);
}

void OpenDialogTest::typedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("file of the folder") << "a.mp3"
                                        << "@/a.mp3";
    QTest::newRow("Cyrillic name") << "Пісня.mp3"
                                   << "@/Пісня.mp3";
    QTest::newRow("full path") << "@/sub/inner.mp3"
                               << "@/sub/inner.mp3";
    QTest::newRow("missing file, as typed") << "missing.mp3"
                                            << "@/missing.mp3";
    QTest::newRow("in a subfolder") << "sub/inner.mp3"
                                    << "@/sub/inner.mp3";
    QTest::newRow("full path of a missing folder") << "/nowhere/at/all.mp3"
                                                   << "/nowhere/at/all.mp3";
    QTest::newRow("untouched first text") << ""
                                          << "@/Пісня № ...";
    QTest::newRow("name with ; and brackets") << "[a];b.mp3"
                                              << "@/[a];b.mp3";
    // Letter case does not count: the file system's spelling is answered...
    QTest::newRow("other letter case") << "A.MP3"
                                       << "@/a.mp3";
    QTest::newRow("other case, Cyrillic") << "ПІСНЯ.MP3"
                                          << "@/Пісня.mp3";
    QTest::newRow("other case in the folder too") << "SUB/INNER.mp3"
                                                  << "@/sub/inner.mp3";
    QTest::newRow("spelled exactly among twins") << "twins/song.mp3"
                                                 << "@/twins/song.mp3";
    // ...unless the folder holds several spellings and none is the one typed.
    QTest::newRow("twins in other case") << "twins/SONG.mp3"
                                         << "@/twins/SONG.mp3";
}

void OpenDialogTest::typedName() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    driveNextDialog([&](OpenFileDialog& w) {
        if (!typed.isEmpty()) typeIntoNameBox(w, QString(typed).replace(u'@', root_));
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->FileName, chosen.replace(u'@', root_));
    QCOMPARE(dialog_->Files, QStringList{dialog_->FileName});
}

void OpenDialogTest::nextUseStartsAtChosenPath() {
    driveNextDialog([&](OpenFileDialog& w) {
        typeIntoNameBox(w, "sub/inner.mp3");
        pressOpen(w);
    });
    QVERIFY(dialog_->Execute());
    QString seenFolder, seenBox;
    driveNextDialog([&](OpenFileDialog& w) {
        seenFolder = shownFolder(w);
        seenBox = w.NameBox()->text();
        QTest::keyClick(w.NameBox(), Qt::Key_Return); // takes the same file again
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(seenFolder, root_ + "/sub");
    QCOMPARE(seenBox, QStringLiteral("inner.mp3"));
    QCOMPARE(dialog_->FileName, root_ + "/sub/inner.mp3");
}

// ---- Typed patterns -------------------------------------------------------------------------

void OpenDialogTest::viewPatterns_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("one") << "*.wav" << QStringList{"*.wav"};
    QTest::newRow("several, spaces around")
        << "*.wav; *.mp3 ;?.txt" << QStringList{"*.wav", "*.mp3", "?.txt"};
    QTest::newRow("empty parts left out") << ";*.wav;;" << QStringList{"*.wav"};
    QTest::newRow("brackets stand for themselves") << "[ab]*]" << QStringList{"[[]ab[]]*[]]"};
}

void OpenDialogTest::viewPatterns() {
    QFETCH(QString, typed);
    QFETCH(QStringList, patterns);
    QCOMPARE(ViewPatterns(typed), patterns);
}

namespace {
// A folder of its own for the pattern tests: files of several kinds, and a
// subfolder.
struct PatternFolder {
    QTemporaryDir dir;
    QString path;
    PatternFolder() {
        path = QDir::cleanPath(dir.path());
        for (const char* name : {"a.mp3", "b.MP3", "c.wav", "notes.txt", "[ab] tune.mp3",
                                 "Пісня.mp3", "sub/inner.mp3", "sub/x.txt"}) {
            const QString file = path + u'/' + QString::fromUtf8(name);
            QDir().mkpath(QFileInfo(file).path());
            touch(file);
        }
    }
};

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}
} // namespace

// A typed name with "*" or "?" filters the view by its patterns (letter case
// not counting, "[" and "]" as themselves, folders always shown), after
// entering a folder before it; the dialog stays up with the pattern typed.
void OpenDialogTest::typedPattern_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("*.wav") << "*.wav"
                           << "@" << QStringList{"sub", "c.wav"};
    QTest::newRow("other letter case")
        << "*.MP3"
        << "@" << QStringList{"sub", "[ab] tune.mp3", "a.mp3", "b.MP3", "Пісня.mp3"};
    QTest::newRow("one character") << "?.mp3"
                                   << "@" << QStringList{"sub", "a.mp3", "b.MP3"};
    QTest::newRow("several patterns") << "*.wav; *.txt"
                                      << "@" << QStringList{"sub", "c.wav", "notes.txt"};
    QTest::newRow("brackets") << "[ab]*"
                              << "@" << QStringList{"sub", "[ab] tune.mp3"};
    QTest::newRow("Cyrillic, other case") << "ПІСНЯ.*"
                                          << "@" << QStringList{"sub", "Пісня.mp3"};
    QTest::newRow("in a subfolder") << "sub/*.txt"
                                    << "@/sub" << QStringList{"x.txt"};
    QTest::newRow("full path") << "@/sub/*.MP3"
                               << "@/sub" << QStringList{"inner.mp3"};
}

void OpenDialogTest::typedPattern() {
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QStringList, shown);
    PatternFolder files;
    dialog_->FileName = files.path + "/none.mp3";
    typed.replace(u'@', files.path);
    bool stayed = false;
    QString seenFolder, seenBox;
    QStringList seen;
    driveNextDialog([&](OpenFileDialog& w) {
        shownEntries(w);
        typeIntoNameBox(w, typed);
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        stayed = w.isVisible();
        seenFolder = shownFolder(w);
        seenBox = w.NameBox()->text();
        // Entries that the pattern hides go as the view takes the filter in.
        for (int wait = 0; wait < 100 && sorted(seen) != sorted(shown); ++wait)
            seen = shownEntries(w, shown.size());
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QVERIFY(stayed);
    QCOMPARE(seenFolder, folder.replace(u'@', files.path));
    QCOMPARE(seenBox, typed);
    QCOMPARE(sorted(seen), sorted(shown));
}

// A pattern the dialog cannot show (its folder is missing, or it is one of
// several names) is answered as typed; the file list's rules take it from there.
void OpenDialogTest::patternAnswered_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("answer");
    QTest::newRow("folder missing") << "nowhere/*.mp3" << QStringList{"@/nowhere/*.mp3"};
    QTest::newRow("wildcard in the folder") << "s*/x.txt" << QStringList{"@/s*/x.txt"};
    QTest::newRow("among several names")
        << "\"a.mp3\" \"*.wav\"" << QStringList{"@/a.mp3", "@/*.wav"};
}

void OpenDialogTest::patternAnswered() {
    QFETCH(QString, typed);
    QFETCH(QStringList, answer);
    PatternFolder files;
    dialog_->FileName = files.path + "/none.mp3";
    driveNextDialog([&](OpenFileDialog& w) {
        shownEntries(w);
        typeIntoNameBox(w, typed);
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    answer.replaceInStrings("@", files.path);
    QCOMPARE(dialog_->Files, answer);
}

// After a pattern: a typed name is answered as ever, and choosing the entry of
// the file types list puts its own patterns back.
void OpenDialogTest::patternThenFileAndFilesOfType() {
    PatternFolder files;
    dialog_->FileName = files.path + "/none.mp3";
    QStringList filtered, restored;
    driveNextDialog([&](OpenFileDialog& w) {
        shownEntries(w);
        typeIntoNameBox(w, "*.txt");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        for (int wait = 0; wait < 100 && !filtered.contains("notes.txt"); ++wait)
            filtered = shownEntries(w, 2);
        auto* types = w.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(types);
        emit types->activated(0);
        for (int wait = 0; wait < 100 && !restored.contains("a.mp3"); ++wait)
            restored = shownEntries(w, 2);
        typeIntoNameBox(w, "c.wav");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(sorted(filtered), sorted({"sub", "notes.txt"}));
    QCOMPARE(sorted(restored),
             sorted({"sub", "[ab] tune.mp3", "a.mp3", "b.MP3", "c.wav", "Пісня.mp3"}));
    QCOMPARE(dialog_->FileName, files.path + "/c.wav");
}

// The name box's completion list, up while a folder's name is typed, is
// closed once that folder is entered, and stays closed.
void OpenDialogTest::completionClosedInNewFolder() {
    bool upWhileTyping = false, upAfter = true;
    QString entered;
    driveNextDialog([&](OpenFileDialog& w) {
        QAbstractItemView* popup = w.NameBox()->completer()->popup();
        // Typed once the folder is read and shown, as a user types: typed
        // before, the list came up only one run in six in the sanitizer build.
        shownEntries(w, 2);
        typeIntoNameBox(w, "su");
        for (int wait = 0; wait < 300 && !popup->isVisible(); ++wait)
            QTest::qWait(10);
        upWhileTyping = popup->isVisible();
        typeText(w.NameBox(), "b");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        entered = shownFolder(w);
        shownEntries(w, 2); // the new folder read and shown

        upAfter = popup->isVisible();
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QVERIFY(upWhileTyping);
    QCOMPARE(entered, root_ + "/sub");
    QVERIFY(!upAfter);
}

// At the dialog's first size the detail columns hold every value whole, in
// the locale the test runs under: the view's own measure of each size, type
// and date cell fits its column. The folder holds the widest size of each
// unit (sparse files: nothing is written) and dates on the 28th of every
// month, morning and evening.
void OpenDialogTest::columnsAtFirstSize() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir("Папка"));
    // Just under 1 KiB, 1 MiB, 1 GiB and 1 TiB: "1,023 bytes" ... "1,024.00 GiB".
    const qint64 widest[] = {1023, 1048575, 1073741823, 1099511627775};
    for (int month = 1; month <= 12; ++month) {
        QFile file(folder.path() + QStringLiteral("/%1.mp3").arg(month));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(widest[month % 4]));
        const QTime time(month % 2 ? 22 : 10, 58, 58);
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, month, 28), time),
                                 QFileDevice::FileModificationTime));
    }
    dialog_->FileName = folder.path() + "/x.mp3";
    QStringList cut;
    QList<int> widths, least;
    driveNextDialog([&](OpenFileDialog& w) {
        auto* tree = w.findChild<QTreeView*>("treeView");
        QVERIFY(tree && tree->isVisible());
        QCOMPARE(shownEntries(w, 13).size(), 13);
        const QAbstractItemModel* model = tree->model();
        const QModelIndex root = tree->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column : {1, 2, 3}) {
                const QModelIndex cell = model->index(row, column, root);
                const int width = tree->header()->sectionSize(column);
                const int needed = tree->sizeHintForIndex(cell).width();
                if (needed > width)
                    cut << QStringLiteral("\"%1\" needs %2 px, column %3 has %4")
                               .arg(cell.data().toString())
                               .arg(needed)
                               .arg(column)
                               .arg(width);
            }
        for (int column : {1, 2, 3}) {
            widths << tree->header()->sectionSize(column);
            least << DetailColumnWidth(*tree, column);
        }
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    for (int i = 0; i < widths.size(); ++i)
        QVERIFY(widths[i] >= least[i]);
}

// Folders are entered, never answered: typed, typed in other case, "~",
// selected followed by Open, double-clicked; back, forward and up walk them.
void OpenDialogTest::folders() {
    driveNextDialog([&](OpenFileDialog& w) {
        typeIntoNameBox(w, "sub");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(shownFolder(w), root_ + "/sub");
        QCOMPARE(shownEntries(w, 2), (QStringList{"deeper", "inner.mp3"}));
        QCOMPARE(w.NameBox()->text(), QString());

        QTest::mouseClick(w.findChild<QToolButton*>("backButton"), Qt::LeftButton);
        QCOMPARE(shownFolder(w), root_);
        QTest::mouseClick(w.findChild<QToolButton*>("forwardButton"), Qt::LeftButton);
        QCOMPARE(shownFolder(w), root_ + "/sub");
        QTest::mouseClick(w.findChild<QToolButton*>("toParentButton"), Qt::LeftButton);
        QCOMPARE(shownFolder(w), root_);

        typeIntoNameBox(w, "TWINS");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        QCOMPARE(shownFolder(w), root_ + "/twins");

        typeIntoNameBox(w, "~");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(shownFolder(w), QDir::homePath());

        typeIntoNameBox(w, root_);
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        QCOMPARE(shownFolder(w), root_);

        // A selected folder and Open: the folder is entered.
        clickEntry(w, "sub");
        pressOpen(w);
        QVERIFY(w.isVisible());
        QCOMPARE(shownFolder(w), root_ + "/sub");

        QTest::mouseClick(w.findChild<QToolButton*>("toParentButton"), Qt::LeftButton);
        doubleClickEntry(w, "sub");
        QCOMPARE(shownFolder(w), root_ + "/sub");
        // A double click on a file answers it.
        doubleClickEntry(w, "inner.mp3");
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->FileName, root_ + "/sub/inner.mp3");
}

// Names sort in natural order ("2" before "10") and in the Ukrainian
// alphabet, in the list and in the detail view, by name either way; the
// detail view sorts by its other columns too.
void OpenDialogTest::naturalUkrainianOrder() {
    QTemporaryDir sorted;
    QVERIFY(sorted.isValid());
    const QStringList order{"track2.mp3", "track10.mp3", "Гора.mp3", "Ґанок.mp3",
                            "Дім.mp3",    "Епоха.mp3",   "Єва.mp3",  "Ирій.mp3",
                            "Іра.mp3",    "Їжак.mp3",    "Йод.mp3",  "Яблуко.mp3"};
    for (const QString& name : order)
        touch(sorted.path() + u'/' + name);
    QFile big(sorted.path() + "/Яблуко.mp3");
    QVERIFY(big.open(QIODevice::WriteOnly) && big.write(QByteArray(5000, 'x')) == 5000);
    big.close();
    dialog_->FileName = sorted.path() + "/x.mp3";
    QStringList listed, detailed, descending, bySize;
    driveNextDialog([&](OpenFileDialog& w) {
        w.setViewMode(QFileDialog::List);
        listed = shownEntries(w, order.size());
        w.setViewMode(QFileDialog::Detail);
        auto* tree = w.findChild<QTreeView*>("treeView");
        QVERIFY(tree->isSortingEnabled());
        QVERIFY(tree->header()->count() >= 4); // name, size, type, date
        detailed = shownEntries(w, order.size());
        tree->sortByColumn(0, Qt::DescendingOrder);
        descending = shownEntries(w, order.size());
        tree->sortByColumn(1, Qt::DescendingOrder);
        bySize = shownEntries(w, order.size());
        tree->sortByColumn(0, Qt::AscendingOrder);
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    // The Ukrainian alphabet puts Cyrillic before Latin.
    QStringList expected = order.mid(2) + order.mid(0, 2);
    QCOMPARE(listed, expected);
    QCOMPARE(detailed, expected);
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(descending, expected);
    QCOMPARE(bySize.first(), QStringLiteral("Яблуко.mp3"));
}

// A folder of many entries comes in several batches; once read, it is in
// the same order.
void OpenDialogTest::manyEntriesInOrder() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList cyrillic, latin;
    for (int i = 1; i <= 1500; ++i) {
        const QString name = QStringLiteral("%1 %2.mp3").arg(i % 2 ? "track" : "пісня").arg(i);
        (i % 2 ? latin : cyrillic) << name;
        touch(folder.path() + u'/' + name);
    }
    dialog_->FileName = folder.path() + "/x.mp3";
    QStringList shown;
    driveNextDialog([&](OpenFileDialog& w) {
        shown = shownEntries(w, 1500);
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(shown, cyrillic + latin);
}

// The detail view's columns sort folders first, then by the column's value,
// names breaking ties; the other way round, all of it reversed.
void OpenDialogTest::sortColumns_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("size") << 1 << Qt::AscendingOrder
                          << QStringList{"Папка", "b.wav", "c.mp3", "a.mp3"};
    QTest::newRow("type") << 2 << Qt::AscendingOrder
                          << QStringList{"Папка", "a.mp3", "c.mp3", "b.wav"};
    QTest::newRow("date") << 3 << Qt::AscendingOrder
                          << QStringList{"Папка", "a.mp3", "c.mp3", "b.wav"};
    QTest::newRow("date, latest first")
        << 3 << Qt::DescendingOrder << QStringList{"b.wav", "c.mp3", "a.mp3", "Папка"};
}

void OpenDialogTest::sortColumns() {
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir("Папка"));
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        int size, age;
    } files[] = {{"a.mp3", 30, 300}, {"b.wav", 10, 100}, {"c.mp3", 20, 200}};
    for (const auto& file : files) {
        QFile f(folder.path() + u'/' + QString::fromUtf8(file.name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(file.size, 'x')) == file.size);
        QVERIFY(f.flush()); // written before the time is set
        QVERIFY(f.setFileTime(now.addSecs(-file.age), QFileDevice::FileModificationTime));
    }
    dialog_->FileName = folder.path() + "/x.mp3";
    QStringList sorted;
    driveNextDialog([&](OpenFileDialog& w) {
        w.setViewMode(QFileDialog::Detail);
        shownEntries(w, expected.size());
        w.findChild<QTreeView*>("treeView")->sortByColumn(column, order);
        sorted = shownEntries(w, expected.size());
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(sorted, expected);
}

// A folder larger than the model takes in at once comes in pieces; once
// read it is in order, and read again (F5), what went is gone and what came
// shows in its place.
void OpenDialogTest::largeFolder() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList expected{"Альбом"};
    QVERIFY(QDir(folder.path()).mkdir(expected.first()));
    for (int i = 1; i <= 9000; ++i) {
        expected << QStringLiteral("track %1.mp3").arg(i);
        touch(folder.path() + u'/' + expected.last());
    }
    dialog_->FileName = folder.path() + "/x.mp3";
    QStringList read, reread;
    driveNextDialog([&](OpenFileDialog& w) {
        read = shownEntries(w, expected.size());
        w.findChild<QFileSystemModel*>()->setOption(QFileSystemModel::DontWatchForChanges);
        QVERIFY(QFile::remove(folder.path() + "/track 5.mp3"));
        touch(folder.path() + "/track 5a.mp3");
        QTest::keyClick(w.NameBox(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!shownEntries(w).contains("track 5.mp3"), 10000);
        reread = shownEntries(w, expected.size()).mid(0, 8);
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(read, expected);
    QCOMPARE(reread, (QStringList{"Альбом", "track 1.mp3", "track 2.mp3", "track 3.mp3",
                                  "track 4.mp3", "track 5a.mp3", "track 6.mp3", "track 7.mp3"}));
}

// The order of a folder too large to sort at once is made on a worker thread
// from a snapshot of its entries, and applied once made: natural, Ukrainian,
// folders first.
void OpenDialogTest::largeFolderSortedOffThread() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList expected{"Теки", "Ґанок 2.mp3", "Ґанок 10.mp3"};
    QVERIFY(QDir(folder.path()).mkdir(expected.first()));
    for (const QString& name : expected.mid(1))
        touch(folder.path() + u'/' + name);
    const int files = 3 * NaturalOrderProxy::SortedAtOnce;
    for (int i = 1; i <= files; ++i) {
        expected << QStringLiteral("track %1.mp3").arg(i);
        touch(folder.path() + u'/' + expected.last());
    }
    QFileSystemModel model;
    NaturalOrderProxy proxy;
    proxy.setSourceModel(&model);
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    model.setRootPath(folder.path());
    QVERIFY(loaded.wait(10000));
    // Asked for, the folder's order is made on the worker thread; its rows
    // are there meanwhile, in the file system model's order.
    bool offThread = false;
    const auto shown = [&] {
        QStringList names;
        const QModelIndex root = proxy.mapFromSource(model.index(folder.path()));
        for (int row = 0; row < proxy.rowCount(root); ++row)
            names << proxy.index(row, 0, root).data().toString();
        offThread = offThread || proxy.Sorting();
        return names;
    };
    // Looked at once a turn, without the second look QTRY takes after its
    // time: the file system model may sort the folder again a moment after it
    // was shown in order, and the order is then made anew.
    QVERIFY(QTest::qWaitFor([&] { return !proxy.Sorting() && shown() == expected; }, 10000));
    QVERIFY(offThread);
}

// F5 reads the shown folder again: what came since shows in its place, and
// what went is gone; the dialog stays in the folder, its history as it was.
// The dialog is for opening only: it offers no new folder, rename or delete.
void OpenDialogTest::refresh() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList first{"Бджола.mp3", "Гора.mp3", "Дім.mp3"};
    for (const QString& name : first)
        touch(folder.path() + u'/' + name);
    dialog_->FileName = folder.path() + "/x.mp3";
    QStringList unseen, refreshed, historyBefore, historyAfter;
    QString folderAfter;
    driveNextDialog([&](OpenFileDialog& w) {
        QCOMPARE(shownEntries(w, first.size()), first);
        const auto* newFolder = w.findChild<QToolButton*>("newFolderButton");
        QVERIFY(newFolder && !newFolder->isEnabled());
        QVERIFY(!(shownView(w)->model()->flags(entryIndex(w, "Гора.mp3")) & Qt::ItemIsEditable));

        // Changes the dialog is not told of: its model stops watching.
        w.findChild<QFileSystemModel*>()->setOption(QFileSystemModel::DontWatchForChanges);
        touch(folder.path() + "/Вишня.mp3");
        QVERIFY(QFile::remove(folder.path() + "/Дім.mp3"));
        unseen = shownEntries(w, first.size());

        historyBefore = w.history();
        QTest::keyClick(w.NameBox(), Qt::Key_F5);
        QTRY_VERIFY(!shownEntries(w).contains("Дім.mp3"));
        refreshed = shownEntries(w, 3);
        historyAfter = w.history();
        folderAfter = shownFolder(w);
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(unseen, first);
    QCOMPARE(refreshed, (QStringList{"Бджола.mp3", "Вишня.mp3", "Гора.mp3"}));
    QCOMPARE(folderAfter, QDir::cleanPath(folder.path()));
    QCOMPARE(historyAfter, historyBefore);
}

void OpenDialogTest::multiSelection() {
    QString box;
    driveNextDialog([&](OpenFileDialog& w) {
        w.setViewMode(QFileDialog::List);
        clickEntry(w, "a.mp3");
        clickEntry(w, "b.MP3", Qt::ControlModifier);
        clickEntry(w, "sub", Qt::ControlModifier); // a folder in the selection is no answer
        clickEntry(w, "c.wav", Qt::ControlModifier);
        box = w.NameBox()->text();
        pressOpen(w);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(box, QStringLiteral("\"a.mp3\" \"b.MP3\" \"c.wav\""));
    QCOMPARE(dialog_->Files, (QStringList{root_ + "/a.mp3", root_ + "/b.MP3", root_ + "/c.wav"}));
    QCOMPARE(dialog_->FileName, root_ + "/a.mp3"); // the first is taken

    // Names typed in quotes answer together too, in the order typed.
    driveNextDialog([&](OpenFileDialog& w) {
        typeIntoNameBox(w, "\"c.wav\" \"a.mp3\"");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->Files, (QStringList{root_ + "/c.wav", root_ + "/a.mp3"}));
    QCOMPARE(dialog_->FileName, root_ + "/c.wav");
}

void OpenDialogTest::overLongAnswer() {
    dialog_->FileName = many_ + "/keep.mp3";
    dialog_->Files = QStringList{"before"};
    qsizetype selected = 0;
    driveNextDialog([&](OpenFileDialog& w) {
        QCOMPARE(shownFolder(w), many_);
        QCOMPARE(shownEntries(w, 300).size(), 300);
        QAbstractItemView* view = shownView(w);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        selected = view->selectionModel()->selectedRows().size();
        pressOpen(w);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(selected, 300);
    QCOMPARE(dialog_->FileName, many_ + "/keep.mp3");
    QCOMPARE(dialog_->Files, QStringList{"before"});

    // Fewer of the same names fit: 280 × 228 characters and the folder.
    driveNextDialog([&](OpenFileDialog& w) {
        const QStringList names = shownEntries(w, 300);
        clickEntry(w, names[0]);
        clickEntry(w, names[279], Qt::ShiftModifier);
        pressOpen(w);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->Files.size(), 280);
    QCOMPARE(dialog_->FileName, dialog_->Files.first());
    QVERIFY(dialog_->FileName.startsWith(many_ + "/000"));
}

void OpenDialogTest::cancel_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("window closed") << "close";
}

void OpenDialogTest::cancel() {
    QFETCH(QString, how);
    dialog_->Files = QStringList{"before"};
    driveNextDialog([&](OpenFileDialog& w) {
        typeIntoNameBox(w, "a.mp3");
        clickEntry(w, "c.wav");
        if (how == "escape") QTest::keyClick(w.NameBox(), Qt::Key_Escape);
        if (how == "button")
            QTest::mouseClick(dialogButton(w, QDialogButtonBox::Cancel), Qt::LeftButton);
        if (how == "close") w.close();
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(dialog_->FileName, QStringLiteral("Пісня № ..."));
    QCOMPARE(dialog_->Files, QStringList{"before"});
    QCOMPARE(dialog_->FilterIndex, 0);
}

void OpenDialogTest::options() {
    // Without the program's options: one file at a time, fixed size, hidden
    // names on request, an extension added to a typed name, a title of its own.
    dialog_->Options = {ofForceShowHidden};
    dialog_->DefaultExt = "mp3";
    dialog_->Title = "Вибір пісні";
    driveNextDialog([&](OpenFileDialog& w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("Вибір пісні"));
        QCOMPARE(shownView(w)->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(shownEntries(w, 9).contains(".hidden.mp3"));
        typeIntoNameBox(w, "song");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->FileName, root_ + "/song.mp3");
    QVERIFY(!dialog_->Options.contains(ofExtensionDifferent));

    // Existence required on request: Qt's own message, and the dialog stays.
    dialog_->Options = {ofHideReadOnly, ofEnableSizing, ofFileMustExist};
    dialog_->DefaultExt.clear();
    dialog_->Title.clear();
    QString message, notFound;
    driveNextDialog([&](OpenFileDialog& w) {
        // Qt's own words, in the desktop's language while the dialog is up.
        notFound = QCoreApplication::translate(
                       "QFileDialog",
                       "%1\nFile not found.\nPlease verify the correct file name was given.")
                       .arg("missing.wav");
        QVERIFY(!shownEntries(w).contains(".hidden.mp3"));
        typeIntoNameBox(w, "missing.wav");
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            message = box->text();
            box->accept();
        });
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        QTRY_VERIFY(!message.isEmpty());
        QVERIFY(w.isVisible());
        typeIntoNameBox(w, "c.wav");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(message, notFound);
    QCOMPARE(dialog_->FileName, root_ + "/c.wav");
}

// A name that is not UTF-8 (an old CP1251 name) is reached by typing it as
// it reads in that code page, or as it is shown elsewhere (U+FFFD for each
// stray byte): the answer keeps the name's bytes, so it leads to the file.
void OpenDialogTest::undecodableName_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("as it reads in CP1251") << "Пісня.mp3";
    QTest::newRow("in other letter case") << "ПІСНЯ.MP3";
    QTest::newRow("as shown, U+FFFD for stray bytes") << u"\u03F3\uFFFD\uFFFD\uFFFD.mp3"_qs;
}

void OpenDialogTest::undecodableName() {
    QFETCH(QString, typed);
    QTemporaryDir old;
    QVERIFY(old.isValid());
    const QByteArray bytes = QFile::encodeName(old.path()) + "/\xCF\xB3\xF1\xED\xFF.mp3";
    const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const auto removeName = qScopeGuard([&] { ::unlink(bytes.constData()); });

    dialog_->FileName = old.path() + "/x.mp3";
    driveNextDialog([&](OpenFileDialog& w) {
        typeIntoNameBox(w, typed);
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(EncodeFileName(dialog_->FileName), bytes);
}

void OpenDialogTest::placement() {
    QWidget player;
    player.setGeometry(40, 40, 200, 100);
    player.show();
    player.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&player));
    QRect frame;
    QWidget* parent = nullptr;
    driveNextDialog([&](OpenFileDialog& w) {
        frame = w.frameGeometry();
        parent = w.parentWidget();
        QTest::keyClick(w.NameBox(), Qt::Key_Escape);
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(parent, &player); // kept in front of the window that asked for it
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(frame.isValid());
    QCOMPARE(frame.left(), available.left() + (available.width() - frame.width()) / 2);
    QCOMPARE(frame.top(), available.top() + (available.height() - frame.height()) / 3);
}

// Qt's own texts follow the desktop's language; under a locale without a
// translation they stay English. Each locale runs in a process of its own,
// since a process reads its locale once.
void OpenDialogTest::language_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("folderType");
    QTest::newRow("Ukrainian") << "uk_UA.UTF-8"
                               << "Відкрити"
                               << "Скасувати"
                               << "Тека";
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "Öffnen"
                            << "Abbrechen"
                            << "Verzeichnis";
    QTest::newRow("none") << "C.UTF-8"
                          << "Open"
                          << "Cancel"
                          << "Folder";
}

void OpenDialogTest::language() {
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QString, cancel);
    QFETCH(QString, folderType);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.remove("LANGUAGE");
    env.insert("LANG", lang);
    child.setProcessEnvironment(env);
    child.start(program_, {"--texts"});
    QVERIFY(child.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    QVERIFY2(lines.size() >= 4, qPrintable(child.readAllStandardError()));
    QCOMPARE(lines[0], title);
    QCOMPARE(lines[1], cancel);
    QCOMPARE(lines[3], folderType); // the Type column of a folder
    // The program's own texts are never translated.
    QCOMPARE(lines[2], QStringLiteral("Всі файли які підтримуються програмою"));
}

// A process of its own uses the dialog (navigates, confirms, cancels) under
// strace: no file, folder or link is made, written, renamed or removed
// anywhere outside /tmp (where the test's own folders lie) and /dev.
void OpenDialogTest::createsNothingAnywhere() {
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    const QString log = logs.path() + "/trace";
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setWorkingDirectory(root_);
    // LeakSanitizer cannot run under ptrace; in a sanitized build the other
    // tests check for leaks.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? "detect_leaks=0" : asan + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    child.start("strace", {"-f", "-qq", "-o", log, "-e",
                           "trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,"
                           "linkat,symlink,symlinkat,unlink,unlinkat,rmdir,truncate",
                           program_, "--use"});
    QVERIFY2(child.waitForStarted(), "strace runs");
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), 0);
    QFile trace(log);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QStringList changes;
    int calls = 0;
    static const QRegularExpression call(
        R"re(^\d+\s+(\w+)\((?:AT_FDCWD, |\d+, )?"([^"]*)".*\)\s+=\s+(-?\d+))re");
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QRegularExpressionMatch m = call.match(QString::fromUtf8(line));
        if (!m.hasMatch()) continue;
        ++calls;
        const QString name = m.captured(1), path = m.captured(2);
        const bool opensToWrite =
            name.startsWith("open") &&
            (line.contains("O_CREAT") || line.contains("O_WRONLY") || line.contains("O_RDWR"));
        const bool changesFolder = !name.startsWith("open");
        if ((opensToWrite || changesFolder) && m.captured(3).toLongLong() >= 0 &&
            !path.startsWith("/tmp/") && !path.startsWith("/dev/"))
            changes << QString::fromUtf8(line);
    }
    QVERIFY2(calls > 100, "the trace holds the child's calls");
    QCOMPARE(changes, QStringList{});
}

void OpenDialogTest::writesNoFile() {
    auto dialogs = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += dynamic_cast<OpenFileDialog*>(w) != nullptr;
        return n;
    };
    QCOMPARE(dialogs(), 0);
    driveNextDialog([&](OpenFileDialog& w) {
        clickEntry(w, "a.mp3");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialogs(), 0); // nothing of the dialog is kept

    // Every test above ran its dialogs with this fresh home and XDG folders,
    // navigating, confirming and cancelling: nothing exists under them, and
    // the working folder holds what the test made and nothing more.
    QStringList written;
    QDirIterator home(home_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (home.hasNext())
        written << home.next();
    QCOMPARE(written, QStringList{});
    QStringList now;
    QDirIterator work(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (work.hasNext())
        now << work.next();
    now.sort();
    QCOMPARE(now, made_);
}

namespace {
// In a process of its own, in the working folder the test gives: navigates
// into a folder and up again, picks a file, then cancels the next use.
int useDialog() {
    const std::unique_ptr<TOpenDialog> dialog(newProgramDialog());
    driveNextDialog([&](OpenFileDialog& w) {
        typeIntoNameBox(w, "sub");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
        QTest::mouseClick(w.findChild<QToolButton*>("toParentButton"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QToolButton*>("backButton"), Qt::LeftButton);
        typeIntoNameBox(w, "inner.mp3");
        QTest::keyClick(w.NameBox(), Qt::Key_Return);
    });
    if (!dialog->Execute()) return 1;
    driveNextDialog([&](OpenFileDialog& w) { QTest::keyClick(w.NameBox(), Qt::Key_Escape); });
    return dialog->Execute() ? 1 : 0;
}

// In a process of its own: the dialog's title, Cancel button, file type and
// the Type column of the folder "sub", one a line, as they read under the
// environment's locale.
int printTexts() {
    const std::unique_ptr<TOpenDialog> dialog(newProgramDialog());
    QString title, cancel, type, folderType;
    driveNextDialog([&](OpenFileDialog& w) {
        title = w.windowTitle();
        cancel = dialogButton(w, QDialogButtonBox::Cancel)->text();
        type = w.findChild<QComboBox*>("fileTypeCombo")->currentText();
        const QModelIndex sub = entryIndex(w, "sub");
        folderType = sub.sibling(sub.row(), 2).data().toString();
        w.reject();
    });
    dialog->Execute();
    QTextStream(stdout) << title << '\n' << cancel << '\n' << type << '\n' << folderType << '\n';
    return 0;
}
} // namespace

// A fresh home and XDG folders before the toolkit starts, so that anything
// written there by the dialog (or the toolkit under it) is seen.
int main(int argc, char** argv) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 2;
    const QString home = scratch.path() + "/home";
    const QString runtime = scratch.path() + "/runtime";
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", (home + "/.local/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    KeepToolkitSettingsInMemory(); // as the program does, before the toolkit starts
    if (argc == 2 && QByteArray(argv[1]) == "--texts") {
        QApplication app(argc, argv);
        return printTexts();
    }
    if (argc == 2 && QByteArray(argv[1]) == "--use") {
        QApplication app(argc, argv);
        return useDialog();
    }
    QApplication app(argc, argv);
    OpenDialogTest test(home, QCoreApplication::applicationFilePath());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opendialog.moc"
