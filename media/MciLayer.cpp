// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MciLayer.h"

#include "media/DeviceTypes.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using hostproto::Failure;

namespace {

using namespace std::chrono_literals;

// The one layer; null before the first instance() call and again after shutdown().
MciLayer* running = nullptr;

// Maps a host's failure to a request error. NotMedia depends on whether the device type was
// claimed, by the file's name or by an explicit type: a claimed type means the file is damaged, an
// unclaimed one means no device handles it. BadRequest and any unlisted value fall through to
// NONAPPLICABLE_FUNCTION.
MCIERROR errorFor(Failure failure, bool extensionClaimed) {
    switch (failure) {
    case Failure::NotFound:
        return MCIERR_FILE_NOT_FOUND;
    case Failure::CannotRead:
        return MCIERR_FILE_READ;
    case Failure::NotMedia:
        return extensionClaimed ? MCIERR_INVALID_FILE : MCIERR_UNKNOWN_DEVICE_TYPE;
    case Failure::NoDecoder:
        return MCIERR_NO_DECODER;
    case Failure::NoSound:
        return MCIERR_NO_SOUND_OUTPUT;
    case Failure::OutOfRange:
        return MCIERR_OUTOFRANGE;
    case Failure::Playback:
    case Failure::Stalled:
        return MCIERR_PLAYBACK_FAILED;
    case Failure::BadRequest:
        break;
    }
    return MCIERR_NONAPPLICABLE_FUNCTION;
}

// What the file system says before any host is asked: the common failures
// answer at once, and a host never waits on something that is not a file.
MCIERROR checkFile(const std::string& path) {
    // c_str() would cut the path at an embedded NUL and test a different file, so such a path is
    // reported as not found.
    if (path.find('\0') != std::string::npos) return MCIERR_FILE_NOT_FOUND;
    struct stat info {};
    // EACCES, such as a directory on the way that cannot be searched, reads as a file that cannot
    // be read; every other stat failure reads as not found.
    if (stat(path.c_str(), &info) != 0)
        return errno == EACCES ? MCIERR_FILE_READ : MCIERR_FILE_NOT_FOUND;
    // Directories, pipes and device nodes are refused before readability is tested.
    if (!S_ISREG(info.st_mode)) return MCIERR_INVALID_FILE;
    if (access(path.c_str(), R_OK) != 0) return MCIERR_FILE_READ;
    // A readable but empty regular file cannot hold media.
    if (info.st_size == 0) return MCIERR_INVALID_FILE;
    return MCIERR_NONE;
}

// Relative paths are joined to the current directory now, so the path stored for a later reopen in
// wake() does not depend on where the program stands then. For example, "a.wav" with /tmp as the
// working directory becomes "/tmp/a.wav". If getcwd fails, the path is returned unchanged.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string absolute = std::string(cwd) + '/' + path;
    std::free(cwd);
    return absolute;
}

// Reads a positive number from a reply field. A missing index, an unparsable value, zero or a
// negative value all give 0, and values above UINT32_MAX are clamped. For example, "-5" gives 0
// and "5000000000" gives 4294967295.
std::uint32_t number(const std::vector<std::string>& values, std::size_t i) {
    if (i >= values.size()) return 0;
    const auto value = hostproto::parseNumber(values[i]);
    return value && *value > 0
               ? static_cast<std::uint32_t>(std::min<std::int64_t>(*value, UINT32_MAX))
               : 0;
}

} // namespace

// --- lifetime ----------------------------------------------------------------

MciNotifyTarget::~MciNotifyTarget() {
    // existing() does not create a layer, so destroying a target after shutdown() or before any
    // request does nothing.
    if (MciLayer* layer = MciLayer::existing()) layer->forgetTarget(this);
}

// Queued notices for the target are dropped, and so is any pending play notice that names it.
// Those pending notices are reset without being posted, so no notice is ever delivered to the
// departing target.
void MciLayer::forgetTarget(const MciNotifyTarget* target) {
    notices_.forget(target);
    for (auto& [id, device] : devices_)
        if (device.pending && device.pending->target == target) device.pending.reset();
}

