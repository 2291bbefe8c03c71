// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology sees of both windows: the interface of each
// control (role, name, description, states, actions) as a table, and what the
// interfaces do: Press runs a click, names follow captions and titles, states
// follow the animation, the edit line and the button bar over a real device.

#include "TestSupport.h"
#include "forms/core/TApplication.h"
#include "info/Unit3.h"
#include "player/Unit1.h"
#include "tests/media/MediaFixtures.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

QAccessibleInterface* face(TControl* control) {
    return QAccessible::queryAccessibleInterface(control->Widget());
}

// The interface a screen reader meets for a control: for an edit, its
// editing widget once that is made (the one child of the edit's own).
QAccessibleInterface* metByReader(TControl* control) {
    if (auto* edit = dynamic_cast<TEdit*>(control); edit && edit->MadeLineEdit())
        return QAccessible::queryAccessibleInterface(edit->MadeLineEdit());
    return face(control);
}

TControl* control(const QString& form, const QString& name) {
    TForm* owner =
        form == QLatin1String("info") ? static_cast<TForm*>(AboutBox1) : static_cast<TForm*>(Form1);
    if (name == owner->Name) return owner;
    return dynamic_cast<TControl*>(owner->FindComponent(name));
}

// The states a screen reader acts on, as words.
QString states(QAccessibleInterface* i) {
    const QAccessible::State s = i->state();
    QStringList words;
    if (s.invisible) words << "invisible";
    if (s.disabled) words << "disabled";
    if (s.focusable) words << "focusable";
    if (s.animated) words << "animated";
    return words.join(' ');
}

QStringList actions(QAccessibleInterface* i) {
    QAccessibleActionInterface* a = i->actionInterface();
    return a ? a->actionNames() : QStringList();
}

void press(QAccessibleInterface* i) {
    QVERIFY(i->actionInterface());
    i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

QAccessibleInterface* barButton(int index) {
    return face(Form1->MediaPlayer1)->child(index);
}

// Play, Pause and Stop in the tree: "+" enabled, "-" not.
QString barStates() {
    QString s;
    for (int i = 0; i < 3; ++i)
        s += barButton(i)->state().disabled ? QLatin1Char('-') : QLatin1Char('+');
    return s;
}

} // namespace

class AccessTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controls_data();
    void controls();
    void barButtons();
    void windowsFollowTheirTitles();
    void namesFollowCaptions();
    void pressRunsTheClick();
    void pressOnAHiddenButtonDoesNothing();
    void animationStateFollowsPlaying();
    void editLineReadsItsText();
    void editLineOfAHiddenForm();
    void fileListEntriesAndHint();
    void barFocusMarkMovesTheFocus();
    void greyedBarButtonPressDoesNothing();
    void barFollowsTheDevice();
    void closeButtonNamesTheExitButton();

private:
    QTemporaryDir dir_;
};

void AccessTest::initTestCase() {
    QVERIFY(dir_.isValid());
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox1);
    Form1->Show();
    AboutBox1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox1->Widget()));
}

