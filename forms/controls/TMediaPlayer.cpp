// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TMediaPlayer.h"

#include "forms/files/FileNameBytes.h"

#include "forms/core/AccessibleNotify.h"
#include "forms/core/TApplication.h"
#include "forms/graphics/Glyph.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {
// The pictures of the buttons that have one; the others show a blank face.
const char* const pictureNames[MPButtonCount] = {"play",  "pause", "stop",  nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr};

// The names are in enum order, so the index is the button value: "btStop" gives 2, which is
// btStop. An unknown name gives -1.
int buttonFromName(const QString& name) {
    static const QStringList names{"btPlay", "btPause", "btStop",   "btNext", "btPrev",
                                   "btStep", "btBack",  "btRecord", "btEject"};
    return static_cast<int>(names.indexOf(name));
}

// Each picture is loaded once per button and colour state and then served from the cache. For
// example, a greyed Pause loads ":/forms/mediaplayer/pause-grey.png". A button with no picture
// name gets a null image, which paint skips. A load that leaves the image null is tried again on
// the next call.
QImage picture(TMPBtnType b, bool coloured) {
    if (!pictureNames[b]) return {};
    static QImage cache[MPButtonCount][2];
    QImage& img = cache[b][coloured];
    if (img.isNull())
        img = LoadPicture(QStringLiteral(":/forms/mediaplayer/%1%2.png")
                              .arg(QLatin1String(pictureNames[b]),
                                   coloured ? QString() : QStringLiteral("-grey")));
    return img;
}
} // namespace

class MediaBarWidget : public QWidget {
public:
    explicit MediaBarWidget(TMediaPlayer* owner) : owner_(owner) {
        setFocusPolicy(Qt::StrongFocus);
    }
    int pressed = -1;    // index of the face the left button went down on
    bool inside = false; // the pointer is still over it

protected:
    // Neighbouring faces share a one-pixel column, and the loop finds the left face first, so a
    // point on a shared edge belongs to the left face.
    int faceAt(QPoint p) const {
        for (size_t i = 0; i < owner_->visible_.size(); ++i)
            if (owner_->FaceRect(int(i)).contains(p)) return int(i);
        return -1;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (size_t i = 0; i < owner_->visible_.size(); ++i) {
            const TMPBtnType b = owner_->visible_[i];
            const QRect r = owner_->FaceRect(int(i));
            QStyleOptionButton opt;
            opt.initFrom(this);
            opt.rect = r;
            // A face looks sunken only while the left button is held on it and the pointer is
            // still over it. Dragging off raises it again without cancelling the press.
            const bool down = pressed == int(i) && inside;
            // The widget-wide focus and hover states are cleared so that not every face draws
            // them. Only the focused face gets the rectangle drawn below.
            opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            opt.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
            const QImage img = picture(b, owner_->ButtonEnabled(b));
            if (!img.isNull()) {
                // The picture is centred on its face, and it moves one pixel right and down while
                // the face is sunken.
                const QPoint at = r.center() - QPoint(img.width() / 2, img.height() / 2) +
                                  (down ? QPoint(1, 1) : QPoint());
                p.drawImage(QRect(at, img.size()), img);
            }
            if (hasFocus() && owner_->focus_ == int(i)) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = r.adjusted(3, 3, -3, -3);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
            }
        }
    }
    // Only the left button starts a press, and other buttons are ignored so the event can go on to
    // the parent. A press on no face or on a greyed face does nothing.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return e->ignore();
        const int i = faceAt(e->position().toPoint());
        if (i < 0 || !owner_->ButtonEnabled(owner_->visible_[i])) return;
        pressed = i, inside = true;
        update();
    }
    // A double click counts as a fresh press, so two quick clicks run the action twice.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (pressed < 0) return;
        const bool now = faceAt(e->position().toPoint()) == pressed;
        if (now != inside) inside = now, update();
    }
    // The action runs only if the button is released over the face it went down on. The press
    // state is cleared and repainted before the action, so the face shows raised even when the
    // action raises.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || pressed < 0) return;
        const int i = pressed;
        const bool fire = faceAt(e->position().toPoint()) == i;
        pressed = -1, inside = false;
        update();
        if (fire) owner_->pressAsHandler(owner_->visible_[i], TMediaPlayer::Source::Mouse);
    }
    // Left and Right move the focus mark between shown faces and stop at either end. Arrow keys at
    // an end are swallowed rather than passed on. Space presses the focused face without checking
    // whether it is greyed.
    void keyPressEvent(QKeyEvent* e) override {
        const int last = int(owner_->visible_.size()) - 1;
        if (e->key() == Qt::Key_Left && owner_->focus_ > 0)
            --owner_->focus_, markMoved();
        else if (e->key() == Qt::Key_Right && owner_->focus_ < last)
            ++owner_->focus_, markMoved();
        else if (e->key() == Qt::Key_Space && last >= 0)
            owner_->pressAsHandler(owner_->visible_[owner_->focus_],
                                   TMediaPlayer::Source::Keyboard);
        else if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)
            QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        update();
        // The toolkit tells of the bar's own focus once this returns; the
        // focused button's follows it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The focus may be gone again by the time the queued call runs, so it is checked
                // before the notice goes out.
                if (hasFocus()) owner_->notifyButton(owner_->FocusedButton(), QAccessible::Focus);
            },
            Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent* e) override { update(), QWidget::focusOutEvent(e); }

