// SPDX-License-Identifier: GPL-3.0-or-later
// The component library's core: the stored-layout reader, the error box and
// the catch of errors that escape handlers, the start-up failure path, the
// layout scaling, bold text on faces with and without a bold style, and when
// an edit makes its editing widget.

#include "TestSupport.h"
#include "forms/controls/TEdit.h"
#include "forms/controls/TLabel.h"
#include "forms/controls/TSpeedButton.h"
#include "forms/controls/TTimer.h"
#include "forms/core/TApplication.h"
#include "forms/desktop/CaptionRoom.h"
#include "forms/desktop/SessionBus.h"

#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A form whose layout text the test gives.
class TTestForm : public TForm {
public:
    // Button1, Timer1 and Label1 stay null until a layout names an object of that name. The Member
    // calls below tie each field to that name, and the tests use the fields only after
    // ReadLayoutText has returned.
    TSpeedButton* Button1 = nullptr;
    TTimer* Timer1 = nullptr;
    TLabel* Label1 = nullptr;
    // The tests never use the absolute count of ticks. They compare it before and after a wait, so
    // timer ticks already counted from earlier work do no harm.
    int clicks = 0, ticks = 0;
    // Handler maps the names a layout gives in OnClick or OnTimer to member functions. A layout
    // naming any other handler fails to read with "unknown handler", as the first test's data
    // shows.
    explicit TTestForm(TComponent* owner) : TForm(owner) {
        Member("Button1", Button1);
        Member("Timer1", Timer1);
        Member("Label1", Label1);
        Handler("Button1Click", &TTestForm::Button1Click);
        Handler("Timer1Timer", &TTestForm::Timer1Timer);
    }
    // The count and the caption change before the throw, so the test can check that work done
    // before an error stays done. The exception leaves the handler and reaches the application's
    // catch, which shows the error box.
    void Button1Click(TObject*) {
        ++clicks;
        Button1->Caption = "clicked";
        throw EInvalidOperation("Broken in the middle");
    }
    void Timer1Timer(TObject*) { ++ticks; }
    QString ClassName() const override { return "TTestForm"; }
    // The tests never load this resource. They pass layout text straight to ReadLayoutText.
    QString LayoutResource() const override { return ":/none.layout"; }
};

const char* const baseLayout = R"(object Form9: TTestForm
  Left = 10
  Top = 20
  BorderStyle = bsToolWindow
  BorderIcons = [biSystemMenu]
  ClientWidth = 200
  ClientHeight = 50
  Color = clYellow
  Font.Name = 'MS Sans Serif'
  Font.Height = %1
  PixelsPerInch = 96
  TextHeight = 13
  object Button1: TSpeedButton
    Left = 13
    Top = 26
    Width = 39
    Height = 22
    OnClick = Button1Click
  end
  object Timer1: TTimer
    Interval = 10
    OnTimer = Timer1Timer
  end
end
)";

// A form with an edit in view and two below its client area.
class TEditForm : public TForm {
public:
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;
    explicit TEditForm(TComponent* owner) : TForm(owner) {
        Member("Edit1", Edit1);
        Member("Edit2", Edit2);
        Member("Edit3", Edit3);
    }
    QString ClassName() const override { return "TEditForm"; }
    QString LayoutResource() const override { return ":/none.layout"; }
};

// ClientHeight is 50, so Edit1 (top 8, bottom 29) lies in view. Edit2 (top 100) and Edit3 (top
// 200) lie below the client area. Raising Height to 150 passes Edit2's bottom at 121 but stays
// short of Edit3.
const char* const editLayout = R"(object Form8: TEditForm
  BorderStyle = bsToolWindow
  ClientWidth = 200
  ClientHeight = 50
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  PixelsPerInch = 96
  TextHeight = 13
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 180
    Height = 21
    Text = 'у вікні'
  end
  object Edit2: TEdit
    Left = 8
    Top = 100
    Width = 180
    Height = 21
    Text = 'нижче'
  end
  object Edit3: TEdit
    Left = 8
    Top = 200
    Width = 180
    Height = 21
    Text = 'ще нижче'
  end
end
)";

// The caller owns the returned form. If reading throws, the half-read form is deleted before the
// exception goes on, so a test catching ELayoutError leaks nothing.
TTestForm* makeForm(const QString& text) {
    auto* form = new TTestForm(Application);
    try {
        form->ReadLayoutText("test.layout", text);
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}
} // namespace

