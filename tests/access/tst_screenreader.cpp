// SPDX-License-Identifier: GPL-3.0-or-later
// While a screen reader runs (the application's setting, which the session
// room follows from the desktop), every button of both windows is reached and
// pressed from the keyboard, menus open with their first item highlighted and
// every object that takes the focus is one its parent lists; when none runs,
// the player's own keyboard rules hold and nothing looks different.

#include "forms/core/TApplication.h"
#include "forms/menus/MenuWindow.h"
#include "info/Unit3.h"
#include "player/Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QAccessibleInterface* face(const QWidget* widget) {
    return QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
}

// The object a screen reader is told has the focus: the focused widget's
// interface, or the part of it that holds the focus (a bar's button, a
// list's entry).
QAccessibleInterface* focusedObject() {
    QAccessibleInterface* i = face(QApplication::focusWidget());
    while (i && i->focusChild() && i->focusChild() != i)
        i = i->focusChild();
    return i;
}

// The control whose widget has the focus, by its stored name; the file-name
// line and the bar's buttons count as their control.
QString focusedControl() {
    QWidget* w = QApplication::focusWidget();
    const TControl* c = w ? TControl::FromWidget(w) : nullptr;
    return c ? c->Name : QString();
}

// Presses Tab in the active window as often as asked, noting where the focus
// goes each time; each focused object is one its parent lists.
QStringList tabCycle(int presses) {
    QStringList seen;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focusedControl();
        QAccessibleInterface* focused = focusedObject();
        if (!focused || !focused->parent() || focused->parent()->indexOfChild(focused) < 0)
            seen << QStringLiteral("(not listed by its parent)");
    }
    return seen;
}

bool activate(TForm* form) {
    form->Widget()->activateWindow();
    return QTest::qWaitForWindowActive(form->Widget());
}

QImage look(TControl* control) {
    return control->Widget()->grab().toImage();
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void withoutReaderTheOwnCycle();
    void readerBringsEveryShownButtonIntoTheCycle();
    void spaceAndEnterPressTheFocusedButton();
    void focusMarkOnlyWhileFocused();
    void readerStopsWhileAButtonHasTheFocus();
    void infoWindowCloseButtonTakesTheFocus();
    void fileNameLineIsListedByItsParent();
    void listNamesItsEntry();
    void menuItemsNamedByCaption_data();
    void menuItemsNamedByCaption();
    void menuOpensOnItsFirstItemForAReader();

private:
    QTemporaryDir dir_;
};

void ScreenReaderTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox1);
    Form1->Show();
    QVERIFY(activate(Form1));
    QCOMPARE(focusedControl(), QString("FileListBox1"));
}

void ScreenReaderTest::cleanup() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (AboutBox1->Widget()->isVisible()) AboutBox1->Close();
    Application->SetScreenReaderRuns(false);
    if (Form1->SpeedButton4->Visible()) Form1->SpeedButton4Click(nullptr);
    QVERIFY(activate(Form1));
    Form1->FileListBox1->Widget()->setFocus();
}

void ScreenReaderTest::withoutReaderTheOwnCycle() {
    QCOMPARE(tabCycle(4), QStringList({"Edit1", "MediaPlayer1", "FileListBox1", "Edit1"}));
    for (TSpeedButton* b : {Form1->SpeedButton1, Form1->SpeedButton3, Form1->SpeedButton5})
        QCOMPARE(b->Widget()->focusPolicy(), Qt::NoFocus);
    QVERIFY(!face(Form1->SpeedButton5->Widget())->state().focusable);
}

// After the bar, in reading order: expand (or collapse), open, Author (or
// Exit); the hidden one of each pair is skipped. When the reader stops, the
// player's own cycle is back.
void ScreenReaderTest::readerBringsEveryShownButtonIntoTheCycle() {
    Application->SetScreenReaderRuns(true);
    QCOMPARE(tabCycle(7), QStringList({"Edit1", "MediaPlayer1", "SpeedButton3", "SpeedButton5",
                                       "SpeedButton1", "FileListBox1", "Edit1"}));
    QVERIFY(face(Form1->SpeedButton5->Widget())->state().focusable);
    Form1->SpeedButton3Click(nullptr);
    QCOMPARE(tabCycle(6), QStringList({"MediaPlayer1", "SpeedButton4", "SpeedButton5",
                                       "SpeedButton1", "FileListBox1", "Edit1"}));
    // Shift+Tab goes back the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusedControl(), QString("SpeedButton1"));
    Application->SetScreenReaderRuns(false);
    QCOMPARE(tabCycle(4), QStringList({"Edit1", "MediaPlayer1", "FileListBox1", "Edit1"}));
}

