// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's media keys in the real player window: each acts as a click
// on the bar's face, through the same automaton, and does nothing where that
// face is greyed (no error box, unlike Space on a greyed face) or the bar is
// disabled; Pause never resumes, Play/Pause toggles by the device's mode.
// The desktop's media controls run the same commands.

#include "TestSupport.h"
#include "forms/core/TApplication.h"
#include "player/Unit1.h"
#include "tests/media/MediaFixtures.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace media_test;

namespace {
TMediaPlayer* bar() {
    return Form1->MediaPlayer1;
}

// A media key pressed and released on a widget, as the window system delivers it.
void pressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Play, Pause and Stop: "+" usable, "-" greyed.
QString states() {
    QString s;
    for (TMPBtnType b : {btPlay, btPause, btStop})
        s += bar()->ButtonEnabled(b) ? QLatin1Char('+') : QLatin1Char('-');
    return s;
}
} // namespace

class MediaKeysTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(makeMedia(dir_.filePath("long.wav"), 4000));
        Application->CreateForm(Form1);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1->Widget()));
        // The keys join once the window has painted, after the work given
        // before this.
        bool sessionJoined = false;
        Application->AfterFirstPaint([&sessionJoined] { sessionJoined = true; });
        QTRY_VERIFY(sessionJoined);
        QTest::mouseClick(Form1->SpeedButton3->Widget(), Qt::LeftButton); // expand
    }

    // Without a device every face is greyed: a media key does nothing and
    // reports nothing.
    void greyedBarIgnoresKeys() {
        QVERIFY(!bar()->DeviceOpen());
        // A box, if one came, is closed and counted rather than left to block.
        static SeenBox seen;
        CloseNextMessageBox(seen);
        for (Qt::Key key : {Qt::Key_MediaPlay, Qt::Key_MediaPause, Qt::Key_MediaTogglePlayPause,
                            Qt::Key_MediaStop})
            pressKey(Form1->FileListBox1->Widget(), key);
        QCOMPARE(states(), QString("---"));
        QCOMPARE(bar()->Mode(), mpNotReady);
        QCOMPARE(seen.count, 0);
    }

    void keysDriveTheBar() {
        struct Step {
            const char* what;
            Qt::Key key;
            const char* states;
            TMPModes mode;
        };
        const Step steps[] = {
            {"Pause while its face is greyed", Qt::Key_MediaPause, "+--", mpPlaying},
            {"Play", Qt::Key_MediaPlay, "-++", mpPlaying},
            {"Play while its face is greyed", Qt::Key_MediaPlay, "-++", mpPlaying},
            {"Pause", Qt::Key_MediaPause, "+++", mpPaused},
            {"Pause when paused does not resume", Qt::Key_MediaPause, "+++", mpPaused},
            {"Play/Pause when paused plays", Qt::Key_MediaTogglePlayPause, "-++", mpPlaying},
            {"Play/Pause when playing pauses", Qt::Key_MediaTogglePlayPause, "+++", mpPaused},
            {"Stop", Qt::Key_MediaStop, "+--", mpStopped},
            {"Stop while its face is greyed", Qt::Key_MediaStop, "+--", mpStopped},
            {"Play/Pause when stopped plays", Qt::Key_MediaTogglePlayPause, "-++", mpPlaying},
        };
        Form1->FileListBox1->FileName = dir_.filePath("long.wav");
        auto* view = qobject_cast<QAbstractItemView*>(Form1->FileListBox1->View());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        QVERIFY(bar()->DeviceOpen());
        QCOMPARE(states(), QString("+--"));
        for (const Step& step : steps) {
            pressKey(view, step.key);
            QVERIFY2(states() == QLatin1String(step.states), step.what);
            QVERIFY2(bar()->Mode() == step.mode, step.what);
            QVERIFY2(bar()->Error() == MCIERR_NONE, step.what);
        }
    }

    // A disabled bar takes no click, so no key either.
    void disabledBarIgnoresKeys() {
        QCOMPARE(bar()->Mode(), mpPlaying);
        bar()->Enabled = false;
        pressKey(Form1->FileListBox1->Widget(), Qt::Key_MediaStop);
        QCOMPARE(bar()->Mode(), mpPlaying);
        bar()->Enabled = true;
        pressKey(Form1->FileListBox1->Widget(), Qt::Key_MediaStop);
        QCOMPARE(bar()->Mode(), mpStopped);
    }
};

int main(int argc, char** argv) {
    TApplication app;
    app.Title = "Лунограй 2007";
    MediaKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediakeys.moc"