class FormsTest : public QObject {
    Q_OBJECT
private slots:
    void layoutErrorsNameFileLineAndName_data();
    void layoutErrorsNameFileLineAndName();
    void errorBoxText_data();
    void errorBoxText();
    void handlerErrorIsShownAndLoopGoesOn();
    void errorBoxHoldsItsCaption();
    void sessionBus_data();
    void sessionBus();
    void startupFailureExitsWithOne();
    void scalingFollowsTextHeight_data();
    void scalingFollowsTextHeight();
    void boldFromTheFaceOrDrawn_data();
    void boldFromTheFaceOrDrawn();
    void editMakesItsEditingWidgetInViewOrWhenUsed();
};

// Each row gives a substring of baseLayout ("from"), its replacement ("to") and the whole expected
// message. A message takes the form "file:line: object: reason". For a property of the form
// itself, the object part is "Form9.Color". For a child, it is the child's name alone.
void FormsTest::layoutErrorsNameFileLineAndName_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown property") << "    Height = 22\n"
                                      << "    Height = 22\n    Colour = 5\n"
                                      << "test.layout:18: Button1: unknown property 'Colour'";
    QTest::newRow("unknown handler") << "OnClick = Button1Click"
                                     << "OnClick = Button2Click"
                                     << "test.layout:18: Button1: unknown handler 'Button2Click'";
    QTest::newRow("unknown class") << "Button1: TSpeedButton"
                                   << "Button1: TSpeedBatton"
                                   << "test.layout:13: Button1: unknown class 'TSpeedBatton'";
    QTest::newRow("unknown value") << "Color = clYellow"
                                   << "Color = clYelow"
                                   << "test.layout:8: Form9.Color: unknown colour 'clYelow'";
    QTest::newRow("unknown event") << "OnTimer = Timer1Timer"
                                   << "OnTick = Timer1Timer"
                                   << "test.layout:22: Timer1: unknown event 'OnTick'";
    QTest::newRow("missing end") << "  end\nend\n"
                                 << "  end\n"
                                 << "test.layout:24: Form9: 'end' missing";
}

void FormsTest::layoutErrorsNameFileLineAndName() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QString text = QString::fromUtf8(baseLayout).arg(-11);
    // This check keeps a row from passing by accident when "from" is absent and replace would
    // change nothing.
    QVERIFY(text.contains(from));
    text.replace(from, to);
    try {
        // If the broken text still reads, the form is deleted and the test fails. Only
        // ELayoutError is caught here.
        delete makeForm(text);
        QFAIL("no layout error");
    } catch (const ELayoutError& e) {
        QCOMPARE(e.Message(), message);
    }
}

// Messages ending in '.', '!', ',', ')', '-' or a space are shown as given. The rest, including
// those ending in '?' or ':', gain a dot, so "Error 42" is shown as "Error 42.". An empty message
// stays empty.
void FormsTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QStringList unchanged{"Done.", "Stop!", "a,", "(x)", "a-", "trailing "};
    for (const QString& m : unchanged)
        QTest::newRow(qPrintable(m)) << m << m;
    const QStringList dotted{"File not found", "Файл", "Error 42", "What?", "Reason:"};
    for (const QString& m : dotted)
        QTest::newRow(qPrintable(m)) << m << m + ".";
    QTest::newRow("empty") << QString() << QString();
}

void FormsTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::ErrorBoxText(message), shown);
}

// The box is closed by CloseNextMessageBox after its callback has run, and the callback runs while
// the box is up. The 50 ms wait inside it proves that the timer still ticks during the box's own
// loop.
void FormsTest::handlerErrorIsShownAndLoopGoesOn() {
    std::unique_ptr<TTestForm> form(makeForm(QString::fromUtf8(baseLayout).arg(-11)));
    form->Show();
    SeenBox seen;
    int ticksWhileUp = 0;
    const int ticksBefore = form->ticks;
    CloseNextMessageBox(seen, [&] {
        QTest::qWait(50); // the loop of the box goes on: timer ticks arrive
        ticksWhileUp = form->ticks - ticksBefore;
    });
    // The click runs Button1Click, which throws. The shown text gains its dot through the
    // ErrorBoxText rule, and the caption is the title set in main.
    QTest::mouseClick(form->Button1->Widget(), Qt::LeftButton);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, QString("Broken in the middle."));
    QCOMPARE(seen.caption, Application->Title());
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(form->clicks, 1);
    QCOMPARE(form->Button1->Caption(), QString("clicked")); // what ran before the error stays
    QVERIFY(ticksWhileUp > 0);
    const int ticks = form->ticks;
    // Ticks must also go on after the box has closed. Otherwise the error would have stopped the
    // application's loop.
    QTest::qWait(60);
    QVERIFY(form->ticks > ticks); // and the loop runs on after it
    // Errors in a row give boxes in a row.
    SeenBox again;
    CloseNextMessageBox(again);
    // The second error comes through Click() rather than the mouse. It must still show its own
    // box, so one error does not swallow the next.
    form->Button1->Click();
    QCOMPARE(again.count, 1);
}

