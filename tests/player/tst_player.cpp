// SPDX-License-Identifier: GPL-3.0-or-later
// The player window as its stored layout makes it: places, sizes, looks,
// the tab cycle, expand and collapse, and the caption refresh.

#include "TestSupport.h"
#include "forms/core/HintDisplay.h"
#include "forms/core/TApplication.h"
#include "player/Unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Checks the player window that Application->CreateForm builds from its stored layout: the bounds,
// visibility, cursor, font and colour of each control, the window frame and the stacking order,
// the Tab order, growing and shrinking through the two toggle buttons, the title that follows the
// edit line, and the hint over the file list. QTest runs the private slots in declaration order,
// after initTestCase, against the one Form1 that initTestCase shows. Later slots therefore inherit
// focus and size from earlier ones, and fileListHint presses the collapse button at its end to put
// the height back.
class PlayerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsAsLaidOut_data();
    void controlsAsLaidOut();
    void windowAsLaidOut();
    void tabCycle();
    void expandThenCollapse();
    void captionRefresh();
    void fileListHint();
};

void PlayerTest::initTestCase() {
    // Form1 is shared by every test, so it is created and shown once here.
    Application->CreateForm(Form1);
    Form1->Show();
    // Geometry, focus and hint checks need a window the platform has really shown; without this
    // wait they could read values from before the first layout pass.
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Widget()));
}

void PlayerTest::controlsAsLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("fontFace");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("textColour");
    const int hand = Qt::PointingHandCursor, arrow = Qt::ArrowCursor, beam = Qt::IBeamCursor;
    const QColor silver(0xC0, 0xC0, 0xC0), purple(0x80, 0, 0x80);
    // Rows that expect this colour are controls whose layout sets no text colour of their own, so
    // they show the application default.
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    // SpeedButton1 and SpeedButton2 share one rectangle, and only the first is visible.
    // SpeedButton3 and SpeedButton4 are laid out the same way, so each pair shows one button at a
    // time.
    QTest::newRow("Author") << "SpeedButton1" << QRect(145, 26, 85, 22) << true << hand
                            << "Arial Black" << -16 << true << silver;
    QTest::newRow("Exit") << "SpeedButton2" << QRect(145, 26, 85, 22) << false << hand
                          << "Arial Black" << -16 << true << windowText;
    QTest::newRow("expand") << "SpeedButton3" << QRect(1, 26, 23, 22) << true << hand
                            << "MS Sans Serif" << -11 << false << windowText;
    QTest::newRow("collapse") << "SpeedButton4" << QRect(1, 26, 23, 22) << false << hand
                              << "MS Sans Serif" << -11 << false << windowText;
    QTest::newRow("open") << "SpeedButton5" << QRect(32, 26, 23, 22) << true << hand
                          << "MS Sans Serif" << -11 << false << windowText;
    QTest::newRow("file list") << "FileListBox1" << QRect(0, 51, 233, 46) << true << hand
                               << "MS Sans Serif" << -11 << false << windowText;
    QTest::newRow("animation") << "Animate1" << QRect(5, 6, 16, 16) << true << arrow
                               << "MS Sans Serif" << -11 << false << windowText;
    QTest::newRow("file-name line") << "Edit1" << QRect(16, 142, 201, 21) << true << beam
                                    << "MS Sans Serif" << -11 << true << purple;
    QTest::newRow("button bar") << "MediaPlayer1" << QRect(145, 3, 85, 20) << true << hand
                                << "MS Sans Serif" << -11 << false << windowText;
}