// Space runs the click as it is let go, drawing the button pressed while it
// is held; Enter runs it at once. The focus stays in the place of the button
// pressed, on the one that took its place.
void ScreenReaderTest::spaceAndEnterPressTheFocusedButton() {
    Application->SetScreenReaderRuns(true);
    QWidget* expand = Form1->SpeedButton3->Widget();
    expand->setFocus(Qt::TabFocusReason);
    QTest::keyPress(expand, Qt::Key_Space);
    QVERIFY(Form1->SpeedButton3->Down());
    QVERIFY(!Form1->SpeedButton4->Visible());
    QTest::keyRelease(expand, Qt::Key_Space);
    QVERIFY(!Form1->SpeedButton3->Down());
    QVERIFY(Form1->SpeedButton4->Visible());
    QCOMPARE(Form1->Height(), 120);
    QCOMPARE(focusedControl(), QString("SpeedButton4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(Form1->SpeedButton3->Visible());
    QCOMPARE(Form1->Height(), 74);
    QCOMPARE(focusedControl(), QString("SpeedButton3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(focusedControl(), QString("SpeedButton4"));
    // Other keys are the form's: Tab moves on, a letter does nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QVERIFY(Form1->SpeedButton4->Visible());
}

// The mark shows only on the focused button; without a reader every button
// looks exactly as it did, and so does the whole window.
void ScreenReaderTest::focusMarkOnlyWhileFocused() {
    const QImage window = look(Form1);
    const QImage open = look(Form1->SpeedButton5);
    Application->SetScreenReaderRuns(true);
    QCOMPARE(look(Form1->SpeedButton5), open);
    Form1->SpeedButton5->Widget()->setFocus(Qt::TabFocusReason);
    QVERIFY(look(Form1->SpeedButton5) != open);
    Form1->FileListBox1->Widget()->setFocus(Qt::TabFocusReason);
    QCOMPARE(look(Form1->SpeedButton5), open);
    Application->SetScreenReaderRuns(false);
    QCOMPARE(look(Form1), window);
}

// A button that had the focus only for the reader hands it to the first
// control in tab order, the file list.
void ScreenReaderTest::readerStopsWhileAButtonHasTheFocus() {
    Application->SetScreenReaderRuns(true);
    Form1->SpeedButton5->Widget()->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedControl(), QString("SpeedButton5"));
    Application->SetScreenReaderRuns(false);
    QCOMPARE(focusedControl(), QString("FileListBox1"));
    QCOMPARE(Form1->SpeedButton5->Widget()->focusPolicy(), Qt::NoFocus);
}

// The info window opens with the focus on its close button; Space closes it,
// and back in the player the focus is on Exit, in Author's place.
void ScreenReaderTest::infoWindowCloseButtonTakesTheFocus() {
    Application->SetScreenReaderRuns(true);
    Form1->SpeedButton1->Widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(QTest::qWaitForWindowActive(AboutBox1->Widget()));
    QTRY_COMPARE(QApplication::focusWidget(), AboutBox1->SpeedButton1->Widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(!AboutBox1->Widget()->isVisible());
    QVERIFY(Form1->SpeedButton2->Visible());
    QTRY_VERIFY(Form1->Widget()->isActiveWindow());
    QTRY_COMPARE(focusedControl(), QString("SpeedButton2"));
    QCOMPARE(face(Form1->SpeedButton2->Widget())->text(QAccessible::Name), QString("Вихід"));
    QCOMPARE(tabCycle(5), QStringList({"FileListBox1", "Edit1", "MediaPlayer1", "SpeedButton3",
                                       "SpeedButton5"}));
}

// The editing widget is the editable text a screen reader meets: named as the
// line, with its text and caret, the one child of the line, which is a
// nameless filler around it.
void ScreenReaderTest::fileNameLineIsListedByItsParent() {
    QLineEdit* editing = Form1->Edit1->MadeLineEdit();
    QVERIFY(editing);
    QAccessibleInterface* host = face(Form1->Edit1->Widget());
    QAccessibleInterface* line = face(editing);
    QCOMPARE(host->childCount(), 1);
    QCOMPARE(host->child(0), line);
    QCOMPARE(host->indexOfChild(line), 0);
    QCOMPARE(line->parent(), host);
    QVERIFY(host->parent()->indexOfChild(host) >= 0);
    QCOMPARE(int(host->role()), int(QAccessible::Client));
    QCOMPARE(host->text(QAccessible::Name), QString());
    QVERIFY(!host->state().focusable);
    QCOMPARE(int(line->role()), int(QAccessible::EditableText));
    QCOMPARE(line->text(QAccessible::Name), QString("Ім’я файлу"));
    QAccessibleTextInterface* text = line->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QString("*... Лунограй"));
    editing->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedObject(), line);
    QCOMPARE(host->focusChild(), line);
    QTest::keyClick(editing, Qt::Key_Home);
    QTest::keyClick(editing, Qt::Key_Right);
    QCOMPARE(text->cursorPosition(), 1);
}

// With the focus, the list's focused part is its selected entry, named by
// the file.
void ScreenReaderTest::listNamesItsEntry() {
    QFile tone(dir_.filePath("tone.wav"));
    QVERIFY(tone.open(QIODevice::WriteOnly));
    tone.close();
    Form1->FileListBox1->FileName = tone.fileName();
    Form1->FileListBox1->Widget()->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* entry = focusedObject();
    QVERIFY(entry);
    QCOMPARE(int(entry->role()), int(QAccessible::ListItem));
    QCOMPARE(entry->text(QAccessible::Name), QString("tone.wav"));
    QVERIFY(entry->state().selected);
    QCOMPARE(entry->parent()->indexOfChild(entry), 0);
}

void ScreenReaderTest::menuItemsNamedByCaption_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("enabled");
    const int item = QAccessible::MenuItem;
    QTest::newRow("STOP") << 0 << item << "Анімал STOP" << QStringList{"S", "", "Ctrl+Z"} << true;
    QTest::newRow("START") << 1 << item << "Анімал START" << QStringList{"T", "", "Ctrl+S"} << true;
    QTest::newRow("Author") << 2 << item << "Автор" << QStringList{"", "", "Ctrl+A"} << true;
    QTest::newRow("line") << 3 << int(QAccessible::Separator) << "" << QStringList() << false;
    QTest::newRow("Exit") << 4 << item << "Вихід" << QStringList{"", "", "Ctrl+X"} << true;
}

// The menu is a pop-up menu of items named by their captions alone; the key
// binding of an item's Press is its access key, the keys from outside the
// menu (none) and its shortcut.
void ScreenReaderTest::menuItemsNamedByCaption() {
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QStringList, keys);
    QFETCH(bool, enabled);
    Form1->PopupMenu1->Popup(Form1->Widget()->mapToGlobal(QPoint(100, 10)));
    QMenu* menu = Form1->PopupMenu1->OpenWindow();
    QVERIFY(menu);
    QAccessibleInterface* m = face(menu);
    QCOMPARE(int(m->role()), int(QAccessible::PopupMenu));
    QCOMPARE(m->childCount(), 5);
    QAccessibleInterface* i = m->child(index);
    QVERIFY(i && i->isValid());
    QCOMPARE(i->parent(), m);
    QCOMPARE(m->indexOfChild(i), index);
    QCOMPARE(int(i->role()), role);
    QCOMPARE(i->text(QAccessible::Name), name);
    QCOMPARE(i->state().disabled, !enabled);
    QAccessibleActionInterface* a = i->actionInterface();
    QVERIFY(a);
    const QString press = QAccessibleActionInterface::pressAction();
    QCOMPARE(a->actionNames(), role == QAccessible::MenuItem ? QStringList{press} : QStringList());
    QCOMPARE(a->keyBindingsForAction(press), keys);
    QCOMPARE(i->text(QAccessible::Accelerator), keys.value(2));
    const QRect r = menu->actionGeometry(menu->actions().at(index));
    QCOMPARE(i->rect(), QRect(menu->mapToGlobal(r.topLeft()), r.size()));
    QCOMPARE(m->childAt(i->rect().center().x(), i->rect().center().y()), i);
}