// A message of one letter: the box is still wide enough for its caption in a
// bold title font beside the title bar's buttons.
void FormsTest::errorBoxHoldsItsCaption() {
    // The one-letter message leaves the box's width to its caption, the long title set in main.
    // CaptionRoom gives the width that caption needs in the title bar font, and the box must be at
    // least that wide.
    SeenBox seen;
    CloseNextMessageBox(seen);
    Application->ShowException("x");
    QCOMPARE(seen.count, 1);
    const int room = CaptionRoom(seen.caption, QApplication::font("QMdiSubWindowTitleBar"));
    QVERIFY2(seen.width >= room, qPrintable(QString("%1 < %2").arg(seen.width).arg(room)));
}

// Whether the session has a bus, from its address or the runtime folder's
// socket; without one, the address is marked absent so that no library
// starts a bus, and a given address is left alone.
void FormsTest::sessionBus_data() {
    // In each row, "-" in address means the variable is unset. In runtime, "-" means
    // XDG_RUNTIME_DIR is unset, and the other words say what stands at folder/bus. addressAfter is
    // the address after KeepFromStartingSessionBus, with "-" for unset.
    QTest::addColumn<QString>("address"); // "-": not set
    QTest::addColumn<QString>("runtime"); // "socket", "file", "empty" or "-": not set
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("addressAfter");
    QTest::newRow("address given") << "unix:path=/run/x/bus"
                                   << "-" << true << "unix:path=/run/x/bus";
    QTest::newRow("address and socket") << "unix:path=/run/x/bus"
                                        << "socket" << true << "unix:path=/run/x/bus";
    QTest::newRow("socket in the runtime folder") << "-"
                                                  << "socket" << true << "-";
    QTest::newRow("a file, not a socket") << "-"
                                          << "file" << false << "disabled:";
    QTest::newRow("empty runtime folder") << "-"
                                          << "empty" << false << "disabled:";
    QTest::newRow("no runtime folder") << "-"
                                       << "-" << false << "disabled:";
    QTest::newRow("marked absent") << "disabled:"
                                   << "socket" << false << "disabled:";
}

void FormsTest::sessionBus() {
    QFETCH(QString, address);
    QFETCH(QString, runtime);
    QFETCH(bool, available);
    QFETCH(QString, addressAfter);
    // qgetenv cannot tell an unset variable from an empty one, so whether each is set is kept too.
    // The scope guard puts both back on every exit, including a failed QVERIFY, which returns
    // early.
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        if (hadAddress)
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The temporary folder stands as the runtime folder, and the bus is looked for at folder/bus.
    const QByteArray bus = QFile::encodeName(folder.path() + "/bus");
    int listening = -1;
    const auto closeSocket = qScopeGuard([&] {
        if (listening >= 0) ::close(listening);
    });
    if (runtime == "socket") {
        // bind alone creates the socket node at the path, so no listen is needed for the path to
        // be a socket. The size check keeps one byte free, so the zero-initialized sun_path stays
        // terminated.
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        QVERIFY(size_t(bus.size()) < sizeof where.sun_path);
        std::memcpy(where.sun_path, bus.constData(), size_t(bus.size()));
        QVERIFY(::bind(listening, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0);
    } else if (runtime == "file") {
        // The file is only created, then closed when it goes out of scope, leaving an ordinary
        // file named bus.
        QFile file(QFile::decodeName(bus));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (address == "-")
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    if (runtime == "-")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));

    // The same answer is required before and after KeepFromStartingSessionBus. The marking
    // "disabled:" thus counts as no bus, and a given address is not rewritten.
    QCOMPARE(SessionBusAvailable(), available);
    KeepFromStartingSessionBus();
    QCOMPARE(SessionBusAvailable(), available);
    const QString after = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                              ? qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")
                              : QStringLiteral("-");
    QCOMPARE(after, addressAfter);
}