void PlayerTest::controlsAsLaidOut() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(bool, visible);
    QFETCH(int, cursor);
    QFETCH(QString, fontFace);
    QFETCH(int, fontHeight);
    QFETCH(bool, bold);
    QFETCH(QColor, textColour);
    // Fails both when no component has that name and when it is not a TControl, because
    // dynamic_cast gives null in either case.
    auto* control = dynamic_cast<TControl*>(Form1->FindComponent(name));
    QVERIFY(control);
    QCOMPARE(control->Widget()->geometry(), bounds);
    QCOMPARE(control->Widget()->parentWidget(), Form1->Widget());
    // isHidden reports the control's own hidden flag even when its parent is not visible, whereas
    // isVisible would also depend on the window.
    QCOMPARE(!control->Widget()->isHidden(), visible);
    QCOMPARE(int(control->Widget()->cursor().shape()), cursor);
    // The effective font is checked rather than the control's own font, so a font inherited from
    // the form also counts.
    const TFont& font = control->EffectiveFont();
    QCOMPARE(font.Name, fontFace);
    QCOMPARE(font.Height, fontHeight);
    QCOMPARE(font.Bold, bold);
    QCOMPARE(control->Widget()->palette().color(QPalette::WindowText), textColour);
}

void PlayerTest::windowAsLaidOut() {
    QWidget* w = Form1->Widget();
    QCOMPARE(w->size(), QSize(232, 50));
    // A window whose minimum and maximum size are equal cannot be resized by the user.
    QCOMPARE(w->minimumSize(), w->maximumSize()); // a fixed frame
    QVERIFY(w->windowFlags() & Qt::Tool);
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::yellow));
    QCOMPARE(Form1->FileListBox1->Widget()->palette().color(QPalette::Base),
             QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(Form1->Animate1->Widget()->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Shadow));
    QCOMPARE(Form1->SpeedButton1->Caption(), QString("Автор"));
    QVERIFY(Form1->SpeedButton5->Caption().isEmpty() && Form1->SpeedButton5->Glyph().isNull());
    QCOMPARE(Form1->SpeedButton3->Glyph().size(), QSize(17, 18));
    QCOMPARE(Form1->FileListBox1->GetHint(),
             QString("Для вибору файла чолкніть на ньому два рази"));
    QVERIFY(Form1->FileListBox1->GetShowHint());
    QCOMPARE(Form1->Edit1->Text(), QString("*... Лунограй"));
    // The file list starts with zero entries, even though the edit line already shows a file
    // pattern.
    QCOMPARE(Form1->FileListBox1->Count(), 0);
    QVERIFY(Form1->Animate1->Active());
    for (TMPBtnType b : {btPlay, btPause, btStop})
        QVERIFY(!Form1->MediaPlayer1->ButtonEnabled(b));
    // Every windowed control lies above every speed button.
    const QObjectList children = w->children();
    // Qt keeps a parent's children in stacking order, with later entries drawn on top, so a
    // smaller index means lower in the stack. A control that is not a child gives -1 and passes
    // the comparison.
    const auto indexOf = [&](TControl* c) { return children.indexOf(c->Widget()); };
    for (TControl* button : {Form1->SpeedButton1, Form1->SpeedButton2, Form1->SpeedButton3,
                             Form1->SpeedButton4, Form1->SpeedButton5})
        for (TControl* windowed : std::initializer_list<TControl*>{
                 Form1->FileListBox1, Form1->Animate1, Form1->Edit1, Form1->MediaPlayer1})
            QVERIFY(indexOf(button) < indexOf(windowed));
}

