// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/TApplication.h"

#include "forms/core/HintDisplay.h"
#include "forms/core/RoomsAbove.h"
#include "forms/desktop/CaptionRoom.h"
#include "forms/desktop/DisplaySystem.h"
#include "forms/desktop/SessionBus.h"
#include "forms/desktop/TaskbarWindow.h"
#include "media/Mci.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <tuple>
#include <unistd.h>
#include <utility>

TApplication* Application = nullptr;

namespace {
// The toolkit gets no arguments from the command line; only the window
// system the program chose for itself.
int qtArgc = 1;
char qtArg0[] = "lunohrai";
char qtPlatformOption[] = "-platform";
char* qtArgv[] = {qtArg0, nullptr, nullptr, nullptr};

int toolkitArguments() {
    if (const char* platform = DisplaySystem::ChosenPlatform()) {
        qtArgv[1] = qtPlatformOption;
        qtArgv[2] = const_cast<char*>(platform);
        qtArgc = 3;
    }
    return qtArgc;
}

// Last line of defence: an error that escapes an event delivery outside
// CallHandler is shown as well, and the loop goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication() : QApplication((toolkitArguments(), qtArgc), qtArgv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const Exception& e) {
            if (Application) Application->ShowException(e.Message());
        } catch (const std::exception& e) {
            if (Application) Application->ShowException(QString::fromUtf8(e.what()));
        }
        return false;
    }
};

// When the toolkit cannot start (without a display, say) it ends the process
// with an abort and advice to reinstall. While it starts, its messages are
// held back: on a fatal one the program says in one line what is wrong and
// exits with code 1; otherwise they go out as usual.
QtMessageHandler toolkitHandler = nullptr;
QList<std::tuple<QtMsgType, QByteArray, QString>> heldMessages;

// The window system's own word that it could not reach the display comes
// before the fatal message; anything else is reported as the toolkit said it.
bool displayUnreachable() {
    for (const auto& [type, category, text] : std::as_const(heldMessages))
        if (category.startsWith("qt.qpa") && text.contains(QLatin1String("connect to display")))
            return true;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void holdStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    if (displayUnreachable()) {
        const QByteArray display = qgetenv("DISPLAY");
        std::fprintf(stderr, "lunohrai: cannot open display %s\n",
                     display.isEmpty() ? "(DISPLAY is not set)" : display.constData());
    } else {
        std::fprintf(stderr, "lunohrai: the toolkit cannot start: %s\n",
                     qPrintable(text.section(u'\n', 0, 0)));
    }
    std::_Exit(1);
}

std::unique_ptr<QApplication> startToolkit() {
    toolkitHandler = qInstallMessageHandler(holdStartMessages);
    auto app = std::make_unique<GuardedApplication>();
    qInstallMessageHandler(toolkitHandler);
    for (const auto& [type, category, text] : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (toolkitHandler) toolkitHandler(type, context, text);
    }
    return app;
}

int signalPipe[2] = {-1, -1};

bool signalPending() {
    pollfd pending{signalPipe[0], POLLIN, 0};
    return signalPipe[0] >= 0 && ::poll(&pending, 1, 0) > 0;
}

std::vector<QPointer<QObject>>& keyRoutes() {
    static std::vector<QPointer<QObject>> routes;
    return routes;
}

std::vector<std::function<void()>>& waitWork() {
    static std::vector<std::function<void()>> work;
    return work;
}

// Offers every event to the key routes, in the order they were added.
class KeyRelay : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        for (const QPointer<QObject>& route : keyRoutes())
            if (route && route->eventFilter(watched, event)) return true;
        return false;
    }
};

// The program icon on every window of the program. Decoding it (about 1.5 ms)
// waits for the first paint: the window manager and the panel take an icon
// given to a mapped window as well. An error box before that paint gets it
// at once.
void giveProgramIcon() {
    if (!QApplication::windowIcon().isNull()) return;
    // Read as the PNG it is: letting Qt sniff the format loads every image plugin.
    QImageReader icon(QStringLiteral(":/app/MAINICON.png"), "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
}

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

TApplication::TApplication() : TComponent(nullptr) {
    Application = this;
    // The toolkit's accessibility bridge looks for the session bus as soon as
    // a view exists; with none, it must not start one.
    KeepFromStartingSessionBus();
    qt_ = startToolkit();
    QApplication::setApplicationName(QStringLiteral("lunohrai"));
    // The desktop entry's name: the Wayland app id and the media's icon name.
    QGuiApplication::setDesktopFileName(QStringLiteral("lunohrai"));
    QApplication::setQuitOnLastWindowClosed(false); // the main form ends the program
    JoinRoomsAbove(*this);
    AfterFirstPaint(giveProgramIcon);
    // Keys reach the key routes (the forms' menus) before any control.
    // Filters installed later run earlier, so the hint display still sees
    // every key first.
    qt_->installEventFilter(new KeyRelay(qt_.get()));
    hints_ = std::make_unique<HintDisplay>(*this);
    taskbar_ = std::make_unique<TaskbarWindow>();
    DisplaySystem::TellMediaLayer(taskbar_.get());
    taskbar_->MainWindow = [this] { return MainForm() ? MainForm()->Widget() : nullptr; };
    taskbar_->CloseRequested = [this] {
        if (MainForm())
            MainForm()->Close();
        else
            Terminate();
    };
    watchSignals();
    // While a media request holds the loop, the animations go on, and an
    // ending signal ends the wait: the loop then takes the signal at once.
    mciSetWaitHook([] {
        if (signalPending()) return false;
        for (const auto& work : waitWork())
            work();
        return true;
    });
    // At the end of the desktop session the program agrees at once.
    QObject::connect(qt_.get(), &QGuiApplication::commitDataRequest, [](QSessionManager&) {});
}

void TApplication::AddKeyRoute(QObject* route) {
    std::erase_if(keyRoutes(), [](const QPointer<QObject>& gone) { return !gone; });
    keyRoutes().emplace_back(route);
}

void TApplication::AddWaitWork(std::function<void()> work) {
    waitWork().push_back(std::move(work));
}

void TApplication::AfterFirstPaint(std::function<void()> work) {
    if (painted_ && afterFirstPaint_.empty())
        work();
    else
        afterFirstPaint_.push_back(std::move(work));
}

void TApplication::formPainted() {
    if (painted_) return;
    painted_ = true;
    // Queued: the paint is flushed to the screen once every widget has painted.
    QTimer::singleShot(0, qt_.get(), [this] {
        // Work given while one runs goes on the end of the list and runs too.
        for (std::size_t i = 0; i < afterFirstPaint_.size(); ++i) {
            auto work = std::move(afterFirstPaint_[i]);
            work();
        }
        afterFirstPaint_.clear();
    });
}

TApplication::~TApplication() {
    Shutdown();
    // Whatever else the application owns goes while the toolkit still runs.
    while (!Components().empty())
        delete Components().back();
    hints_.reset();
    taskbar_.reset();
    qt_.reset();
    Application = nullptr;
}

void TApplication::watchSignals() {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qt_.get());
    QObject::connect(notifier, &QSocketNotifier::activated, [this] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        Terminate();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr); // a closing terminal or the end of the session
}

