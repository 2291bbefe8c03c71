// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/TForm.h"

#include "forms/core/AccessibleNotify.h"
#include "forms/core/Exceptions.h"
#include "forms/core/LayoutReader.h"
#include "forms/core/TApplication.h"
#include "forms/desktop/FileDrop.h"
#include "forms/desktop/TaskbarWindow.h"
#include "forms/desktop/WindowFrame.h"
#include "forms/desktop/X11Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
// The nearest place to a window's own at which it lies wholly inside an area;
// where it is the larger, its top or left edge lies on the area's.
QPoint insideOf(const QRect& area, const QRect& outer) {
    QPoint at = outer.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height())));
    return at;
}

// A window shown again on another monitor than the active window's moves onto
// that monitor at the same offset from its top-left corner, then back left and
// up as far as needed to lie wholly on it. On the same monitor it stays put.
QPoint onMonitor(const QRect& frame, const QScreen* target) {
    const QScreen* current = ScreenOf(frame);
    if (!target || current == target) return frame.topLeft();
    const QRect s = target->geometry();
    const QPoint origin = current ? current->geometry().topLeft()
                                  : QGuiApplication::primaryScreen()->geometry().topLeft();
    return insideOf(s, QRect(s.topLeft() + (frame.topLeft() - origin), frame.size()));
}
} // namespace

// The top-level window of a form: routes the window system's close request,
// right clicks and activation back to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {
        setAutoFillBackground(true);
        setMouseTracking(true); // the hint display follows the pointer over the background
    }

    // Centres the window on a monitor, by its frame.
    void centreOn(const QRect& monitor) {
        PlaceByFrame(this, [this, monitor](const QMargins& frame) {
            moveTo(CentredIn(monitor, size().grownBy(frame)));
        });
    }
    // Moves the window just enough to lie wholly inside the work area of its
    // monitor, by its frame.
    void keepInside() {
        PlaceByFrame(this, [this](const QMargins& frame) { moveInside(frame); });
    }
    QSize outerSize() { return size().grownBy(FrameMargins(this)); }
    void moveTo(QPoint at) {
        form_->SetBounds(at.x(), at.y(), form_->GetWidth(), form_->TControl::GetHeight());
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QWidget::paintEvent(e);
        if (Application) Application->formPainted();
    }
    void showEvent(QShowEvent* e) override {
        // The toolkit fills an empty title with the program's name.
        if (windowTitle().isEmpty()) X11Window::ClearTitle(windowHandle());
        const auto flags = windowFlags();
        if (form_->BorderStyle() != TFormBorderStyle::bsNone)
            X11Window::AskForFrame(windowHandle(), form_->resizable(),
                                   flags.testFlag(Qt::WindowMinimizeButtonHint),
                                   flags.testFlag(Qt::WindowMaximizeButtonHint));
        QWidget::showEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The main form ends the program; both windows are hidden together at
        // shutdown, so it stays on screen until then.
        e->ignore();
        form_->Close();
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        const TControl* target = TControl::FromWidget(childAt(e->pos()));
        PopupMenuInterface* menu = nullptr;
        for (; target && !menu; target = target->Parent())
            menu = target->PopupMenu();
        if (!menu) menu = form_->PopupMenu();
        if (!menu) return;
        const QPoint at =
            e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(QPoint(0, 0));
        menu->Popup(at);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && isHidden()) {
            // A late activation request reached a window already hidden: the
            // main form takes the activation, as when the window closed.
            TForm* main = Application ? Application->MainForm() : nullptr;
            if (main && main != form_ && main->Widget()->isVisible())
                main->Widget()->activateWindow();
        }
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && !focusWidget())
            focusFirst(); // activation gives the focus to the first control that takes it
        QWidget::changeEvent(e);
    }