// The start-up failure runs in a child process of this test, since it shows
// its box and ends the program.
void FormsTest::startupFailureExitsWithOne() {
    // The child runs this same program with --startup-failure, which main sends to
    // TApplication::Main. The 20 s limit keeps a hung child from hanging the test.
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--startup-failure"});
    child.start();
    QVERIFY(child.waitForFinished(20000));
    // A normal exit with code 1 shows that the failure path ended the program itself rather than
    // crashing.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    // The child prints "caption|text" from the box it saw. The text must name the exception class,
    // then end with " at " plus eight hex digits, a dot, and the reader's "Cannot open AVI." on
    // its own line.
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(out.startsWith("Application Error|Exception EInvalidOperation in module "),
             qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression(" at [0-9A-F]{8}\\.\nCannot open AVI\\.$")),
             qPrintable(out));
}

// With Font.Height -11 the measured height equals TextHeight 13 and nothing is scaled. With -22
// the height differs, and sizes are scaled by measured/13.
void FormsTest::scalingFollowsTextHeight_data() {
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<bool>("scaled");
    QTest::newRow("design font") << -11 << false;
    QTest::newRow("double font") << -22 << true;
}

void FormsTest::scalingFollowsTextHeight() {
    QFETCH(int, fontHeight);
    QFETCH(bool, scaled);
    std::unique_ptr<TTestForm> form(makeForm(QString::fromUtf8(baseLayout).arg(fontHeight)));
    const int measured = QFontMetrics(form->Font->Data.ToQFont()).height();
    QCOMPARE(measured != 13, scaled);
    // Scaled values round to nearest. If, for example, measured were 26, then s(200) = 400, s(13)
    // = 26 and s(39) = 78.
    auto s = [measured](int v) { return int(std::lround(double(v) * measured / 13)); };
    QCOMPARE(form->ClientWidth(), scaled ? s(200) : 200);
    QCOMPARE(form->ClientHeight(), scaled ? s(50) : 50);
    QCOMPARE(form->Button1->Left(), scaled ? s(13) : 13);
    QCOMPARE(form->Button1->Width(), scaled ? s(39) : 39);
    // The Qt widget's geometry must match the component's scaled Left, Top, Width and Height, not
    // the layout's numbers.
    QCOMPARE(form->Button1->Widget()->geometry(),
             QRect(form->Button1->Left(), form->Button1->Top(), form->Button1->Width(),
                   form->Button1->Height()));
    // Heights set by code are plain pixels.
    form->Show();
    // After Show, a Height set from code is taken as plain pixels, so 120 reads back as 120 even
    // on a scaled form.
    form->Height = 120;
    QCOMPARE(form->Height(), 120);
}

void FormsTest::boldFromTheFaceOrDrawn_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("faceHasBold");
    // faceHasBold says whether the face has its own bold style. The heights are negative, so they
    // are pixel sizes.
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << -11 << true;
    QTest::newRow("Arial Black") << "Arial Black" << -16 << true;
    QTest::newRow("Monotype Corsiva") << "Monotype Corsiva" << -19 << false;
}

// A face with a bold style draws bold exactly as the toolkit draws that style,
// once; a face without one draws its own glyphs a pixel wider, each advanced a
// pixel further, whichever of the face's files the toolkit happens to load.
void FormsTest::boldFromTheFaceOrDrawn() {
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(bool, faceHasBold);
    const QString caption = QStringLiteral("Лунограй 2007");
    std::unique_ptr<TTestForm> form(makeForm(QStringLiteral(R"(object Form9: TTestForm
  ClientWidth = 300
  ClientHeight = 40
  Color = clSilver
  object Label1: TLabel
    Left = 4
    Top = 4
    Caption = '%1'
    Font.Color = clBlack
    Font.Height = %2
    Font.Name = '%3'
    Font.Style = [fsBold]
    ParentFont = False
  end
end
)")
                                                 .arg(caption)
                                                 .arg(height)
                                                 .arg(face)));
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->Widget()));
    const QImage shot =
        form->Label1->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The text as the toolkit draws the face by itself, in the label's box.
    const auto drawn = [&](bool bold) {
        // The helper draws what the toolkit draws for the face by itself. It uses the same size as
        // the grab, a silver 0xC0C0C0 background matching clSilver, a black pen and a top-left
        // single line. It returns that image and the caption's advance.
        QFont font(SubstituteFace(face));
        font.setPixelSize(-height);
        font.setBold(bold);
        QImage image(shot.size(), QImage::Format_RGB32);
        image.fill(QColor(0xC0, 0xC0, 0xC0));
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
        return std::pair{image, QFontMetrics(font).horizontalAdvance(caption)};
    };
    // Ink counts dark pixels, those with gray below 128, as a measure of how heavy the text is.
    const auto ink = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    if (faceHasBold) {
        const auto [bold, width] = drawn(true);
        // With a bold style the label's width is the toolkit's advance, and the grab must equal
        // the toolkit's bold drawing pixel for pixel, so the bold is not applied twice.
        QCOMPARE(form->Label1->Width(), width);
        QCOMPARE(shot, bold);
    } else {
        const auto [regular, width] = drawn(false);
        // Without a bold style, each character adds one pixel, so the 13 UTF-16 units of this
        // caption add 13 pixels. The grab must then hold more than 1.25 times the regular
        // drawing's ink, since ink*4 > regular*5.
        QCOMPARE(form->Label1->Width(), width + int(caption.size()));
        QVERIFY2(ink(shot) * 4 > ink(regular) * 5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(ink(shot)).arg(ink(regular))));
    }
}