private:
    void markMoved() {
        update();
        owner_->notifyButton(owner_->FocusedButton(), QAccessible::Focus);
    }

    TMediaPlayer* owner_;
};

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TControl(AOwner, new MediaBarWidget(this), true) {
    bar_ = static_cast<MediaBarWidget*>(Widget());
}

void TMediaPlayer::FilesChosen(const QStringList&) {
    mciPrepareHost();
}

TMediaPlayer::~TMediaPlayer() {
    // Playback ends with the bar; nothing can be reported any more.
    if (deviceOpen_) mciSendCommandA(deviceId_, MCI_CLOSE, MCI_WAIT);
}

// Face i starts at i*(FaceWidth-1). Face 2, for example, spans x 56 to 84, so its left column is
// face 1's right column. Every face is as tall as the bar.
QRect TMediaPlayer::FaceRect(int index) const {
    return QRect(index * (FaceWidth - 1), 0, FaceWidth, GetHeight());
}

// With AutoEnable off every button counts as usable, even with no device open. With it on, a
// device must be open and the button's automatic state must be set.
bool TMediaPlayer::ButtonEnabled(TMPBtnType b) const {
    if (!autoEnable_) return true;
    return deviceOpen_ && autoEnabled_[b];
}

// --- requests ------------------------------------------------------------

template <class Parms>
MCIERROR TMediaPlayer::send(MciCommand command, MciFlags flags, Parms& parms) {
    // Every request names this object as its callback target, so requests sent with MCI_NOTIFY
    // come back through MciNotify. Each outcome overwrites error_.
    parms.callback = this;
    return error_ = mciSendCommandA(deviceId_, command, flags, parms);
}

MCIERROR TMediaPlayer::send(MciCommand command, MciFlags flags) {
    MciGenericParms parms;
    return send(command, flags, parms);
}

// The result is returned even when the request fails. Callers learn of the failure only through
// *error or Error().
std::uint32_t TMediaPlayer::status(MciStatusItem item, MCIERROR* error) {
    MciStatusParms parms;
    parms.item = item;
    const MCIERROR result = send(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, parms);
    if (error) *error = result;
    return parms.result;
}

// A capability counts only when the request succeeds and the device reports a non-zero answer.
bool TMediaPlayer::capability(MciCapability item) {
    MciGetDevCapsParms parms;
    parms.item = item;
    return send(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, parms) == MCIERR_NONE &&
           parms.result != 0;
}

