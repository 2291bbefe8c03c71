// SPDX-License-Identifier: GPL-3.0-or-later
// The player window's command menu and its shortcuts, over the real window
// read from its stored layout: the items, how the menu opens, how it is drawn
// and answers typed characters and both mouse buttons, which keys run which
// command and which reach the focused control, the search animation's loops,
// and the roads that end the program. Ending the program ends its event loop,
// so those run the program in a child process of this test.

#include "TestSupport.h"
#include "forms/core/TApplication.h"
#include "forms/menus/MenuAccessKeys.h"
#include "forms/menus/MenuItemStyle.h"
#include "info/Unit3.h"
#include "player/Unit1.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstdio>
#include <map>

namespace {

// Text put into the file-name line before a key is sent. A character that reaches the line is
// appended after it, since setting the text leaves the cursor at the end. The child process in
// endsTheProgram must also report exactly this text at exit.
const QString startText = QStringLiteral("*... Лунограй");

// Events are sent to this native window rather than to a widget, so they go through the window
// system's path: shortcut override first, then the focus widget.
QWindow* windowOf(const TForm* form) {
    return form->Widget()->windowHandle();
}

// Returns false when the window manager does not confirm activation in time. Test slots turn that
// into a failure; drive returns early instead.
bool activate(TForm* form) {
    form->Widget()->activateWindow();
    return QTest::qWaitForWindowActive(form->Widget());
}

// A key pressed and released in a window, delivered the way the window system
// delivers it: shortcut check first, then the focused widget.
void pressKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    // A Click is a press followed by a release. `text` is the character the key would type, left
    // empty for keys held with Ctrl or Alt, so a line edit appends only plain letters.
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key(key), text, modifiers);
}

// Ctrl and a key held down: one press, `repeats` automatic repeats, release.
void holdCtrlKey(QWindow* window, int key, int repeats) {
    // Ctrl goes down first with no modifier set, as a real Ctrl key would arrive; every later
    // event carries ControlModifier.
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    // The loop runs repeats + 1 times, and only presses after the first are flagged as
    // auto-repeat. With repeats = 3 there are four presses, which is why
    // eachPressAndRepeatRunsOnce expects four STOP1 runs.
    for (int i = 0; i <= repeats; ++i)
        qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::ControlModifier, {}, i > 0);
    // The letter is released before Ctrl, so its release still carries the modifier.
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::ControlModifier);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    // Flushes events posted while the key events were handled, so callers can check results right
    // away.
    QCoreApplication::processEvents();
}

QMenu* openMenu() {
    // The tests treat a null result as the menu being closed; every check that the menu has gone
    // relies on that.
    return Form1->PopupMenu1->OpenWindow();
}

// Linear search by object name. Menu actions carry the layout's item names, as entries checks.
// Returns null when no action has that name.
QAction* actionNamed(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

// Notes the keys pressed in a widget.
class KeyWatch : public QObject {
public:
    // Key codes in arrival order, auto-repeats included. init clears them before each test.
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* e) override {
        // Only presses are noted; releases are ignored.
        if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
        // Returning false lets the event continue to the widget, so watching never changes what
        // the control does.
        return false;
    }
};

// Answers every error box that opens while it lives, noting their texts.
class ErrorBoxes {
public:
    ErrorBoxes() {
        // A box opened from a command runs its own modal loop and blocks the code that opened it.
        // A timer still fires inside that loop, so polling every 10 ms can answer the box.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Each text is noted as "title|message", the form commandErrorGoesToErrorBox
                // compares against.
                texts << box->windowTitle() + QLatin1Char('|') + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start();
    }
    QStringList texts;

private:
    // Owned by the object, so polling stops when the ErrorBoxes goes out of scope.
    QTimer timer_;
};

} // namespace

// QtTest runs the private slots in the order declared here, with init before and cleanup after
// each one. animationLoops is first because it measures the loop that has run since initTestCase.
// The wrapped handlers make every command run leave a trace in ran_. cleanup undoes menu and
// window state so each test starts from an active player window with no popup open.
class MenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void animationLoops();
    void itemsAsLaidOut_data();
    void itemsAsLaidOut();
    void layoutErrors_data();
    void layoutErrors();
    void shortcuts_data();
    void shortcuts();
    void eachPressAndRepeatRunsOnce();
    void disabledItemTakesItsKey();
    void nothingWhileInfoWindowActive();
    void nothingWhileMenuOpen();
    void commandErrorGoesToErrorBox();
    void rightClickOpensAtPointer_data();
    void rightClickOpensAtPointer();
    void keptOnScreen();
    void keyboardOpens();
    void entries();
    void drawing();
    void typedCharacters_data();
    void typedCharacters();
    void eitherButtonChooses_data();
    void eitherButtonChooses();
    void separatorNeverHighlightedNorChosen();
    void endsTheProgram_data();
    void endsTheProgram();

private:
    void startedAnimation(bool playing);

    // Fed from initTestCase onward. Tests clear it before a measurement, and animationLoops counts
    // from start-up.
    std::vector<int> frames_; // frames of the player window's animation, as shown
    QStringList ran_;         // items whose command ran, "(menu open)" when it was
    // Each item's handler as the layout bound it, kept even when empty. This lets cleanup restore
    // it exactly and lets itemsAsLaidOut check which items have a command.
    std::map<TMenuItem*, TNotifyEvent> handlers_;
    // Watchers on the file-name line and the file list; they show which keys reached each control.
    KeyWatch lineKeys_, listKeys_;
};