void AccessTest::controls_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QStringList>("actionNames");
    const QString press = QAccessibleActionInterface::pressAction();
    const QString focus = QAccessibleActionInterface::setFocusAction();
    const QString hint = "Для вибору файла чолкніть на ньому два рази";
    const QString photo = "Місце для фотографії: сіре слово «Фото» навскіс на білому полі";
    const auto row = [](const char* name, const char* form, const char* control) -> QTestData& {
        return QTest::newRow(name) << QString(form) << QString(control);
    };
    row("player window", "player", "Form1") << int(QAccessible::Window) << ""
                                            << ""
                                            << "" << QStringList();
    row("Author", "player", "SpeedButton1") << int(QAccessible::Button) << "Автор"
                                            << ""
                                            << "" << QStringList{press};
    row("Exit", "player", "SpeedButton2") << int(QAccessible::Button) << "Вихід"
                                          << ""
                                          << "invisible" << QStringList{press};
    row("expand", "player", "SpeedButton3") << int(QAccessible::Button) << "Показати список"
                                            << ""
                                            << "" << QStringList{press};
    row("collapse", "player", "SpeedButton4") << int(QAccessible::Button) << "Сховати список"
                                              << ""
                                              << "invisible" << QStringList{press};
    row("open", "player", "SpeedButton5") << int(QAccessible::Button) << "Відкрити файл"
                                          << ""
                                          << "" << QStringList{press};
    row("file list", "player", "FileListBox1")
        << int(QAccessible::List) << "Файли" << hint << "focusable" << QStringList();
    row("animation", "player", "Animate1") << int(QAccessible::Animation) << "Пошук файлів"
                                           << ""
                                           << "animated" << QStringList();
    row("file-name line", "player", "Edit1") << int(QAccessible::EditableText) << "Ім’я файлу"
                                             << ""
                                             << "focusable" << QStringList{focus};
    row("button bar", "player", "MediaPlayer1") << int(QAccessible::ToolBar) << "Відтворення"
                                                << ""
                                                << "focusable" << QStringList{focus};
    row("info window", "info", "AboutBox1") << int(QAccessible::Dialog) << "Інфо"
                                            << ""
                                            << "" << QStringList();
    row("outer panel", "info", "Panel1") << int(QAccessible::Pane) << ""
                                         << ""
                                         << "" << QStringList();
    row("name", "info", "Version") << int(QAccessible::StaticText) << "Лунограй"
                                   << ""
                                   << "" << QStringList();
    row("close", "info", "SpeedButton1") << int(QAccessible::Button) << "Закрити"
                                         << ""
                                         << "" << QStringList{press};
    row("year", "info", "Label2") << int(QAccessible::StaticText) << "2007"
                                  << ""
                                  << "" << QStringList();
    row("picture panel", "info", "Panel2") << int(QAccessible::Pane) << ""
                                           << ""
                                           << "" << QStringList();
    row("picture", "info", "Image1")
        << int(QAccessible::Graphic) << "Фото" << photo << "" << QStringList();
}

void AccessTest::controls() {
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, spoken);
    QFETCH(QString, description);
    QFETCH(QString, states);
    QFETCH(QStringList, actionNames);
    TControl* c = control(form, name);
    QVERIFY(c);
    QAccessibleInterface* i = metByReader(c);
    QVERIFY(i && i->isValid());
    QCOMPARE(int(i->role()), role);
    if (name != QLatin1String("Form1")) // the player's title is the caption refresh's
        QCOMPARE(i->text(QAccessible::Name), spoken);
    QCOMPARE(i->text(QAccessible::Description), description);
    QCOMPARE(::states(i), states);
    QCOMPARE(actions(i), actionNames);
    // Each shown control is where its widget is, under its parent's interface.
    if (c->Widget()->isVisible())
        QCOMPARE(i->rect(), QRect(c->Widget()->mapToGlobal(QPoint(0, 0)), c->Widget()->size()));
    if (c->Parent()) QCOMPARE(face(c)->parent(), face(c->Parent()));
    if (i != face(c)) QCOMPARE(face(c)->indexOfChild(i), 0);
}