public:
    // Gives the focus to the first control in focus order that takes it.
    void focusFirst() {
        for (TControl* c : form_->FocusOrder()) {
            QWidget* w = c->Widget();
            if (w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
    }

private:
    void moveInside(const QMargins& frame) {
        const QRect outer(pos(), size().grownBy(frame));
        const QScreen* screen = ScreenOf(outer);
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QPoint at = insideOf(screen->availableGeometry(), outer);
        if (at != outer.topLeft()) moveTo(at);
    }

    TForm* form_;
};

TForm::TForm(TComponent* AOwner) : TControl(AOwner, new FormWindow(this), true) {
    window_ = static_cast<FormWindow*>(Widget());
    TControl::SetVisible(false); // a form is shown when asked, never by its creation
    SetColor(clBtnFace);
}

TForm::~TForm() = default;

void TForm::ReadLayout() {
    QFile file(LayoutResource());
    if (!file.open(QIODevice::ReadOnly))
        throw ELayoutError(QStringLiteral("%1: cannot read the layout").arg(LayoutResource()));
    ReadLayoutText(LayoutResource(), QString::fromUtf8(file.readAll()));
}

void TForm::ReadLayoutText(const QString& fileName, const QString& text) {
    LayoutReader(fileName, text).ReadInto(*this, members_, handlers_);
}

QString TForm::GetCaption() const {
    return window_->windowTitle();
}

void TForm::SetCaption(const QString& c) {
    window_->setWindowTitle(c);
    if (c.isEmpty()) X11Window::ClearTitle(window_->windowHandle());
    NotifyAccessible(window_, QAccessible::NameChanged); // the toolkit tells no title
}

bool TForm::resizable() const {
    return borderStyle_ == TFormBorderStyle::bsSizeable ||
           borderStyle_ == TFormBorderStyle::bsSizeToolWin;
}

int TForm::frameHeight() const {
    return window_->frameGeometry().height() - window_->geometry().height();
}

int TForm::GetHeight() const {
    return clientHeight_ + frameHeight();
}

void TForm::SetHeight(const int& h) {
    SetClientHeight(clientHeightWithin(h));
}

// The window manager's frame, measured: some count a shadow in it (weston's,
// drawn alike on every side), which would leave the client area below the
// layout's own height. Such a frame is not all title bar and border: the part
// of it that lies on every side alike is taken for shadow, and the client
// area never shrinks below what the layout stores.
int TForm::clientHeightWithin(int outerHeight) const {
    const int client = outerHeight - frameHeight();
    if (client >= storedClientHeight_) return client;
    const QRect f = window_->frameGeometry(), g = window_->geometry();
    const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                         f.bottom() - g.bottom());
    const int shadow =
        std::max(0, std::min({frame.left(), frame.top(), frame.right(), frame.bottom()}));
    const int titleAndBorders = frame.top() + frame.bottom() - 2 * shadow;
    return std::max(outerHeight - titleAndBorders, storedClientHeight_);
}

void TForm::SetClientWidth(const int& w) {
    clientWidth_ = w;
    applyClientSize();
}

void TForm::SetClientHeight(const int& h) {
    clientHeight_ = std::max(0, h);
    applyClientSize();
}

void TForm::applyClientSize() {
    if (resizable()) {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->resize(clientWidth_, clientHeight_);
    } else {
        window_->setFixedSize(clientWidth_, clientHeight_); // fixed frame: not resizable
    }
}

void TForm::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    window_->move(left, top); // a window's place is that of its outer frame
}

void TForm::applyFrame() {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderStyle_ == TFormBorderStyle::bsToolWindow ||
        borderStyle_ == TFormBorderStyle::bsSizeToolWin)
        flags = (flags & ~Qt::Window) | Qt::Tool;
    else if (borderStyle_ == TFormBorderStyle::bsDialog)
        flags = (flags & ~Qt::Window) | Qt::Dialog;
    const bool dialogLike = borderStyle_ == TFormBorderStyle::bsDialog ||
                            borderStyle_ == TFormBorderStyle::bsToolWindow ||
                            borderStyle_ == TFormBorderStyle::bsSizeToolWin;
    if (borderIcons_.contains(QLatin1String("biSystemMenu"))) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (!dialogLike && borderIcons_.contains(QLatin1String("biMinimize")))
            flags |= Qt::WindowMinimizeButtonHint;
        if (!dialogLike && borderIcons_.contains(QLatin1String("biMaximize")))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    window_->setWindowFlags(flags);
    applyClientSize();
}