// This bypasses send(), so error_ is left alone and it can be const; the public Mode, Position and
// Length rely on that.
std::optional<std::uint32_t> TMediaPlayer::query(MciStatusItem item) const {
    if (!deviceOpen_) return std::nullopt;
    MciStatusParms parms;
    parms.item = item;
    if (mciSendCommandA(deviceId_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, parms) != MCIERR_NONE)
        return std::nullopt;
    return parms.result;
}

TMPModes TMediaPlayer::Mode() const {
    // No device or a failed query gives 0, which falls to the default. Modes other than play,
    // pause and stop also read as mpNotReady.
    switch (query(MCI_STATUS_MODE).value_or(0)) {
    case MCI_MODE_PLAY:
        return mpPlaying;
    case MCI_MODE_PAUSE:
        return mpPaused;
    case MCI_MODE_STOP:
        return mpStopped;
    default:
        return mpNotReady;
    }
}

std::uint32_t TMediaPlayer::Position() const {
    return query(MCI_STATUS_POSITION).value_or(0);
}

std::uint32_t TMediaPlayer::Length() const {
    return query(MCI_STATUS_LENGTH).value_or(0);
}

void TMediaPlayer::WatchState(QObject* context, std::function<void()> watcher) {
    // Watchers whose context has been destroyed are pruned only here, when a new one is added. The
    // same context may register several watchers.
    std::erase_if(stateWatchers_, [](const auto& w) { return !w.first; });
    stateWatchers_.emplace_back(context, std::move(watcher));
}

void TMediaPlayer::stateChanged() const {
    // A copy: a watcher may add another, or end one.
    const auto watchers = stateWatchers_;
    for (const auto& [context, watcher] : watchers)
        if (context) watcher();
}

void TMediaPlayer::requireDevice() const {
    if (!deviceOpen_) throw EMCIDeviceError(QStringLiteral("No MCI device open"));
}

// This always throws. When the layer has no text for the code, a generic message is used.
void TMediaPlayer::raiseError() const {
    char text[4096];
    if (!mciGetErrorStringA(error_, text, sizeof text))
        throw EMCIDeviceError(QStringLiteral("Unknown error code"));
    throw EMCIDeviceError(QString::fromUtf8(text));
}

// Any open device is closed first; if that close fails, the device stays marked open and the new
// open replaces its id. On a failed open every button greys and raiseError throws, so the steps
// after it run only on success.
void TMediaPlayer::Open() {
    Close();
    MciOpenParms parms;
    parms.elementName = EncodeFileName(fileName_).toStdString();
    MciFlags flags = MCI_OPEN_ELEMENT | MCI_WAIT;
    if (shareable_) flags |= MCI_OPEN_SHAREABLE;
    // Reset so that the open request goes out with id 0 rather than the previous device's id.
    deviceId_ = 0;
    if (send(MCI_OPEN, flags, parms) != MCIERR_NONE) {
        // Even a device whose close failed is let go: the bar holds none now.
        deviceOpen_ = false;
        greyAll();
        raiseError();
    }
    deviceOpen_ = true;
    deviceId_ = parms.deviceId;
    // These queries come after deviceId_ is set, because send addresses the device by deviceId_.
    caps_.canPlay = capability(MCI_GETDEVCAPS_CAN_PLAY);
    caps_.canRecord = capability(MCI_GETDEVCAPS_CAN_RECORD);
    caps_.canEject = capability(MCI_GETDEVCAPS_CAN_EJECT);
    caps_.hasVideo = capability(MCI_GETDEVCAPS_HAS_VIDEO);
    // Everything greys first, so buttons no capability covers, such as Pause and Stop, start
    // greyed before the rows below colour the rest.
    greyAll();
    setState(btPlay, caps_.canPlay);
    setState(btRecord, caps_.canRecord);
    setState(btEject, caps_.canEject);
    // Seeking to either end works on every device; stepping needs frames.
    setState(btNext, true);
    setState(btPrev, true);
    setState(btStep, caps_.hasVideo);
    setState(btBack, caps_.hasVideo);
    // A device that already plays when opened gets the Play row: Play greyed, Pause and Stop
    // usable.
    if (status(MCI_STATUS_MODE) == MCI_MODE_PLAY) applyPressRow(btPlay);
    stateChanged();
}