void MenuTest::initTestCase() {
    QVERIFY(Application);
    // Form1 and AboutBox1 are created once for the whole run. Every test works on these same
    // windows.
    Application->CreateForm(Form1);
    // Hooked before Show so the frames shown at start-up are captured too.
    Form1->Animate1->OnFrameShown = [this](int frame) { frames_.push_back(frame); };
    Application->CreateForm(AboutBox1);
    Form1->Show();
    QVERIFY(activate(Form1));
    // The filters go on the inner widgets because those, not the wrappers, receive the key events.
    Form1->Edit1->LineEdit()->installEventFilter(&lineKeys_);
    Form1->FileListBox1->View()->installEventFilter(&listKeys_);
}

// Every command still runs as the layout bound it; the log notes which ran,
// and whether the menu was still open then.
void MenuTest::init() {
    ran_.clear();
    lineKeys_.keys.clear();
    listKeys_.keys.clear();
    // Every item gets an entry in handlers_, even one with no command (the separator), so
    // itemsAsLaidOut can compare handler presence with IsLine.
    for (TMenuItem* item : Form1->PopupMenu1->Items()) {
        handlers_[item] = item->OnClick;
        if (!item->OnClick) continue;
        // The wrapper captures the original handler by value, so restoring from handlers_ leaves
        // no trace. It checks for an open popup at call time; typedCharacters relies on this to
        // prove a command ran only after the menu closed.
        item->OnClick = [this, item, original = item->OnClick](TObject* sender) {
            ran_ << item->Name + (QApplication::activePopupWidget() ? " (menu open)" : "");
            original(sender);
        };
    }
}

void MenuTest::cleanup() {
    // Handlers are restored first, so nothing done below is logged or wrapped twice.
    for (auto& [item, handler] : handlers_)
        item->OnClick = handler;
    handlers_.clear();
    // Closes popups one at a time until none is active, covering the player menu and a line edit's
    // own editing menu.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (AboutBox1->Widget()->isVisible()) AboutBox1->Close();
    // Reactivating the player window ensures the next test's keys reach it and not the info
    // window.
    QVERIFY(activate(Form1));
    // A terminated application would end the test run's own event loop, so no test in this process
    // may take a road that ends the program.
    QVERIFY(!Application->Terminated());
}

// Puts the animation into a known state through its own commands.
void MenuTest::startedAnimation(bool playing) {
    (playing ? Form1->START1 : Form1->STOP1)->Click();
    // Clearing after the click keeps the setup command out of the test's checks.
    ran_.clear();
    QCOMPARE(Form1->Animate1->Active(), playing);
}