// Creates the layer on the first call, on the calling thread, which becomes the only thread that
// serves requests. The Qt post routine deletes the layer when the application object goes away; it
// is registered only if such an object exists at that moment.
MciLayer& MciLayer::instance() {
    if (!running) {
        running = new MciLayer;
        // Hosts end with the program: with the application object when there
        // is one, else at exit; the hosts also die with the process itself.
        if (QCoreApplication::instance()) qAddPostRoutine(&MciLayer::shutdown);
        // The static guard registers the exit handler only once per process, even when the layer
        // is shut down and created again. The handler ends hosts only; it does not delete the
        // layer.
        static const bool atExit = (std::atexit([] { HostProcess::endAll(); }), true);
        (void)atExit;
    }
    return *running;
}

MciLayer* MciLayer::existing() {
    return running;
}

// Clearing the pointer before deleting makes existing() return null during teardown, and a second
// call deletes nothing.
void MciLayer::shutdown() {
    delete std::exchange(running, nullptr);
}

// Binding the timer's handler to context_ ties the connection to the layer's own lifetime.
MciLayer::MciLayer() : thread_(QThread::currentThread()) {
    watchdog_.setInterval(500ms);
    QObject::connect(&watchdog_, &QTimer::timeout, &context_, [this] { watch(); });
}

// The timer is stopped first so that watch() cannot run on half-destroyed devices. Devices are
// cleared next, which ends their watchers and hosts, then the spare, and endAll catches any host
// still left.
MciLayer::~MciLayer() {
    watchdog_.stop();
    devices_.clear();
    spare_.reset();
    HostProcess::endAll();
}

bool MciLayer::onOwnThread() const {
    return QThread::currentThread() == thread_;
}

namespace {
// The watcher whose signal is being delivered: it must outlive its delivery.
QSocketNotifier* watcherInSignal = nullptr;
} // namespace

// Disabling the notifier stops further activations. A watcher whose own activated signal is being
// handled, for example when onReadable() reaches dropHost(), is not destroyed while it emits; its
// deletion is deferred to the event loop instead.
void MciLayer::WatcherDeleter::operator()(QSocketNotifier* watcher) const {
    watcher->setEnabled(false);
    if (watcher == watcherInSignal)
        watcher->deleteLater();
    else
        delete watcher;
}

// Returns 0 both for an unknown id and for a device that is resting or has failed.
pid_t MciLayer::hostOf(MCIDEVICEID id) const {
    const auto it = devices_.find(id);
    return it != devices_.end() && it->second.host ? it->second.host->pid() : 0;
}

// The pointer into the map stays valid until that device is erased, because inserting other ids
// does not move existing map nodes.
MciLayer::Device* MciLayer::find(MCIDEVICEID id) {
    const auto it = devices_.find(id);
    return it == devices_.end() ? nullptr : &it->second;
}

// --- hosts ---------------------------------------------------------------------

// Every host serves one file only: a host reused after a file could still be
// tearing down that file's pipeline when the next open arrives, and an open
// that meets such a host may stall. The spare is a host that never had a file.
std::unique_ptr<HostProcess> MciLayer::takeHost() {
    // The spare is used only if it still reads as alive; a dead spare is thrown away and a fresh
    // host started. start() may yield null, which openOnHost reports as HOST_NOT_STARTED.
    if (spare_ && spare_->readAvailable()) return std::move(spare_);
    spare_.reset();
    return HostProcess::start();
}

void MciLayer::ensureSpare() {
    if (!spare_) spare_ = HostProcess::start();
}

// --- requests ------------------------------------------------------------------