bool TForm::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Caption")) {
        SetCaption(value.Str());
    } else if (name == QLatin1String("ClientWidth")) {
        clientWidth_ = value.Int();
    } else if (name == QLatin1String("ClientHeight")) {
        clientHeight_ = value.Int();
    } else if (name == QLatin1String("BorderStyle")) {
        static const QStringList names{"bsNone",   "bsSingle",     "bsSizeable",
                                       "bsDialog", "bsToolWindow", "bsSizeToolWin"};
        const auto i = names.indexOf(value.Ident());
        if (i < 0) throw ELayoutValueError{QStringLiteral("unknown border style")};
        borderStyle_ = static_cast<TFormBorderStyle>(i);
    } else if (name == QLatin1String("BorderIcons")) {
        borderIcons_ = value.SetItems();
    } else if (name == QLatin1String("Position")) {
        static const QStringList names{"poDesigned", "poDefault", "poScreenCenter",
                                       "poMainFormCenter"};
        const auto i = names.indexOf(value.Ident());
        if (i < 0) throw ELayoutValueError{QStringLiteral("unknown position")};
        position_ = static_cast<TPosition>(i);
    } else if (name == QLatin1String("PixelsPerInch")) {
        pixelsPerInch_ = value.Int();
    } else if (name == QLatin1String("TextHeight")) {
        textHeight_ = value.Int();
    } else if (name == QLatin1String("Scaled")) {
        scaled_ = value.Bool();
    } else if (name == QLatin1String("ObjectMenuItem")) {
        objectMenuItemName_ = value.Ident();
    } else if (name == QLatin1String("OldCreateOrder") || name == QLatin1String("AutoScroll")) {
        value.Bool(); // no effect here: a fixed frame never scrolls
    } else {
        return TControl::SetProperty(name, value);
    }
    return true;
}

bool TForm::InsertChild(TComponent* child) {
    return dynamic_cast<TControl*>(child) ? TControl::InsertChild(child) : true;
}

namespace {
// Depth first, each container's children by their stored TabOrder.
void collectTabOrder(const TControl& container, std::vector<TControl*>& out) {
    std::vector<TControl*> children;
    for (TControl* c : container.Controls())
        if (c->TabOrder() >= 0) children.push_back(c);
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* c : children) {
        if (c->Widget()->focusPolicy() != Qt::NoFocus) out.push_back(c);
        collectTabOrder(*c, out);
    }
}
} // namespace

// The form's own menu and its object-verbs item are among its components.
void TForm::resolveMenus() {
    try {
        TControl::Loaded();
        if (objectMenuItemName_.isEmpty()) return;
        objectMenuItem_ = dynamic_cast<MenuItemInterface*>(FindComponent(objectMenuItemName_));
        if (!objectMenuItem_)
            throw ELayoutValueError{
                QStringLiteral("no menu item named '%1'").arg(objectMenuItemName_)};
        objectMenuItem_->SetEnabled(false);
    } catch (const ELayoutValueError& e) {
        throw ELayoutError(QStringLiteral("%1: %2: %3")
                               .arg(QFileInfo(LayoutResource()).fileName(), Name, e.reason));
    }
}

void TForm::Loaded() {
    resolveMenus();
    // Windowed controls lie above graphic ones, each group in creation order.
    for (TControl* c : Controls())
        if (c->Windowed()) c->Widget()->raise();
    tabList_.clear();
    collectTabOrder(*this, tabList_);
    for (size_t i = 1; i < tabList_.size(); ++i)
        QWidget::setTabOrder(tabList_[i - 1]->Widget(), tabList_[i]->Widget());

    // The layout was made for pixelsPerInch_ with the font's "0" textHeight_ high;
    // on another screen or font the font follows the resolution first, then the
    // whole layout follows the measured text height.
    if (scaled_) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : pixelsPerInch_;
        if (dpi != pixelsPerInch_) Font->Data.Scale(dpi, pixelsPerInch_);
        // The text height of "0": ascent plus descent of the window font.
        const int measured = QFontMetrics(Font->Data.ToQFont()).height();
        if (measured != textHeight_) ScaleBy(measured, textHeight_);
    }
    storedClientHeight_ = clientHeight_;
    applyFrame();
    SetBounds(GetLeft(), GetTop(), GetWidth(), TControl::GetHeight());
    Changed();
    for (TComponent* c : Components())
        if (auto* control = dynamic_cast<TControl*>(c)) control->LayoutDone();
    FollowScreenReader();
}