void MenuTest::animationLoops() {
    // Playing since start-up: frames 1 to 8, over and over.
    TAnimate* a = Form1->Animate1;
    // The clip has 16 frames, while the start-up loop covers only 8.
    QCOMPARE(a->FrameCount(), 16);
    // Each frame 1 marks the start of a loop, so counting them counts loops.
    const auto loops = [this] { return std::count(frames_.begin(), frames_.end(), 1); };
    // Each frame must be the previous one plus one, wrapping to 1 after `last`. With last = 8, the
    // sequence runs 7, 8, 1, 2. The maximum equal to `last` proves the loop actually reaches that
    // frame.
    const auto checkLoop = [this](int last) {
        for (size_t i = 1; i < frames_.size(); ++i)
            QCOMPARE(frames_[i], frames_[i - 1] == last ? 1 : frames_[i - 1] + 1);
        QCOMPARE(*std::max_element(frames_.begin(), frames_.end()), last);
    };
    // Waits up to 10 s for three loop starts, so at least two full loops are checked.
    QTRY_VERIFY_WITH_TIMEOUT(loops() >= 3, 10000);
    checkLoop(8);

    // Stopped and started by the menu's shortcuts: each loop covers the whole clip.
    pressKey(windowOf(Form1), Qt::Key_Z, Qt::ControlModifier);
    // Stopping takes effect inside the key handling; nothing is waited for.
    QVERIFY(!a->Active());
    frames_.clear();
    pressKey(windowOf(Form1), Qt::Key_S, Qt::ControlModifier);
    // Starting shows frame 1 at once, before any timer tick, since nothing is waited for between
    // the key and this check.
    QCOMPARE(frames_.front(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(loops() >= 3, 15000);
    // After a restart from the menu the loop covers all 16 frames, not the 8 shown since start-up.
    checkLoop(16);
    // Only the two shortcut commands ran, and each ran once.
    QCOMPARE(ran_, QStringList({"STOP1", "START1"}));
}

void MenuTest::itemsAsLaidOut_data() {
    // One row per menu item, with its settings as the layout should give them.
    QTest::addColumn<TMenuItem*>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<QString>("shortCutText");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QString>("hint");
    QTest::newRow("STOP1") << Form1->STOP1 << "Анімал STOP" << 16474 << "Ctrl+Z" << QSize(37, 46)
                           << true << false << "";
    QTest::newRow("START1") << Form1->START1 << "Анімал START" << 16467 << "Ctrl+S" << QSize(37, 46)
                            << true << false << "";
    QTest::newRow("N3") << Form1->N3 << "Автор" << 16449 << "Ctrl+A" << QSize(128, 128) << true
                        << false << "";
    // The separator has no shortcut, no picture and no command, and is disabled.
    QTest::newRow("N1") << Form1->N1 << "-" << 0 << "" << QSize(0, 0) << false << false << "";
    // The exit item is the only default item and the only one with a hint.
    QTest::newRow("N2") << Form1->N2 << "Вихід" << 16472 << "Ctrl+X" << QSize(26, 26) << true
                        << true << "Закрити програму";
}

void MenuTest::itemsAsLaidOut() {
    QFETCH(TMenuItem*, item);
    QFETCH(QString, caption);
    QFETCH(int, shortCut);
    QFETCH(QString, shortCutText);
    QFETCH(QSize, picture);
    QFETCH(bool, enabled);
    QFETCH(bool, isDefault);
    QFETCH(QString, hint);
    QVERIFY(item);
    QCOMPARE(item->Menu(), Form1->PopupMenu1);
    QCOMPARE(item->Caption(), caption);
    QCOMPARE(item->ShortCut(), shortCut);
    // Converting the number back to text checks that the stored number and the shown shortcut
    // agree.
    QCOMPARE(ShortCutToText(item->ShortCut()), shortCutText);
    QCOMPARE(item->Bitmap().size(), picture);
    if (!picture.isEmpty()) // the bottom-left pixel's colour is left undrawn
        QCOMPARE(qAlpha(item->Bitmap().pixel(0, picture.height() - 1)), 0);
    QCOMPARE(item->Enabled(), enabled);
    QCOMPARE(item->Default(), isDefault);
    QCOMPARE(item->Hint(), hint);
    // An item has a command exactly when it is not a separator line.
    QCOMPARE(bool(handlers_[item]), !item->IsLine());
    // The menu order, and the window's object-verbs item, which disabled N1.
    const std::vector<TMenuItem*> order{Form1->STOP1, Form1->START1, Form1->N3, Form1->N1,
                                        Form1->N2};
    // Compared as a whole vector, so both extra items and a wrong order fail here.
    QVERIFY(Form1->PopupMenu1->Items() == order);
    QCOMPARE(Form1->ObjectMenuItem(), Form1->N1);
    QCOMPARE(Form1->PopupMenu(), Form1->PopupMenu1);
}

namespace {
QString playerLayout() {
    // The file is read as UTF-8, matching the Cyrillic captions. If it cannot be opened the result
    // is empty, and the callers' count checks then fail instead of reading a broken layout.
    QFile file(Form1->LayoutResource());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// A bad menu setting in the layout is an error naming the place and the value.
void MenuTest::layoutErrors_data() {
    // `stored` must occur once in the real layout; it is replaced by `changed`, and `message` must
    // be part of the error text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("message");
    QTest::newRow("object-verbs item unknown") << "ObjectMenuItem = N1"
                                               << "ObjectMenuItem = N9"
                                               << "Unit1.layout: Form1: no menu item named 'N9'";
    QTest::newRow("object-verbs item not an item")
        << "ObjectMenuItem = N1"
        << "ObjectMenuItem = Edit1"
        << "Unit1.layout: Form1: no menu item named 'Edit1'";
    QTest::newRow("picture missing") << "Bitmap = ':/art/power.bmp'"
                                     << "Bitmap = ':/art/missing.bmp'"
                                     << "N2.Bitmap: Cannot load picture :/art/missing.bmp";
    // Only the place is checked here; the rest of the message is not fixed.
    QTest::newRow("shortcut as text") << "ShortCut = 16472"
                                      << "ShortCut = 'Ctrl+X'"
                                      << "N2.ShortCut:";
    QTest::newRow("unknown item setting") << "ShortCut = 16472"
                                          << "Checked = True"
                                          << "N2: unknown property 'Checked'";
    // Renaming the menu's object declaration makes its items children of a timer.
    QTest::newRow("item outside a menu") << "object PopupMenu1: TPopupMenu"
                                         << "object Timer9: TTimer"
                                         << "STOP1: 'Timer9' cannot hold a TMenuItem";
}

void MenuTest::layoutErrors() {
    QFETCH(QString, stored);
    QFETCH(QString, changed);
    QFETCH(QString, message);
    QString layout = playerLayout();
    // Exactly one match makes the replace change a single, known setting. A layout edit that
    // breaks this fails here instead of quietly testing nothing.
    QCOMPARE(layout.count(stored), 1);
    layout.replace(stored, changed);
    // A fresh window on the stack, so a failed read never touches the global Form1 and the window
    // goes away at the end of the row.
    TForm1 form(nullptr);
    try {
        form.ReadLayoutText("Unit1.layout", layout);
        // Reached only when reading raised no exception.
        QFAIL("the layout was read");
    } catch (const ELayoutError& e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        // The file name passed to ReadLayoutText must lead every message, whatever the error.
        QVERIFY2(e.Message().startsWith("Unit1.layout:"), qPrintable(e.Message()));
    }
}

void MenuTest::shortcuts_data() {
    // One row per key, naming which control has focus.
    QTest::addColumn<QString>("focus"); // "line" or "list"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("playing"); // the animation, before the key
    QTest::addColumn<QString>("runs"); // the item whose command runs, or ""
    QTest::addColumn<bool>("reachesControl");
    // Modifiers are stored as ints so they fit a plain data column and are cast back in shortcuts.
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+Z stops") << "line" << int(Qt::Key_Z) << ctrl << "" << true << "STOP1"
                                  << false;
    QTest::newRow("Ctrl+Z again changes nothing")
        << "line" << int(Qt::Key_Z) << ctrl << "" << false << "STOP1" << false;
    QTest::newRow("Ctrl+S after a stop starts at frame 1")
        << "line" << int(Qt::Key_S) << ctrl << "" << false << "START1" << false;
    QTest::newRow("Ctrl+S while playing does not restart")
        << "line" << int(Qt::Key_S) << ctrl << "" << true << "START1" << false;
    QTest::newRow("Ctrl+A shows the info window")
        << "line" << int(Qt::Key_A) << ctrl << "" << true << "N3" << false;
    QTest::newRow("Ctrl+Z in the file list")
        << "list" << int(Qt::Key_Z) << ctrl << "" << true << "STOP1" << false;
    QTest::newRow("Ctrl+S in the file list")
        << "list" << int(Qt::Key_S) << ctrl << "" << false << "START1" << false;
    QTest::newRow("Ctrl+Shift+A") << "line" << int(Qt::Key_A) << (ctrl | shift) << "" << true << ""
                                  << true;
    QTest::newRow("Ctrl+Alt+X") << "line" << int(Qt::Key_X) << (ctrl | alt) << "" << true << ""
                                << true;
    QTest::newRow("Ctrl+Shift+Z") << "line" << int(Qt::Key_Z) << (ctrl | shift) << "" << true << ""
                                  << true;
    QTest::newRow("Ctrl+Alt+Z") << "line" << int(Qt::Key_Z) << (ctrl | alt) << "" << true << ""
                                << true;
    QTest::newRow("Alt+S") << "line" << int(Qt::Key_S) << alt << "" << true << "" << true;
    // Plain letters with no modifier: the key code is the upper-case letter, as Qt letter keys
    // are, and the text is the lower-case letter the line should receive. For "z" the key is 'Z',
    // equal to Qt::Key_Z, and the line gains "z".
    for (const char* letter : {"a", "s", "x", "z"})
        QTest::newRow(letter) << "line" << int(QChar(letter[0]).toUpper().unicode()) << 0 << letter
                              << true << "" << true;
    QTest::newRow("z in the file list")
        << "list" << int(Qt::Key_Z) << 0 << "z" << true << "" << true;
}

void MenuTest::shortcuts() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, playing);
    QFETCH(QString, runs);
    QFETCH(bool, reachesControl);

    TAnimate* a = Form1->Animate1;
    // Sets the playing state the row needs through the commands themselves, with their runs erased
    // from the log.
    startedAnimation(playing);
    Form1->Edit1->Text = startText; // the cursor at its end, nothing selected
    QWidget* control = focus == "line" ? Form1->Edit1->LineEdit() : Form1->FileListBox1->View();
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    // Waiting for frame 2 means frame 1 can only reappear if a start command restarts the clip.
    if (playing) QTRY_COMPARE(a->CurrentFrame(), 2); // a restart would show frame 1
    // Only frames shown in answer to the key are kept.
    frames_.clear();

    pressKey(windowOf(Form1), key, Qt::KeyboardModifiers(modifiers), text);

    // At most one command runs, and only the one the row names.
    QCOMPARE(ran_, runs.isEmpty() ? QStringList() : QStringList(runs));
    KeyWatch& watch = focus == "line" ? lineKeys_ : listKeys_;
    // The key reaches the control only when no shortcut took it.
    QCOMPARE(watch.keys.contains(key), reachesControl);
    // Only the line shows typed text. For modified keys `text` is empty, so even a line that
    // received the key stays unchanged.
    const QString lineText = focus == "line" ? startText + text : startText;
    QCOMPARE(Form1->Edit1->Text(), lineText);
    QCOMPARE(AboutBox1->Widget()->isVisible(), runs == "N3");
    if (runs == "STOP1") {
        QVERIFY(!a->Active());
        QVERIFY(!a->Visible());
        QVERIFY(a->Widget()->isHidden());
        // Stopping also rewinds to frame 1.
        QCOMPARE(a->CurrentFrame(), 1);
        // Stopping an already stopped animation shows no frame.
        if (!playing) QVERIFY(frames_.empty());
    } else if (runs == "START1") {
        QVERIFY(a->Active());
        QVERIFY(a->Visible());
        QVERIFY(!a->Widget()->isHidden());
        // Starting while playing leaves the clip running without showing frame 1 again; starting
        // after a stop begins at frame 1.
        if (playing)
            QVERIFY(std::find(frames_.begin(), frames_.end(), 1) == frames_.end());
        else
            QCOMPARE(frames_.front(), 1);
    } else {
        QCOMPARE(a->Active(), playing);
    }
    // The info window must also take activation, not just become visible.
    if (runs == "N3") QVERIFY(QTest::qWaitForWindowActive(AboutBox1->Widget()));
}

void MenuTest::eachPressAndRepeatRunsOnce() {
    Form1->Edit1->Widget()->setFocus();
    // One press and three repeats, so STOP1 runs four times.
    holdCtrlKey(windowOf(Form1), Qt::Key_Z, 3);
    QCOMPARE(ran_, QStringList({"STOP1", "STOP1", "STOP1", "STOP1"}));
    QCOMPARE(lineKeys_.keys, QList<int>{Qt::Key_Control}); // only the Ctrl key
}

void MenuTest::disabledItemTakesItsKey() {
    // Only the item's enabled state changes; its shortcut stays bound.
    Form1->N3->Enabled = false;
    Form1->Edit1->Text = startText;
    Form1->Edit1->Widget()->setFocus();
    pressKey(windowOf(Form1), Qt::Key_A, Qt::ControlModifier);
    // Re-enabled before any check, since a failing QCOMPARE returns at once and later tests need
    // the item enabled.
    Form1->N3->Enabled = true;
    // The disabled item still takes the key: no command runs, and the line does not receive
    // Ctrl+A, so it selects nothing.
    QVERIFY(ran_.isEmpty());
    QVERIFY(!AboutBox1->Widget()->isVisible());
    QCOMPARE(lineKeys_.keys, QList<int>{Qt::Key_Control}); // the line did not select all
    QVERIFY(!Form1->Edit1->LineEdit()->hasSelectedText());
}

void MenuTest::nothingWhileInfoWindowActive() {
    startedAnimation(true);
    AboutBox1->Show();
    QVERIFY(QTest::qWaitForWindowActive(AboutBox1->Widget()));
    // All four shortcut keys are sent to the info window.
    for (int key : {Qt::Key_A, Qt::Key_S, Qt::Key_Z, Qt::Key_X})
        pressKey(windowOf(AboutBox1), key, Qt::ControlModifier);
    QVERIFY(ran_.isEmpty());
    QVERIFY(Form1->Animate1->Active());
    QVERIFY(AboutBox1->Widget()->isVisible());
    // Once the player window is active again, they work.
    QVERIFY(activate(Form1));
    // Ctrl+Z serves as the check because it only stops the animation and opens no window.
    pressKey(windowOf(Form1), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ran_, QStringList("STOP1"));
}

void MenuTest::nothingWhileMenuOpen() {
    startedAnimation(true);
    // Opened through the menu's own call rather than a click, at a point in the client area.
    Form1->PopupMenu1->Popup(Form1->Widget()->mapToGlobal(QPoint(100, 10)));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    for (int key : {Qt::Key_A, Qt::Key_S, Qt::Key_Z, Qt::Key_X})
        pressKey(menu->windowHandle(), key, Qt::ControlModifier);
    // Lets anything the keys posted run before ran_ is checked.
    QCoreApplication::processEvents();
    QVERIFY(ran_.isEmpty());
    QVERIFY(Form1->Animate1->Active());
    // Escape closes the menu without choosing anything.
    pressKey(menu->windowHandle(), Qt::Key_Escape, {});
    // Waits because the menu may close after the key event returns.
    QTRY_VERIFY(!openMenu());
    QVERIFY(ran_.isEmpty());
}

// A second player window whose clip cannot be opened: starting its animation
// fails each time, the error goes to the error box, the key counts as handled
// and the animation stays stopped and hidden.
void MenuTest::commandErrorGoesToErrorBox() {
    QString layout = playerLayout();
    // Each setting must occur once, so each replace changes exactly one place.
    QCOMPARE(layout.count("Active = True"), 1);
    QCOMPARE(layout.count("CommonAVI = aviFindFile"), 1);
    // The animation starts only when the test asks, so the first error comes from Ctrl+S.
    layout.replace("Active = True", "Active = False");
    // A clip path that does not exist replaces the built-in clip choice.
    layout.replace("CommonAVI = aviFindFile", "FileName = '/nonexistent/clip.avi'");
    // Held by unique_ptr so the second window is destroyed when the test ends.
    auto form = std::make_unique<TForm1>(nullptr);
    form->ReadLayoutText("Unit1.layout", layout);
    form->Show();
    QVERIFY(activate(form.get()));
    KeyWatch keys;
    form->Edit1->LineEdit()->installEventFilter(&keys);
    form->Edit1->Widget()->setFocus();

    // Stopping is the one command that must work without a clip; it leaves the animation hidden.
    pressKey(windowOf(form.get()), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(form->Animate1->Widget()->isHidden());
    // Created after Ctrl+Z, so only boxes raised by Ctrl+S are noted.
    ErrorBoxes boxes;
    // One press and one repeat give two start attempts, so two error boxes are expected.
    holdCtrlKey(windowOf(form.get()), Qt::Key_S, 1);
    // The title is the application title set in main, followed by the error message.
    QCOMPARE(boxes.texts, QStringList(2, "Лунограй 2007|Cannot open AVI."));
    QVERIFY(!form->Animate1->Active());
    QVERIFY(!form->Animate1->Visible());
    QVERIFY(form->Animate1->Widget()->isHidden());
    // The Ctrl key of each shortcut, never S or Z.
    QCOMPARE(keys.keys, QList<int>({Qt::Key_Control, Qt::Key_Control}));
    // The line keeps its text, so neither S nor Z was typed into it.
    QCOMPARE(form->Edit1->Text(), startText);
}

void MenuTest::rightClickOpensAtPointer_data() {
    QTest::addColumn<QPoint>("at"); // in the client area
    QTest::newRow("background") << QPoint(100, 10);
    QTest::newRow("animation") << QPoint(12, 12);
    QTest::newRow("open button") << QPoint(40, 35);
    QTest::newRow("expand button") << QPoint(10, 35);
    QTest::newRow("Author button") << QPoint(150, 35);
    QTest::newRow("button bar") << QPoint(150, 12);
}

// Each point, including the buttons, opens the same menu with its top-left at the pointer.
void MenuTest::rightClickOpensAtPointer() {
    QFETCH(QPoint, at);
    QTest::mouseClick(windowOf(Form1), Qt::RightButton, {}, at);
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QCOMPARE(QApplication::activePopupWidget(), menu);
    // The click point is in client coordinates and the menu geometry is global, so the point is
    // mapped before comparing.
    QCOMPARE(menu->geometry().topLeft(), Form1->Widget()->mapToGlobal(at));
    pressKey(menu->windowHandle(), Qt::Key_Escape, {});
    QTRY_VERIFY(!openMenu());
    // Closing with Escape runs nothing.
    QVERIFY(ran_.isEmpty());
}

void MenuTest::keptOnScreen() {
    const QRect screen = Form1->Widget()->screen()->geometry();
    // Two pixels from the screen's bottom-right corner, where the menu could not fit as asked.
    Form1->PopupMenu1->Popup(screen.bottomRight() - QPoint(2, 2));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    // The whole menu must lie on the screen, so it was moved. cleanup closes it.
    QVERIFY2(screen.contains(menu->geometry()), qPrintable(QDebug::toString(menu->geometry())));
}

// Shift+F10 opens the menu at the client area's top-left, except in the
// file-name line, which opens its own editing menu.
void MenuTest::keyboardOpens() {
    // With the file list focused, Shift+F10 opens the player menu.
    Form1->FileListBox1->View()->setFocus();
    pressKey(windowOf(Form1), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = openMenu();
    QVERIFY(menu);
    // Opened at the client area's top-left, mapped to global coordinates.
    QCOMPARE(menu->geometry().topLeft(), Form1->Widget()->mapToGlobal(QPoint(0, 0)));
    pressKey(menu->windowHandle(), Qt::Key_Escape, {});
    QTRY_VERIFY(!openMenu());

    Form1->Edit1->Widget()->setFocus();
    pressKey(windowOf(Form1), Qt::Key_F10, Qt::ShiftModifier);
    // With the line focused a popup does open, but it is not the player menu, and nothing runs.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QVERIFY(!openMenu());
    QVERIFY(ran_.isEmpty());
}

void MenuTest::entries() {
    Form1->PopupMenu1->Popup(Form1->Widget()->mapToGlobal(QPoint(100, 10)));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QStringList names, keys, texts;
    for (QAction* a : menu->actions()) {
        names << a->objectName();
        // A null character means the text carries no access key.
        const QChar key = AccessKeyOf(a->text());
        keys << (key.isNull() ? QString() : QString(key));
        // The shown caption; a tab separates the shortcut text.
        texts << CaptionText(a->text());
    }
    QCOMPARE(names, QStringList({"STOP1", "START1", "N3", "N1", "N2"}));
    // Access keys given at opening: STOP takes S, so START gets T.
    QCOMPARE(keys, QStringList({"S", "T", "", "", ""}));
    // Captions are followed by their shortcut text, and the separator shows no text.
    QCOMPARE(texts, QStringList({"Анімал STOP\tCtrl+Z", "Анімал START\tCtrl+S", "Автор\tCtrl+A", "",
                                 "Вихід\tCtrl+X"}));
    QAction* line = actionNamed(menu, "N1");
    QVERIFY(line->isSeparator());
    QVERIFY(!line->isEnabled());
    for (const char* name : {"STOP1", "START1", "N3", "N2"}) {
        QAction* a = actionNamed(menu, name);
        // Every item except the separator has the same fixed height.
        QCOMPARE(menu->actionGeometry(a).height(), MenuItemStyle::ItemHeight);
        QCOMPARE(a->font().bold(), QString(name) == "N2"); // the default item in bold
    }
    // The default item matches the layout's Default setting on N2.
    QCOMPARE(menu->defaultAction(), actionNamed(menu, "N2"));
}

// The picture is squeezed into 16 x 16 at the item's left edge; its
// bottom-left colour (white for the shield and the clipboard) is not drawn,
// so the highlight or the menu's own colour shows there.
void MenuTest::drawing() {
    Form1->PopupMenu1->Popup(Form1->Widget()->mapToGlobal(QPoint(100, 10)));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    // Highlights STOP1 so its row is drawn in the highlight colour.
    menu->setActiveAction(actionNamed(menu, "STOP1"));
    // Renders the open menu to an image, so pixels are checked as drawn.
    const QImage shot = menu->grab().toImage();
    const QColor highlight = menu->palette().color(QPalette::Highlight);

    const QRect stop = menu->actionGeometry(actionNamed(menu, "STOP1"));
    // The 16-pixel-high picture is centred vertically. If an item were 24 pixels high, the picture
    // would start (24 - 16) / 2 = 4 pixels below the item's top.
    const QPoint stopPicture = stop.topLeft() + QPoint(0, (stop.height() - 16) / 2);
    QCOMPARE(shot.pixelColor(stopPicture), highlight);                     // white corner
    // One pixel in from the right edge and one below the top: the highlight reaches the item's far
    // end.
    QCOMPARE(shot.pixelColor(stop.topRight() - QPoint(1, -1)), highlight); // item's far end
    const QColor shield = shot.pixelColor(stopPicture + QPoint(4, 5));
    // A pixel inside the STOP picture is drawn from the picture, shown by its clearly green
    // colour.
    QVERIFY(shield.green() > shield.red() + 40 && shield.green() > shield.blue() + 40);

    const QRect author = menu->actionGeometry(actionNamed(menu, "N3"));
    const QPoint authorPicture = author.topLeft() + QPoint(0, (author.height() - 16) / 2);
    // The unhighlighted N3 row's far end gives the menu's own colour.
    const QColor menuColour = shot.pixelColor(author.topRight() - QPoint(1, -1));
    QVERIFY(menuColour != highlight);
    // The picture's corner shows the menu colour, not the picture's.
    QCOMPARE(shot.pixelColor(authorPicture), menuColour);
    // A pixel inside the picture is drawn.
    QVERIFY(shot.pixelColor(authorPicture + QPoint(8, 8)) != menuColour);
}

void MenuTest::typedCharacters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs"); // item, or "" when nothing runs
    QTest::addColumn<bool>("closes");
    // S and T are the access keys given when the menu opens; either case chooses the item.
    QTest::newRow("S") << int(Qt::Key_S) << "S"
                       << "STOP1" << true;
    QTest::newRow("s") << int(Qt::Key_S) << "s"
                       << "STOP1" << true;
    QTest::newRow("T") << int(Qt::Key_T) << "T"
                       << "START1" << true;
    QTest::newRow("t") << int(Qt::Key_T) << "t"
                       << "START1" << true;
    // The Cyrillic first letter of Автор chooses N3 in either case.
    QTest::newRow("Cyrillic А") << 0x0410 << "А"
                                << "N3" << true;
    QTest::newRow("Cyrillic а") << 0x0410 << "а"
                                << "N3" << true;
    // The separator's caption character closes the menu but runs nothing.
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-"
                           << "" << true;
    // A Latin a does not match the Cyrillic А, so the menu stays open.
    QTest::newRow("Latin A") << int(Qt::Key_A) << "a"
                             << "" << false;
    QTest::newRow("x") << int(Qt::Key_X) << "x"
                       << "" << false;
    QTest::newRow("Cyrillic Б") << 0x0411 << "б"
                                << "" << false;
    QTest::newRow("1") << int(Qt::Key_1) << "1"
                       << "" << false;
    QTest::newRow("space") << int(Qt::Key_Space) << " "
                           << "" << false;
}

void MenuTest::typedCharacters() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, runs);
    QFETCH(bool, closes);
    // Rows for START1 begin stopped so the start is seen; all others begin playing.
    startedAnimation(runs != "START1");
    QTest::mouseClick(windowOf(Form1), Qt::RightButton, {}, QPoint(100, 10));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    pressKey(menu->windowHandle(), key, {}, text);
    // The menu closes on a matching character or the minus sign and stays open otherwise.
    QCOMPARE(!openMenu(), closes);
    // The command runs once the menu has closed.
    if (!runs.isEmpty()) QTRY_COMPARE(ran_, QStringList(runs));
    // After the command has run, a further wait shows it ran only once, and that nothing runs for
    // a character that matched no item.
    QTest::qWait(50);
    QCOMPARE(ran_, runs.isEmpty() ? QStringList() : QStringList(runs));
    if (runs == "STOP1") QVERIFY(!Form1->Animate1->Active());
    if (runs == "START1") QVERIFY(Form1->Animate1->Active());
    if (runs == "N3") QVERIFY(QTest::qWaitForWindowActive(AboutBox1->Widget()));
}

void MenuTest::eitherButtonChooses_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("item");
    QTest::newRow("left on Анімал STOP") << Qt::LeftButton << "STOP1";
    QTest::newRow("right on Анімал STOP") << Qt::RightButton << "STOP1";
    QTest::newRow("left on Автор") << Qt::LeftButton << "N3";
    QTest::newRow("right on Автор") << Qt::RightButton << "N3";
}