void AccessTest::barButtons() {
    QAccessibleInterface* bar = face(Form1->MediaPlayer1);
    QCOMPARE(bar->childCount(), 3);
    const QStringList names{"Відтворити", "Пауза", "Стоп"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* b = barButton(i);
        QVERIFY(b && b->isValid());
        QCOMPARE(b->text(QAccessible::Name), names[i]);
        QCOMPARE(int(b->role()), int(QAccessible::Button));
        QCOMPARE(states(b), QString("disabled focusable")); // greyed: no device open
        QCOMPARE(actions(b), QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(b->parent(), bar);
        QCOMPARE(bar->indexOfChild(b), i);
        // Each button covers its face of the bar.
        const QRect r = Form1->MediaPlayer1->FaceRect(i);
        QCOMPARE(b->rect(),
                 QRect(Form1->MediaPlayer1->Widget()->mapToGlobal(r.topLeft()), r.size()));
        QCOMPARE(bar->childAt(b->rect().center().x(), b->rect().center().y()), b);
    }
}

void AccessTest::windowsFollowTheirTitles() {
    QAccessibleInterface* player = face(Form1);
    Form1->Timer1Timer(nullptr);
    QCOMPARE(player->text(QAccessible::Name), QString("Пісня: *... Лунограй"));
    Form1->Edit1->Text = "пісня.wav";
    Form1->Timer1Timer(nullptr);
    QCOMPARE(player->text(QAccessible::Name), QString("Пісня: пісня.wav"));
    Form1->Edit1->Text = "*... Лунограй";
    Form1->Timer1Timer(nullptr);
    AboutBox1->Caption = "Про програму";
    QCOMPARE(face(AboutBox1)->text(QAccessible::Name), QString("Про програму"));
    AboutBox1->Caption = "Інфо";
}

// A caption names its control; without one, the stored name does.
void AccessTest::namesFollowCaptions() {
    QAccessibleInterface* open = face(Form1->SpeedButton5);
    Form1->SpeedButton5->Caption = "Файл";
    QCOMPARE(open->text(QAccessible::Name), QString("Файл"));
    Form1->SpeedButton5->Caption = "";
    QCOMPARE(open->text(QAccessible::Name), QString("Відкрити файл"));
    QAccessibleInterface* year = face(AboutBox1->Label2);
    AboutBox1->Label2->Caption = "2008";
    QCOMPARE(year->text(QAccessible::Name), QString("2008"));
    AboutBox1->Label2->Caption = "2007";
}

// Press runs the button's click once the call returned: expand, then collapse.
void AccessTest::pressRunsTheClick() {
    press(face(Form1->SpeedButton3));
    QVERIFY(Form1->SpeedButton3->Visible()); // not yet: the click is queued
    QTRY_VERIFY(Form1->SpeedButton4->Visible());
    QCOMPARE(Form1->Height(), 120);
    QVERIFY(!Form1->SpeedButton3->Visible());
    QCOMPARE(states(face(Form1->SpeedButton3)), QString("invisible"));
    press(face(Form1->SpeedButton4));
    QTRY_VERIFY(Form1->SpeedButton3->Visible());
    QCOMPARE(Form1->Height(), 74);
}

// A hidden or disabled button cannot be clicked, so its Press does nothing.
void AccessTest::pressOnAHiddenButtonDoesNothing() {
    press(face(Form1->SpeedButton4)); // hidden collapse button
    Form1->SpeedButton5->Enabled = false;
    press(face(Form1->SpeedButton5));
    QCOMPARE(states(face(Form1->SpeedButton5)), QString("disabled"));
    Form1->SpeedButton5->Enabled = true;
    // A press that runs goes after the ones before it: once it ran, they did too.
    press(face(Form1->SpeedButton3));
    QTRY_VERIFY(Form1->SpeedButton4->Visible());
    QCOMPARE(Form1->Height(), 120); // the collapse press did not run after it
    Form1->SpeedButton4Click(nullptr);
}

void AccessTest::animationStateFollowsPlaying() {
    QAccessibleInterface* i = face(Form1->Animate1);
    Form1->STOP1Click(nullptr);
    QCOMPARE(states(i), QString("invisible"));
    Form1->START1Click(nullptr);
    QCOMPARE(states(i), QString("animated"));
}

// The line reads as it stands. Its editing widget is the editable text a
// screen reader meets, named as the line: the line's one child.
void AccessTest::editLineReadsItsText() {
    QAccessibleInterface* i = face(Form1->Edit1);
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(Form1->Edit1->LineEdit());
    QCOMPARE(i->childCount(), 1);
    QCOMPARE(i->child(0), line);
    QCOMPARE(line->parent(), i);
    QAccessibleTextInterface* text = line->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QString("*... Лунограй"));
    Form1->Edit1->Text = "пісня.wav";
    QCOMPARE(text->text(0, text->characterCount()), QString("пісня.wav"));
    QCOMPARE(line->text(QAccessible::Value), QString("пісня.wav"));
    QCOMPARE(line->text(QAccessible::Name), QString("Ім’я файлу"));
    QCOMPARE(int(line->role()), int(QAccessible::EditableText));
    // A hint given at run time reaches the editing widget as well.
    const QString hint = Form1->Edit1->Hint;
    Form1->Edit1->Hint = "Ім’я файлу, що грає";
    QCOMPARE(line->text(QAccessible::Description), QString("Ім’я файлу, що грає"));
    Form1->Edit1->Hint = hint;
    Form1->Widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Widget()));
    Form1->Edit1->LineEdit()->setFocus();
    QTRY_VERIFY(line->state().focused);
    QCOMPARE(i->focusChild(), line);
    Form1->Edit1->Text = "*... Лунограй";
}