// An edit in view shows its editing widget, with its text, once the window
// is painted; one out of view makes it when it comes into view, or when it
// takes the focus, and keeps its text meanwhile.
void FormsTest::editMakesItsEditingWidgetInViewOrWhenUsed() {
    std::unique_ptr<TEditForm> form(new TEditForm(Application));
    // The layout text is read directly here, so the edits exist before Show.
    form->ReadLayoutText("edit.layout", QString::fromUtf8(editLayout));
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->Widget()));
    // The editing widget is made during painting, so the QTRY macros wait for it rather than
    // checking once.
    QTRY_VERIFY(form->Edit1->MadeLineEdit());
    QCOMPARE(form->Edit1->MadeLineEdit()->text(), QString("у вікні"));
    QTRY_VERIFY(form->Edit1->MadeLineEdit()->isVisible());
    // The made line edit fills the whole edit widget.
    QCOMPARE(form->Edit1->MadeLineEdit()->geometry(), form->Edit1->Widget()->rect());
    // After a further 50 ms of painting, the edits below the client area must still have no
    // editing widget, while their Text is read without one.
    QTest::qWait(50);
    QVERIFY(!form->Edit2->MadeLineEdit());
    QVERIFY(!form->Edit3->MadeLineEdit());
    QCOMPARE(form->Edit2->Text(), QString("нижче"));
    // Into view: made as it is painted.
    form->Height = 150;
    QTRY_VERIFY(form->Edit2->MadeLineEdit());
    QCOMPARE(form->Edit2->MadeLineEdit()->text(), QString("нижче"));
    QVERIFY(!form->Edit3->MadeLineEdit());
    // Focused while out of view: made, and the editing widget has the focus.
    form->Widget()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->Widget()));
    form->Edit3->Widget()->setFocus();
    // Setting the focus makes Edit3's editing widget at once, hence a plain QVERIFY. The focus
    // then passes to that line edit, which QTRY_COMPARE waits for.
    QVERIFY(form->Edit3->MadeLineEdit());
    QTRY_COMPARE(QApplication::focusWidget(), form->Edit3->MadeLineEdit());
    QCOMPARE(form->Edit3->MadeLineEdit()->text(), QString("ще нижче"));
}

int main(int argc, char** argv) {
    // This branch serves only startupFailureExitsWithOne. It returns whatever TApplication::Main
    // returns, and the test expects 1.
    if (argc > 1 && QByteArray(argv[1]) == "--startup-failure") {
        return TApplication::Main([] {
            Application->Title = "Start";
            // Report the box the program shows, then let it be closed.
            static SeenBox seen;
            CloseNextMessageBox(seen, [] {
                std::printf("%s|%s", qPrintable(seen.caption), qPrintable(seen.text));
                std::fflush(stdout);
            });
            auto* form = new TTestForm(Application);
            // The layout makes a TAnimate active on a file that does not exist. The test expects
            // the resulting error to be EInvalidOperation.
            form->ReadLayoutText("broken.layout", "object F: TTestForm\n"
                                                  "  object A: TAnimate\n"
                                                  "    FileName = '/nonexistent/clip.avi'\n"
                                                  "    Active = True\n"
                                                  "  end\n"
                                                  "end\n");
            Application->Run();
        });
    }
    // The Cyrillic title becomes the caption of every error box in these tests;
    // errorBoxHoldsItsCaption relies on its length.
    TApplication app;
    app.Title = "Лунограй 2007";
    FormsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forms.moc"