void MenuTest::eitherButtonChooses() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, item);
    startedAnimation(true);
    QTest::mouseClick(windowOf(Form1), Qt::RightButton, {}, QPoint(100, 10));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    const QPoint at = menu->actionGeometry(actionNamed(menu, item)).center();
    // The pointer moves first, so the item is highlighted as with a real mouse before the click.
    QTest::mouseMove(menu->windowHandle(), at);
    QTRY_COMPARE(menu->activeAction(), actionNamed(menu, item));
    QTest::mouseClick(menu->windowHandle(), button, {}, at);
    // Either button chooses the item, and the menu closes.
    QTRY_COMPARE(ran_, QStringList(item));
    QVERIFY(!openMenu());
}

void MenuTest::separatorNeverHighlightedNorChosen() {
    QTest::mouseClick(windowOf(Form1), Qt::RightButton, {}, QPoint(100, 10));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    // The arrow keys pass over it.
    menu->setActiveAction(actionNamed(menu, "N3"));
    // Down from N3 passes over the separator to N2, and Up returns to N3.
    pressKey(menu->windowHandle(), Qt::Key_Down, {});
    QCOMPARE(menu->activeAction(), actionNamed(menu, "N2"));
    pressKey(menu->windowHandle(), Qt::Key_Up, {});
    QCOMPARE(menu->activeAction(), actionNamed(menu, "N3"));
    // The pointer over it highlights nothing, and a click there chooses nothing.
    const QPoint at = menu->actionGeometry(actionNamed(menu, "N1")).center();
    // Hovering the separator takes the highlight off N3 but puts it on no item.
    QTest::mouseMove(menu->windowHandle(), at);
    QTRY_VERIFY(menu->activeAction() != actionNamed(menu, "N3"));
    QVERIFY(menu->activeAction() != actionNamed(menu, "N1"));
    // Both buttons are clicked on the separator.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        QTest::mouseClick(menu->windowHandle(), button, {}, at);
    QTest::qWait(50);
    // The same menu is still open and nothing ran.
    QCOMPARE(openMenu(), menu);
    QVERIFY(ran_.isEmpty());
}