MCIERROR MciLayer::open(MciFlags flags, MciOpenParms& parms) {
    // Cleared first, so every failed open leaves the id at 0.
    parms.deviceId = 0;
    if (!(flags & MCI_OPEN_ELEMENT) || parms.elementName.empty()) return MCIERR_MISSING_PARAMETER;
    const std::string path = absolutePath(parms.elementName);
    // The type is first guessed from the path. An explicit type name overrides the guess and
    // counts as claimed, and an unknown name fails before the file is even checked.
    DeviceChoice choice = deviceForFile(path);
    if (flags & MCI_OPEN_TYPE) {
        const auto named = deviceTypeNamed(parms.deviceType);
        if (!named) return MCIERR_UNKNOWN_DEVICE_TYPE;
        choice = {*named, true};
    }
    if (const MCIERROR error = checkFile(path)) return error;

    std::unique_ptr<HostProcess> host;
    HostProcess::Reply reply;
    if (const MCIERROR error = openOnHost(path, choice, host, reply)) return error;

    // Ids start at 1 and only increase, so a closed device's id is not handed out again by this
    // layer.
    const MCIDEVICEID id = nextId_++;
    Device& device = devices_[id];
    device.type = choice.type;
    device.path = path;
    device.claimed = choice.claimed;
    // The host's open reply carries the length, a video flag and an audio flag in that order; a
    // missing field reads as 0 or false.
    device.lengthMs = number(reply.values, 0);
    device.hasVideo = number(reply.values, 1) != 0;
    device.hasAudio = number(reply.values, 2) != 0;
    attach(id, device, std::move(host));
    parms.deviceId = id;
    notifyDone(id, flags, parms.callback);
    return MCIERR_NONE;
}

MCIERROR MciLayer::openOnHost(const std::string& path, const DeviceChoice& choice,
                              std::unique_ptr<HostProcess>& host, HostProcess::Reply& reply) {
    host = takeHost();
    if (!host) return MCIERR_HOST_NOT_STARTED;
    // The path is hex-encoded so that spaces and other separators cannot split the request. The
    // trailing 1 or 0 tells the host whether the chosen type shows video.
    const auto outcome = host->request("open " + hostproto::hexEncode(path) +
                                           (deviceShowsVideo(choice.type) ? " 1" : " 0"),
                                       openBound, reply);
    // The next open finds a host ready: it loads its plugins while this
    // file plays (started after the answer, so as not to slow this open).
    ensureSpare();
    // The caller keeps the host only when it replied in time and the reply was ok.
    if (outcome == HostProcess::Outcome::Reply && reply.ok) return MCIERR_NONE;
    // A host whose open failed is ended: a broken pipeline may still be
    // busy in it.
    host.reset();
    if (outcome == HostProcess::Outcome::Died) return MCIERR_HOST_DIED;
    if (outcome == HostProcess::Outcome::TimedOut) return MCIERR_TIMEOUT;
    // Died and timed-out outcomes have their own errors; every other failure comes from the reply,
    // judged by whether the type was claimed.
    return errorFor(reply.failure, choice.claimed);
}

void MciLayer::attach(MCIDEVICEID id, Device& device, std::unique_ptr<HostProcess> host) {
    // The notifier watches the host's descriptor for readable data and belongs to context_.
    device.watcher.reset(new QSocketNotifier(host->fd(), QSocketNotifier::Read, &context_));
    QSocketNotifier* watcher = device.watcher.get();
    // The handler captures the id rather than a Device reference, so a device closed in the
    // meantime is simply not found in onReadable(). Marking the watcher for the length of the call
    // makes its deleter defer deletion.
    QObject::connect(watcher, &QSocketNotifier::activated, &context_, [this, id, watcher] {
        watcherInSignal = watcher;
        onReadable(id);
        watcherInSignal = nullptr;
    });
    device.host = std::move(host);
}

MCIERROR MciLayer::close(MCIDEVICEID id, MciFlags flags, MciNotifyTarget* callback) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    // A play notice still waiting is reported as aborted before its device disappears.
    endPending(id, *device, MCI_NOTIFY_ABORTED);
    // The device's host is ended (its sound stops with it) and reaped in the
    // background; the spare started at the open serves the next one.
    device->watcher.reset();
    devices_.erase(id);
    ensureSpare();
    updateWatchdog();
    // The success notice names an id that is already closed.
    notifyDone(id, flags, callback);
    return MCIERR_NONE;
}