void PlayerTest::tabCycle() {
    Form1->Widget()->activateWindow();
    // Activating the window puts focus on the file list's inner view first. QTRY retries because
    // activation arrives asynchronously.
    QTRY_COMPARE(QApplication::focusWidget(), Form1->FileListBox1->View());
    QWidget* order[] = {Form1->Edit1->LineEdit(), Form1->MediaPlayer1->Widget(),
                        Form1->FileListBox1->View()};
    // Each Tab press moves from the current focus to the next entry. The last press wraps around
    // to the file list, which shows the cycle is closed.
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void PlayerTest::expandThenCollapse() {
    QWidget* w = Form1->Widget();
    // Focus is placed on the edit line so the check below proves that clicking a speed button does
    // not take focus away.
    Form1->Edit1->Widget()->setFocus();
    const QPoint topLeft = w->frameGeometry().topLeft();
    const int width = w->frameGeometry().width();
    struct Step {
        TSpeedButton* press;
        int height;
        TSpeedButton* shown;
        TSpeedButton* hidden;
    };
    // Pressing the expand button gives a frame height of 120, and pressing the collapse button
    // gives 74. The top-left corner and the width must stay the same, and the two buttons swap
    // visibility.
    for (const Step& s :
         {Step{Form1->SpeedButton3, 120, Form1->SpeedButton4, Form1->SpeedButton3},
          Step{Form1->SpeedButton4, 74, Form1->SpeedButton3, Form1->SpeedButton4}}) {
        QTest::mouseClick(s.press->Widget(), Qt::LeftButton);
        QCOMPARE(Form1->Height(), s.height);
        QCOMPARE(w->frameGeometry().height(), s.height);
        QCOMPARE(w->frameGeometry().topLeft(), topLeft);
        QCOMPARE(w->frameGeometry().width(), width);
        QVERIFY(!s.shown->Widget()->isHidden());
        QVERIFY(s.hidden->Widget()->isHidden());
        QCOMPARE(QApplication::focusWidget(), Form1->Edit1->LineEdit());
    }
}

void PlayerTest::captionRefresh() {
    // The title is "Пісня: " followed by the edit text, so it already holds the text from the
    // stored layout.
    QTRY_COMPARE(Form1->Caption(), QString("Пісня: *... Лунограй"));
    // Whatever stands in the line reaches the title within a tick.
    Form1->Edit1->Text = "мелодія.mp3";
    // A 300 ms limit, instead of QTRY's default of 5000 ms, shows that the title is refreshed
    // periodically and not only on some later event.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->Caption(), QString("Пісня: мелодія.mp3"), 300);
}

void PlayerTest::fileListHint() {
    // The list must be expanded into view before the pointer can rest over it.
    QTest::mouseClick(Form1->SpeedButton3->Widget(), Qt::LeftButton); // the list comes into view
    Form1->Widget()->activateWindow();
    QTRY_VERIFY(Form1->Widget()->isActiveWindow());
    QWidget* list = Form1->FileListBox1->View();
    // The real cursor is moved as well as sending a synthetic move, because the hint position
    // below is compared with QCursor::pos().
    QCursor::setPos(list->mapToGlobal(QPoint(100, 20)));
    QTest::mouseMove(list, QPoint(100, 20));
    // The hint waits for the pointer to rest. It must be absent straight after the move and then
    // appear within 1000 ms.
    QVERIFY(!Application->Hints().Visible());
    QTRY_VERIFY_WITH_TIMEOUT(Application->Hints().Visible(), 1000);
    QCOMPARE(Application->Hints().Visible()->text(),
             QString("Для вибору файла чолкніть на ньому два рази"));
    QVERIFY(Application->Hints().Visible()->pos().y() > QCursor::pos().y()); // below the pointer
    // The hint removes itself after a while, here within 3500 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!Application->Hints().Visible(), 3500);
    // Not again while the pointer stays; again after it left and came back.
    QTest::mouseMove(list, QPoint(110, 22));
    // After 700 ms of a small move inside the list, no new hint has appeared.
    QTest::qWait(700);
    QVERIFY(!Application->Hints().Visible());
    // Moving to a point on the form outside the list and then back in counts as leaving and
    // re-entering, which allows the hint to show again.
    QCursor::setPos(Form1->Widget()->mapToGlobal(QPoint(100, 10)));
    QTest::mouseMove(Form1->Widget(), QPoint(100, 10));
    QCursor::setPos(list->mapToGlobal(QPoint(100, 20)));
    QTest::mouseMove(list, QPoint(100, 20));
    QTRY_VERIFY_WITH_TIMEOUT(Application->Hints().Visible(), 1000);
    // Collapsing again returns the window to the height the earlier tests left.
    QTest::mouseClick(Form1->SpeedButton4->Widget(), Qt::LeftButton);
}

int main(int argc, char** argv) {
    // The test objects need the form library's application object rather than the QApplication
    // that QTEST_MAIN would create, so main is written out by hand.
    TApplication app;
    app.Title = "Лунограй 2007";
    PlayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player.moc"