// ---- Ending the program: each road runs the real program in a child process.

void MenuTest::endsTheProgram_data() {
    // Each road is a name the child process understands in drive.
    QTest::addColumn<QString>("road");
    QTest::newRow("Ctrl+X in the file-name line") << "ctrl-x-line";
    QTest::newRow("Ctrl+X in the file list") << "ctrl-x-list";
    QTest::newRow("В in the open menu") << "menu-letter";
    QTest::newRow("Вихід by right button, info window shown") << "menu-right-button";
    QTest::newRow("Exit button") << "exit-button";
}

void MenuTest::endsTheProgram() {
    QFETCH(QString, road);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable tells the child which road to take; main checks it before starting the test
    // run.
    env.insert("LUNOHRAI_MENU_ROAD", road);
    child.setProcessEnvironment(env);
    // Runs this same test executable as the child.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // Allows 60 s; the child ends itself after 20 s if its road fails to end it.
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    // A crash or nonzero exit fails the row, printing the child's output for diagnosis.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(out + err));
    // The loop ended by the command itself, and the line never saw Ctrl+X.
    QCOMPARE(out.trimmed(), "ended; line: " + startText);
}

namespace {
// Opens the menu with a right click, moves to the item and right-clicks it. Returns false when the
// menu did not open.
bool rightClickOnItem(const QString& item) {
    QTest::mouseClick(windowOf(Form1), Qt::RightButton, {}, QPoint(100, 10));
    QMenu* menu = openMenu();
    if (!menu) return false;
    const QPoint at = menu->actionGeometry(actionNamed(menu, item)).center();
    QTest::mouseMove(menu->windowHandle(), at);
    QTest::mouseClick(menu->windowHandle(), Qt::RightButton, {}, at);
    return true;
}

// Drives the running program along one road to its end.
void drive(const QString& road) {
    // On any early return the child's 20 s timer ends the program and prints "still running",
    // which fails the parent's output check.
    if (!activate(Form1)) return;
    QWindow* window = windowOf(Form1);
    if (road == "ctrl-x-line") {
        Form1->Edit1->Widget()->setFocus();
        Form1->Edit1->SelectAll(); // what Ctrl+X would cut
        pressKey(window, Qt::Key_X, Qt::ControlModifier);
    } else if (road == "ctrl-x-list") {
        Form1->FileListBox1->View()->setFocus();
        // The same shortcut, now with the file list focused.
        pressKey(window, Qt::Key_X, Qt::ControlModifier);
    } else if (road == "menu-letter") {
        QTest::mouseClick(window, Qt::RightButton, {}, QPoint(100, 10));
        // The key for в with its text, the first letter of the exit item's caption.
        if (QMenu* menu = openMenu()) pressKey(menu->windowHandle(), 0x0412, {}, "в");
    } else if (road == "menu-right-button") {
        // Opens the info window first, then returns to the player window before choosing exit with
        // the right button.
        pressKey(window, Qt::Key_A, Qt::ControlModifier);
        if (!QTest::qWaitForWindowActive(AboutBox1->Widget()) || !activate(Form1)) return;
        rightClickOnItem("N2");
    } else if (road == "exit-button") {
        // Shows the info window, clicks its button, then clicks the player window's button once it
        // is active again.
        AboutBox1->Show();
        if (!QTest::qWaitForWindowActive(AboutBox1->Widget())) return;
        QTest::mouseClick(AboutBox1->SpeedButton1->Widget(), Qt::LeftButton);
        if (!activate(Form1)) return;
        QTest::mouseClick(Form1->SpeedButton2->Widget(), Qt::LeftButton);
    }
}

int runRoad(const QString& road) {
    return TApplication::Main([&] {
        // The same title as in main, so the child's windows and boxes carry it too.
        Application->Title = "Лунограй 2007";
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox1);
        // Posted with zero delay, so driving starts once Run's event loop is running.
        QTimer::singleShot(0, [road] { drive(road); });
        QTimer::singleShot(20000, [] {
            // Printed only on this fallback, so the parent's exact output check fails when a road
            // did not end the program.
            std::puts("still running");
            Application->Terminate();
        });
        Application->Run();
        // Reached only after the event loop has ended. The parent reads this line to confirm the
        // ending and the line's final text.
        std::printf("ended; line: %s\n", Form1->Edit1->Text().toUtf8().constData());
    });
}
} // namespace

int main(int argc, char** argv) {
    // A set road marks a child run that takes that road; otherwise this is the normal test run.
    const QString road = qEnvironmentVariable("LUNOHRAI_MENU_ROAD");
    if (!road.isEmpty()) return runRoad(road);
    TApplication app;
    // The error boxes' title comes from this, as commandErrorGoesToErrorBox expects.
    app.Title = "Лунограй 2007";
    MenuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menu.moc"