MCIERROR MciLayer::play(MCIDEVICEID id, MciFlags flags, MciPlayParms& parms) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    // A failed device keeps answering with its stored failure until it is closed.
    if (device->failure) return device->failure;
    // A play with FROM or TO, or a play from pause or stop, aborts the pending notice. A plain
    // play while already playing supersedes it only if the new request asks for a notice itself;
    // otherwise the old notice stays.
    const bool moves = flags & (MCI_FROM | MCI_TO);
    if (moves || device->mode != MCI_MODE_PLAY)
        endPending(id, *device, MCI_NOTIFY_ABORTED);
    else if (flags & MCI_NOTIFY)
        endPending(id, *device, MCI_NOTIFY_SUPERSEDED);

    // A resting device is reopened on a fresh host first; wake() seeks back to the stored
    // position.
    if (device->resting)
        if (const MCIERROR error = wake(id, *device)) return error;
    // "-1" leaves that end open: the play starts from the current position and runs to the end.
    const std::string from = (flags & MCI_FROM) ? std::to_string(parms.from) : "-1";
    const std::string to = (flags & MCI_TO) ? std::to_string(parms.to) : "-1";
    HostProcess::Reply reply;
    if (const MCIERROR error = ask(id, *device, "play " + from + ' ' + to, reply)) {
        // Notices read while waiting for the reply are still applied. If the host is gone,
        // takeNotices returns at once.
        takeNotices(id, *device);
        return error;
    }
    device->mode = MCI_MODE_PLAY;
    // The reply's id names this play, so an end notice from an earlier play cannot stop it.
    device->lastPlayId = reply.id;
    if (flags & MCI_NOTIFY) device->pending = PendingNotice{parms.callback, reply.id};
    updateWatchdog();
    // The host may already have reported the end (nothing left to play).
    takeNotices(id, *device);
    if (flags & MCI_WAIT) return waitForEnd(id, *device, reply.id);
    return MCIERR_NONE;
}

// Without a host the device failed, or rests after its pipeline failed.
MCIERROR MciLayer::hostlessError(const Device& device) {
    return device.failure ? device.failure : MCIERR_PLAYBACK_FAILED;
}

// Blocks until play playId ends, the device fails, or the deadline passes. The deadline is the
// remaining media time plus requestBound: with length 10000 and position 4000, it is 6000 ms +
// 2000 ms, 8 s from now. The loop waits in 500 ms slices, and takeNotices() updates the mode and
// play id it tests.
MCIERROR MciLayer::waitForEnd(MCIDEVICEID id, Device& device, std::uint64_t playId) {
    HostProcess::Reply reply;
    if (const MCIERROR error = ask(id, device, "status", reply)) return error;
    takeNotices(id, device);
    const auto remaining = std::chrono::milliseconds(number(reply.values, 2)) -
                           std::chrono::milliseconds(number(reply.values, 1));
    const auto deadline = HostProcess::Clock::now() + remaining + requestBound;
    const std::string wanted = std::to_string(playId);
    for (;;) {
        if (!device.host) return hostlessError(device);
        // A newer play or a stop, whether from an end notice or a closed window, counts as
        // finished.
        if (device.lastPlayId != playId || device.mode != MCI_MODE_PLAY) return MCIERR_NONE;
        const auto outcome = device.host->waitNotice(
            [&](const HostProcess::Notice& n) {
                return n[0] == "end" && n.size() > 1 && n[1] == wanted;
            },
            500ms);
        if (outcome == HostProcess::Outcome::Died) {
            failDevice(id, device, MCIERR_HOST_DIED);
            return MCIERR_HOST_DIED;
        }
        takeNotices(id, device);
        if (!device.host) return hostlessError(device);
        // A host that has sent nothing, not even ticks, for silenceBound is failed permanently.
        if (HostProcess::Clock::now() - device.host->lastHeard() > silenceBound) {
            failDevice(id, device, MCIERR_TIMEOUT);
            return MCIERR_TIMEOUT;
        }
        // Passing the deadline only ends the wait; the device is not failed and the play goes on.
        if (HostProcess::Clock::now() > deadline) return MCIERR_TIMEOUT;
    }
}

// Delegates to play() without FROM or TO, so a paused device goes on from where it stands. From
// pause, the mode is not PLAY, so any pending notice is aborted.
MCIERROR MciLayer::resume(MCIDEVICEID id, MciFlags flags, MciNotifyTarget* callback) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    if (device->failure) return device->failure;
    // Resume goes on with a paused play; a stopped device has none to go on with.
    if (device->mode == MCI_MODE_STOP) return MCIERR_NONAPPLICABLE_FUNCTION;
    MciPlayParms parms;
    parms.callback = callback;
    return play(id, flags, parms);
}