void TApplication::SetTitle(const QString& t) {
    title_ = t;
    taskbar_->setTitle(t);
}

void TApplication::SetScreenReaderRuns(bool runs) {
    if (runs == screenReaderRuns_) return;
    screenReaderRuns_ = runs;
    // Every form the application owns, also one made apart from CreateForm.
    for (TComponent* owned : Components())
        if (auto* form = dynamic_cast<TForm*>(owned)) form->FollowScreenReader();
}

void TApplication::addForm(TForm* form) {
    forms_.push_back(form);
    OwnByApplication(form->Widget());
}

void TApplication::Initialize() {
    showTaskbar();
}

// The taskbar window shows only on X11, the one window system where a window
// that takes up nothing on screen is listed (see OwnByApplication).
void TApplication::showTaskbar() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) taskbar_->setVisible(true);
}

void TApplication::Run() {
    // The taskbar window is mapped before the forms it owns, so that the
    // window manager and the panel know the owner when they meet its windows
    // (already done by Initialize, where the program body calls it).
    showTaskbar();
    if (TForm* main = MainForm()) main->Show();
    if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::Shutdown() {
    hints_->Cancel();
    for (TForm* f : forms_)
        f->Widget()->hide();
    taskbar_->setVisible(false);
    while (!forms_.empty()) {
        TForm* last = forms_.back();
        forms_.pop_back();
        delete last;
    }
}

void TApplication::CallHandler(const TNotifyEvent& handler, TObject* sender) {
    if (!handler) return;
    try {
        handler(sender);
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

QString TApplication::ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
    return message;
}

void TApplication::ShowException(const QString& message) {
    // A request cut short by a signal that ends the program fails; the user
    // asked for the end, not for a box.
    if (terminated_ || signalPending()) return;
    hints_->Cancel();
    giveProgramIcon();
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = active ? active->focusWidget() : nullptr;
    QMessageBox box(QMessageBox::Critical, title_, ErrorBoxText(message), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal); // no window of the program takes input
    FitCaption(box);
    OwnByApplication(&box);
    box.exec();
    if (active) {
        active->activateWindow();
        if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

QString TApplication::StartupErrorText(const char* className, const void* address,
                                       const QString& message) {
    Dl_info info{};
    QString module = QStringLiteral("lunohrai");
    quintptr offset = reinterpret_cast<quintptr>(address);
    if (address && dladdr(address, &info) && info.dli_fname) {
        module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
        offset -= reinterpret_cast<quintptr>(info.dli_fbase);
    }
    const QString at =
        QString::number(offset & 0xFFFFFFFFu, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    const QString text = QStringLiteral("Exception %1 in module %2 at %3.")
                             .arg(QLatin1String(className), module, at);
    QString detail = message;
    if (!detail.isEmpty() && !detail.endsWith(QLatin1Char('.'))) detail += QLatin1Char('.');
    return text + QLatin1Char('\n') + detail;
}

namespace {
void showStartupError(TApplication* app, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!app) return;
    app->Shutdown();
    giveProgramIcon();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), text,
                    QMessageBox::Ok);
    FitCaption(box);
    box.exec();
}
} // namespace

int TApplication::Main(const std::function<void()>& body) {
    std::unique_ptr<TApplication> app;
    try {
        app = std::make_unique<TApplication>();
        body();
    } catch (const Exception& e) {
        showStartupError(app.get(), StartupErrorText(e.ClassName(), e.Address(), e.Message()));
        return 1;
    } catch (const std::exception& e) {
        showStartupError(app.get(),
                         StartupErrorText("Exception", nullptr, QString::fromUtf8(e.what())));
        return 1;
    }
    return 0; // the destructor shuts down in order
}