// A failed close keeps the device and the button states as they were; the failure is left in
// Error().
void TMediaPlayer::Close() {
    if (!deviceOpen_) return;
    if (send(MCI_CLOSE, MCI_WAIT) != MCIERR_NONE) return;
    deviceOpen_ = false;
    deviceId_ = 0;
    greyAll();
    stateChanged();
}

// With AutoRewind, a device sitting at its end is first sent back to the start. For example,
// position 5000 with length 5000 seeks to 0, then plays. An error reading either value skips the
// rewind.
void TMediaPlayer::Play() {
    requireDevice();
    if (autoRewind_) {
        MCIERROR positionError = MCIERR_NONE, lengthError = MCIERR_NONE;
        const std::uint32_t position = status(MCI_STATUS_POSITION, &positionError);
        const std::uint32_t length = status(MCI_STATUS_LENGTH, &lengthError);
        if (!positionError && !lengthError && position == length) {
            MciSeekParms seek;
            send(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, seek);
        }
    }
    // Its outcome stays in Error(): a device that cannot play fails silently.
    MciPlayParms play;
    // Without MCI_WAIT this returns at once, and the end of play arrives later through MciNotify.
    send(MCI_PLAY, MCI_NOTIFY, play);
}

void TMediaPlayer::Pause() {
    requireDevice();
    // Pause toggles. A playing device pauses and waits for it; a paused one resumes with a notice,
    // and Play is tried if the resume is refused. Any other mode does nothing.
    const std::uint32_t mode = status(MCI_STATUS_MODE);
    if (mode == MCI_MODE_PLAY) {
        send(MCI_PAUSE, MCI_WAIT);
    } else if (mode == MCI_MODE_PAUSE) {
        MciGenericParms resume;
        if (send(MCI_RESUME, MCI_NOTIFY, resume) != MCIERR_NONE) Play();
    }
}

void TMediaPlayer::Stop() {
    requireDevice();
    send(MCI_STOP, MCI_WAIT);
}

// --- automatic states ----------------------------------------------------

void TMediaPlayer::setState(TMPBtnType button, bool enabled) {
    // An unchanged state returns early, so the repaint, the accessibility notice and the watchers
    // fire only on a real change.
    if (autoEnabled_[button] == enabled) return;
    autoEnabled_[button] = enabled;
    bar_->update();
    notifyButton(button, QAccessible::StateChanged);
    stateChanged();
}

// The accessible part index is the button's place in visible_. A button that is not shown gets no
// notice.
void TMediaPlayer::notifyButton(TMPBtnType button, QAccessible::Event type) {
    const auto at = std::find(visible_.begin(), visible_.end(), button);
    if (at == visible_.end()) return;
    const int index = int(at - visible_.begin());
    if (type != QAccessible::StateChanged) return NotifyAccessiblePart(bar_, index, type);
    QAccessible::State changed;
    changed.disabled = true; // the only state a button's automatic state moves
    NotifyAccessiblePartState(bar_, index, changed);
}

void TMediaPlayer::greyAll() {
    for (int b = 0; b < MPButtonCount; ++b)
        setState(static_cast<TMPBtnType>(b), false);
}

void TMediaPlayer::applyStoppedRow() {
    setState(btPlay, caps_.canPlay);
    setState(btPause, false);
    setState(btStop, false);
}

// Play greys Play and frees Pause and Stop. Pause restores only Play, leaving Pause usable so a
// second press resumes. Stop gives the stopped row. Other buttons leave the states alone.
void TMediaPlayer::applyPressRow(TMPBtnType button) {
    switch (button) {
    case btPlay:
        setState(btPlay, false);
        setState(btPause, true);
        setState(btStop, true);
        break;
    case btPause:
        setState(btPlay, caps_.canPlay);
        break;
    case btStop:
        applyStoppedRow();
        break;
    default:
        break;
    }
}