// Serves both pause and stop, told apart by mode. A resting device has no host to ask, so only its
// mode changes. A host that fails the request leaves the mode untouched.
MCIERROR MciLayer::halt(MCIDEVICEID id, MciFlags flags, MciNotifyTarget* callback, MciMode mode) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    if (device->failure) return device->failure;
    endPending(id, *device, MCI_NOTIFY_ABORTED);
    HostProcess::Reply reply;
    if (device->resting)
        device->mode = mode; // nothing plays: nothing to stop
    else if (const MCIERROR error =
                 ask(id, *device, mode == MCI_MODE_PAUSE ? "pause" : "stop", reply))
        return error;
    device->mode = mode;
    updateWatchdog();
    takeNotices(id, *device);
    notifyDone(id, flags, callback);
    return MCIERR_NONE;
}

MCIERROR MciLayer::seek(MCIDEVICEID id, MciFlags flags, MciSeekParms& parms) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    // Exactly one target flag is allowed: none gives MISSING_PARAMETER, any two give
    // FLAGS_NOT_COMPATIBLE. Both checks come before the stored failure is reported.
    const MciFlags targets = flags & (MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO);
    if (!targets) return MCIERR_MISSING_PARAMETER;
    if (targets != MCI_SEEK_TO_START && targets != MCI_SEEK_TO_END && targets != MCI_TO)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (device->failure) return device->failure;
    endPending(id, *device, MCI_NOTIFY_ABORTED);
    const std::string target = targets == MCI_SEEK_TO_START ? "0"
                               : targets == MCI_SEEK_TO_END ? "end"
                                                            : std::to_string(parms.to);
    // The range is checked only when the length is known: with length 5000, a seek to 6000 fails,
    // while a seek to 5000 is accepted. SEEK_TO_END places the position at lengthMs.
    if (device->resting) {
        // The position is all there is to move; the next play starts there.
        if (targets == MCI_TO && device->lengthMs > 0 && parms.to > device->lengthMs)
            return MCIERR_OUTOFRANGE;
        device->positionMs = targets == MCI_SEEK_TO_START ? 0
                             : targets == MCI_SEEK_TO_END ? device->lengthMs
                                                          : parms.to;
        device->mode = MCI_MODE_STOP;
        notifyDone(id, flags, parms.callback);
        return MCIERR_NONE;
    }
    HostProcess::Reply reply;
    const MCIERROR error = ask(id, *device, "seek " + target, reply);
    // A failed ask may already have dropped the host, which sets the mode to stop anyway. Notices
    // are still taken before the error is returned.
    if (device->host) device->mode = MCI_MODE_STOP;
    updateWatchdog();
    takeNotices(id, *device);
    if (error) return error;
    notifyDone(id, flags, parms.callback);
    return MCIERR_NONE;
}

MCIERROR MciLayer::status(MCIDEVICEID id, MciFlags flags, MciStatusParms& parms) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    // The flag and the item are validated before a stored failure is reported.
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    if (parms.item != MCI_STATUS_MODE && parms.item != MCI_STATUS_POSITION &&
        parms.item != MCI_STATUS_LENGTH)
        return MCIERR_BAD_PARAMETERS;
    if (device->failure) return device->failure;
    if (flags & MCI_NOTIFY) endPending(id, *device, MCI_NOTIFY_SUPERSEDED);
    // A resting device answers from its stored fields; otherwise the host's reply, giving mode
    // word, position and length, refreshes them first.
    if (!device->resting) {
        HostProcess::Reply reply;
        if (const MCIERROR error = ask(id, *device, "status", reply)) return error;
        takeNotices(id, *device);
        const auto mode = hostproto::modeFromWord(reply.values.empty() ? "" : reply.values[0]);
        // An unrecognised mode word from the host is not guessed at.
        if (!mode) return MCIERR_NONAPPLICABLE_FUNCTION;
        // The host knows best: a play may have ended a moment ago.
        device->mode = *mode == hostproto::Mode::Play    ? MCI_MODE_PLAY
                       : *mode == hostproto::Mode::Pause ? MCI_MODE_PAUSE
                                                         : MCI_MODE_STOP;
        device->positionMs = number(reply.values, 1);
        device->lengthMs = number(reply.values, 2);
    }
    switch (parms.item) {
    case MCI_STATUS_MODE:
        parms.result = device->mode;
        break;
    case MCI_STATUS_POSITION:
        parms.result = device->positionMs;
        break;
    case MCI_STATUS_LENGTH:
        parms.result = device->lengthMs;
        break;
    }
    notifyDone(id, flags, parms.callback);
    return MCIERR_NONE;
}