// For a reader the menu opens with its first item highlighted and focused in
// the tree; without one, nothing is highlighted as it opens. Press on an item
// runs its command once the menu has closed.
void ScreenReaderTest::menuOpensOnItsFirstItemForAReader() {
    Form1->PopupMenu1->Popup(Form1->Widget()->mapToGlobal(QPoint(100, 10)));
    QMenu* menu = Form1->PopupMenu1->OpenWindow();
    QVERIFY(menu);
    QCOMPARE(menu->activeAction(), nullptr);
    QCOMPARE(face(menu)->focusChild(), nullptr);
    menu->close();

    Application->SetScreenReaderRuns(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(Form1->PopupMenu1->OpenWindow());
    menu = Form1->PopupMenu1->OpenWindow();
    QCOMPARE(menu->activeAction(), menu->actions().at(0));
    QAccessibleInterface* first = face(menu)->child(0);
    QCOMPARE(face(menu)->focusChild(), first);
    QVERIFY(first->state().focused);
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(face(menu)->focusChild(), face(menu)->child(1));

    // Press on "Анімал STOP" runs it: the animation stops.
    Form1->START1Click(nullptr);
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!Form1->PopupMenu1->OpenWindow());
    QTRY_VERIFY(!Form1->Animate1->Visible());
    Form1->START1Click(nullptr);
}

int main(int argc, char** argv) {
    TApplication app;
    app.Title = "Лунограй 2007";
    ScreenReaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenreader.moc"