namespace {
// The controls that take the focus while a screen reader runs, besides the
// tab order, each told whether one runs; depth first.
void followScreenReader(const TControl& container, bool runs, std::vector<TControl*>& joined) {
    for (TControl* c : container.Controls()) {
        if (c->FocusForScreenReader(runs)) joined.push_back(c);
        followScreenReader(*c, runs, joined);
    }
}
} // namespace

void TForm::FollowScreenReader() {
    const bool runs = Application && Application->ScreenReaderRuns();
    std::vector<TControl*> joined;
    followScreenReader(*this, runs, joined);
    const auto above = [this](const TControl* a, const TControl* b) {
        const QPoint pa = a->Widget()->mapTo(window_, QPoint(0, 0));
        const QPoint pb = b->Widget()->mapTo(window_, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    };
    std::stable_sort(joined.begin(), joined.end(), above);
    focusOrder_ = tabList_;
    // Each joins the window's focus chain after the last stop before it; the
    // toolkit skips those hidden, so each pair of buttons in one place is
    // reached by the one in view.
    QWidget* last = nullptr;
    for (TControl* c : tabList_)
        if (c->Widget()->focusPolicy() != Qt::NoFocus) last = c->Widget();
    for (TControl* c : joined) {
        if (last) QWidget::setTabOrder(last, c->Widget());
        last = c->Widget();
        focusOrder_.push_back(c);
    }
    // A control that took the focus only for the screen reader hands it on.
    const QWidget* focused = window_->focusWidget();
    if (focused && focused->focusPolicy() == Qt::NoFocus) window_->focusFirst();
}

void TForm::ScaleBy(int num, int den) {
    for (TControl* c : Controls())
        c->ScaleBy(num, den);
    clientWidth_ = static_cast<int>(std::lround(double(clientWidth_) * num / den));
    clientHeight_ = static_cast<int>(std::lround(double(clientHeight_) * num / den));
}

void TForm::placeAtFirstShow() {
    if (placed_) return;
    placed_ = true;
    if (position_ == TPosition::poScreenCenter)
        window_->centreOn(ActiveScreen()->geometry());
    else
        window_->keepInside(); // the stored place, moved only as far as needed
}

void TForm::SetVisible(const bool& v) {
    if (v && !window_->isVisible()) {
        if (placed_) {
            const QRect frame(window_->pos(), window_->outerSize());
            const QPoint at = onMonitor(frame, ActiveScreen());
            if (at != frame.topLeft()) window_->moveTo(at);
        }
        placeAtFirstShow();
    }
    TControl::SetVisible(v);
    window_->setVisible(v);
}

bool TForm::SetEvent(const QString& name, TNotifyEvent handler) {
    if (name != QLatin1String("OnDropFiles")) return TControl::SetEvent(name, std::move(handler));
    if (!OnDropFiles)
        new FileDrop(window_, [this](const QStringList& files) {
            DroppedFiles = files;
            Application->CallHandler(OnDropFiles, this);
        });
    OnDropFiles = std::move(handler);
    return true;
}

void TForm::Show() {
    // No form is ever out of reach: a minimised program or form comes back.
    if (TaskbarWindow* taskbar = TaskbarWindow::Instance()) taskbar->RestoreProgram();
    SetVisible(true);
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
}

void TForm::Close() {
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (main == this) return Application->Terminate();
    // Any other form only hides; when it was the active window, the main form
    // takes over.
    const bool wasActive = window_->isActiveWindow();
    Hide();
    if (wasActive && main && main->Widget()->isVisible()) main->Widget()->activateWindow();
}