// Answered entirely from the facts recorded at open; the host is not asked.
MCIERROR MciLayer::capabilities(MCIDEVICEID id, MciFlags flags, MciGetDevCapsParms& parms) {
    Device* device = find(id);
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
    if (device->failure) return device->failure;
    switch (parms.item) {
    case MCI_GETDEVCAPS_CAN_PLAY:
        parms.result = device->hasAudio || device->hasVideo;
        break;
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_EJECT:
    case MCI_GETDEVCAPS_CAN_SAVE:
        parms.result = 0;
        break;
    case MCI_GETDEVCAPS_HAS_AUDIO:
        parms.result = device->hasAudio;
        break;
    case MCI_GETDEVCAPS_HAS_VIDEO:
        parms.result = device->hasVideo;
        break;
    case MCI_GETDEVCAPS_USES_FILES:
        parms.result = 1;
        break;
    case MCI_GETDEVCAPS_DEVICE_TYPE:
        parms.result = device->type;
        break;
    default:
        return MCIERR_BAD_PARAMETERS;
    }
    // The pending notice is superseded only once the item is known to be valid.
    if (flags & MCI_NOTIFY) endPending(id, *device, MCI_NOTIFY_SUPERSEDED);
    notifyDone(id, flags, parms.callback);
    return MCIERR_NONE;
}

// --- talking to hosts, notices, failures -----------------------------------

MCIERROR MciLayer::ask(MCIDEVICEID id, Device& device, const std::string& request,
                       HostProcess::Reply& reply) {
    const auto outcome = device.host->request(request, requestBound, reply);
    if (outcome == HostProcess::Outcome::Died) {
        failDevice(id, device, MCIERR_HOST_DIED);
        return MCIERR_HOST_DIED;
    }
    if (outcome == HostProcess::Outcome::TimedOut) {
        failDevice(id, device, MCIERR_TIMEOUT);
        return MCIERR_TIMEOUT;
    }
    // Notices read meanwhile wait for the caller to bring its state up to
    // date first (takeNotices).
    return reply.ok ? MCIERR_NONE : errorFor(reply.failure, true);
}

// Posts the pending notice once and clears it; does nothing when no notice waits.
void MciLayer::endPending(MCIDEVICEID id, Device& device, MciNotifyKind kind) {
    if (!device.pending) return;
    notices_.post(device.pending->target, id, kind);
    device.pending.reset();
}

void MciLayer::notifyDone(MCIDEVICEID id, MciFlags flags, MciNotifyTarget* callback) {
    if (flags & MCI_NOTIFY) notices_.post(callback, id, MCI_NOTIFY_SUCCESSFUL);
}

// Lasting: the stored reason is returned by later requests until the device is closed.
void MciLayer::failDevice(MCIDEVICEID id, Device& device, MCIERROR reason) {
    device.failure = reason;
    dropHost(id, device);
}

// A pipeline that failed is not trusted to tear down, nor to play again:
// its host is ended, and the next play opens the file on a fresh one.
void MciLayer::rest(MCIDEVICEID id, Device& device) {
    // Unlike failDevice(), this sets no failure, so the next play reopens the file through wake().
    device.resting = true;
    dropHost(id, device);
}

// The watcher goes before the host, so the notifier is disabled before the host's descriptor is
// closed. The waiting notice is reported as a failure. A spare is started for the next open.
void MciLayer::dropHost(MCIDEVICEID id, Device& device) {
    device.mode = MCI_MODE_STOP;
    device.watcher.reset();
    device.host.reset();
    endPending(id, device, MCI_NOTIFY_FAILURE);
    updateWatchdog();
    ensureSpare();
}