// Each notice re-reads the mode instead of trusting the notice kind. If the status request itself
// fails, the device is closed.
void TMediaPlayer::MciNotify(MCIDEVICEID, MciNotifyKind) {
    if (!deviceOpen_) return;
    MCIERROR error = MCIERR_NONE;
    const std::uint32_t mode = status(MCI_STATUS_MODE, &error);
    if (error != MCIERR_NONE) {
        // The device failed (its media host died or hung): it is of no more
        // use, so it is let go and the bar greys.
        Close();
        return;
    }
    // Modes other than stopped leave the buttons as the last press set them.
    if (mode == MCI_MODE_STOP) applyStoppedRow();
    stateChanged();
}

// --- presses -------------------------------------------------------------

void TMediaPlayer::runAction(TMPBtnType button) {
    switch (button) {
    case btPlay:
        Play();
        break;
    case btPause:
        Pause();
        break;
    case btStop:
        Stop();
        break;
    default:
        // The other kinds have no action of their own here.
        requireDevice();
        break;
    }
}

// The guard's destructor runs stateChanged on every way out, including an exception from
// runAction.
void TMediaPlayer::press(TMPBtnType button, Source source) {
    struct Changed { // also when the action raises: the mode may have moved
        const TMediaPlayer& player;
        ~Changed() { player.stateChanged(); }
    } changed{*this};
    error_ = MCIERR_NONE;
    runAction(button); // an error it raises skips the states
    // A keyboard press always moves the states. A mouse press moves them only when the layer
    // reported no error and a device is still open, so Play on a device that refuses keeps Play
    // usable.
    if (source == Source::Keyboard || (error_ == MCIERR_NONE && deviceOpen_)) applyPressRow(button);
}

void TMediaPlayer::pressAsHandler(TMPBtnType button, Source source) {
    // The press runs as an event handler with this bar as the sender.
    Application->CallHandler([this, button, source](TObject*) { press(button, source); }, this);
}

// Unlike ClickButton, this calls press directly, so errors reach the caller rather than the error
// box.
void TMediaPlayer::Click(TMPBtnType button) {
    press(button, Source::Mouse);
}

bool TMediaPlayer::ButtonClickable(TMPBtnType b) const {
    const bool shown = std::find(visible_.begin(), visible_.end(), b) != visible_.end();
    return shown && ButtonEnabled(b) && GetVisible() && GetEnabled();
}

void TMediaPlayer::ClickButton(TMPBtnType button) {
    if (ButtonClickable(button)) pressAsHandler(button, Source::Mouse);
}

bool TMediaPlayer::SetProperty(const QString& name, const LayoutValue& value) {
    // The set is replaced whole. An unknown name throws, leaving only the names read before it.
    // Sorting puts the faces in enum order, Play, Pause, Stop and so on, whatever order the set
    // was written in.
    if (name == QLatin1String("VisibleButtons")) {
        visible_.clear();
        for (const QString& item : value.SetItems()) {
            const int b = buttonFromName(item);
            if (b < 0) throw ELayoutValueError{QStringLiteral("unknown button '%1'").arg(item)};
            visible_.push_back(static_cast<TMPBtnType>(b));
        }
        std::sort(visible_.begin(), visible_.end());
    } else if (name == QLatin1String("AutoEnable")) {
        // The faces' look depends on AutoEnable, so the bar repaints.
        autoEnable_ = value.Bool();
        bar_->update();
    } else if (name == QLatin1String("AutoRewind")) {
        autoRewind_ = value.Bool();
    } else if (name == QLatin1String("Shareable")) {
        shareable_ = value.Bool();
    } else if (name == QLatin1String("AutoOpen")) {
        // Opening at creation is not wanted by any window here; only "False" is taken.
        if (value.Bool())
            throw ELayoutValueError{QStringLiteral("AutoOpen = True is not supported")};
    } else if (name == QLatin1String("FileName")) {
        // The name is only stored here and takes effect at the next Open.
        fileName_ = value.Str();
    } else {
        return TControl::SetProperty(name, value);
    }
    return true;
}