// A line of a form not yet shown answers for itself; its editing widget, made
// when the line is polished, speaks with the line's stored name.
void AccessTest::editLineOfAHiddenForm() {
    std::unique_ptr<TForm1> hidden(new TForm1(Application));
    hidden->ReadLayout();
    QAccessibleInterface* i = metByReader(hidden->Edit1);
    QCOMPARE(i->text(QAccessible::Name), QString("Ім’я файлу"));
    QCOMPARE(i->text(QAccessible::Value), QString("*... Лунограй"));
    QCOMPARE(int(i->role()), int(QAccessible::EditableText));
    QVERIFY(i->state().focusable);
    if (QLineEdit* made = hidden->Edit1->Widget()->findChild<QLineEdit*>())
        QCOMPARE(made->accessibleName(), QString("Ім’я файлу"));
}

void AccessTest::fileListEntriesAndHint() {
    const QString path = dir_.filePath("пісня.wav");
    QVERIFY(media_test::makeMedia(path, 20000));
    Form1->FileListBox1->FileName = path;
    QAccessibleInterface* list = face(Form1->FileListBox1);
    QCOMPARE(list->text(QAccessible::Description), Form1->FileListBox1->Hint());
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QString("пісня.wav"));
    QVERIFY(list->child(0)->state().selected);
}

// Left and Right move the focus mark, and the focus in the tree with it.
void AccessTest::barFocusMarkMovesTheFocus() {
    QWidget* widget = Form1->MediaPlayer1->Widget();
    Form1->Widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Widget()));
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    QAccessibleInterface* bar = face(Form1->MediaPlayer1);
    QCOMPARE(bar->focusChild(), barButton(0));
    QVERIFY(barButton(0)->state().focused);
    QTest::keyClick(widget, Qt::Key_Right);
    QCOMPARE(bar->focusChild(), barButton(1));
    QVERIFY(barButton(1)->state().focused);
    QVERIFY(!barButton(0)->state().focused);
    QTest::keyClick(widget, Qt::Key_Right);
    QTest::keyClick(widget, Qt::Key_Right); // on the last button: stays
    QCOMPARE(bar->focusChild(), barButton(2));
    QTest::keyClick(widget, Qt::Key_Left);
    QTest::keyClick(widget, Qt::Key_Left);
    QCOMPARE(bar->focusChild(), barButton(0));
    Form1->FileListBox1->Widget()->setFocus();
    QCOMPARE(bar->focusChild(), nullptr);
}

// A click on a greyed face does nothing: no "No MCI device open" either.
void AccessTest::greyedBarButtonPressDoesNothing() {
    SeenBox seen;
    CloseNextMessageBox(seen);
    for (int i = 0; i < 3; ++i)
        press(barButton(i));
    press(face(Form1->SpeedButton3)); // runs after the three
    QTRY_VERIFY(Form1->SpeedButton4->Visible());
    // The first box the watcher meets is one of the test's own.
    Application->ShowException("end");
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, QString("end."));
    Form1->SpeedButton4Click(nullptr);
}

// Over a real device, opened from the keyboard, the bar's states in the tree
// follow its faces, and the Press actions do what clicks do.
void AccessTest::barFollowsTheDevice() {
    TMediaPlayer* bar = Form1->MediaPlayer1;
    // Enter or Space on the chosen entry plays it, as a click on it does.
    QWidget* list = Form1->FileListBox1->Widget();
    Form1->Widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Widget()));
    list->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        bar->Close();
        QTest::keyClick(list, key);
        QVERIFY(bar->DeviceOpen());
        QCOMPARE(bar->FileName(), dir_.filePath("пісня.wav"));
        QCOMPARE(barStates(), QString("+--"));
    }
    press(barButton(0));
    QTRY_COMPARE(barStates(), QString("-++"));
    press(barButton(1));
    QTRY_COMPARE(barStates(), QString("+++"));
    press(barButton(2));
    QTRY_COMPARE(barStates(), QString("+--"));
    bar->Close();
    QCOMPARE(barStates(), QString("---"));
}

// The info window's close button: the dialog hides, Exit takes Author's place
// and speaks its new caption.
void AccessTest::closeButtonNamesTheExitButton() {
    press(face(AboutBox1->SpeedButton1));
    QTRY_VERIFY(!AboutBox1->Widget()->isVisible());
    QCOMPARE(states(face(AboutBox1)), QString("invisible"));
    QCOMPARE(face(Form1->SpeedButton2)->text(QAccessible::Name), QString("Вихід"));
    QCOMPARE(states(face(Form1->SpeedButton2)), QString());
    QCOMPARE(states(face(Form1->SpeedButton1)), QString("invisible"));
}

int main(int argc, char** argv) {
    TApplication app;
    app.Title = "Лунограй 2007";
    AccessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_access.moc"