// The resting flag is cleared only after the file has opened again, so a failed reopen leaves the
// device resting for another try. The stored position is restored unless it is 0 or at or past the
// end: position 3000 of 10000 sends "seek 3000", while position 10000 sends nothing.
MCIERROR MciLayer::wake(MCIDEVICEID id, Device& device) {
    std::unique_ptr<HostProcess> host;
    HostProcess::Reply reply;
    if (const MCIERROR error = openOnHost(device.path, {device.type, device.claimed}, host, reply))
        return error;
    attach(id, device, std::move(host));
    device.resting = false;
    const std::uint32_t resumeAt = device.positionMs;
    if (resumeAt == 0 || (device.lengthMs > 0 && resumeAt >= device.lengthMs)) return MCIERR_NONE;
    HostProcess::Reply moved;
    const MCIERROR error = ask(id, device, "seek " + std::to_string(resumeAt), moved);
    takeNotices(id, device);
    return error;
}

void MciLayer::takeNotices(MCIDEVICEID id, Device& device) {
    if (!device.host) return;
    // Notices are applied in the order the host sent them.
    for (const auto& notice : device.host->takeNotices()) {
        if (notice[0] == "end" && notice.size() > 1) {
            const auto playId = hostproto::parseNumber(notice[1]);
            // An end notice for an earlier play is ignored, so it cannot stop a newer one.
            if (!playId || static_cast<std::uint64_t>(*playId) != device.lastPlayId) continue;
            device.mode = MCI_MODE_STOP;
            if (device.pending && device.pending->playId == device.lastPlayId)
                endPending(id, device, MCI_NOTIFY_SUCCESSFUL);
            updateWatchdog();
        } else if (notice[0] == "tick" && notice.size() > 1) {
            device.positionMs = number(notice, 1);
        } else if (notice[0] == "fail") {
            // The file opened, so it is the play that failed (a damaged
            // stretch, a decoder that gave up): the device stays open and
            // stopped, and a later play tries again.
            rest(id, device);
            // The host was dropped by rest(), so any later notices in this batch are discarded
            // with it.
            return;
        } else if (notice[0] == "closed" && notice.size() > 1) {
            // The picture's window was closed: that stops the play.
            device.positionMs = number(notice, 1);
            device.mode = MCI_MODE_STOP;
            endPending(id, device, MCI_NOTIFY_ABORTED);
            updateWatchdog();
        }
    }
}

// Runs when the host's descriptor becomes readable. If readAvailable() fails there, the host is
// taken to have died.
void MciLayer::onReadable(MCIDEVICEID id) {
    Device* device = find(id);
    if (!device || !device->host) return;
    if (!device->host->readAvailable()) {
        failDevice(id, *device, MCIERR_HOST_DIED);
        return;
    }
    takeNotices(id, *device);
}

// Runs every 500 ms while something plays, and checks only playing devices that have a host.
// Pending data is read first, so the silence test measures the host and not this program's own
// delays.
void MciLayer::watch() {
    for (auto& [id, device] : devices_) {
        if (!device.host || device.mode != MCI_MODE_PLAY) continue;
        // What is waiting in the pipe counts: the program may have been
        // busy, not the host.
        if (!device.host->readAvailable()) {
            failDevice(id, device, MCIERR_HOST_DIED);
            continue;
        }
        takeNotices(id, device);
        if (device.host && device.mode == MCI_MODE_PLAY &&
            HostProcess::Clock::now() - device.host->lastHeard() > silenceBound)
            failDevice(id, device, MCIERR_TIMEOUT);
    }
    // Stops the timer once a failure or an end notice leaves nothing playing.
    updateWatchdog();
}

// Keeps the timer running exactly while at least one device with a host is in play mode.
void MciLayer::updateWatchdog() {
    bool anyPlaying = false;
    for (const auto& [id, device] : devices_)
        anyPlaying |= device.host && device.mode == MCI_MODE_PLAY;
    if (anyPlaying && !watchdog_.isActive()) watchdog_.start();
    if (!anyPlaying && watchdog_.isActive()) watchdog_.stop();
}
