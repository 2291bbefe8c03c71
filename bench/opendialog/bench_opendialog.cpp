// SPDX-License-Identifier: GPL-3.0-or-later
// The file-open dialog as the player's open button runs it (TOpenDialog with
// the player's settings), in one fresh process:
// 1. the first showing: from the call (the click's handler) to the dialog's
//    first paint, in a small folder;
// 2. a later showing in a folder of 100,000 entries: the time to its first
//    paint, the longest stretch in which the window's thread answered nothing
//    (the longest gap between ticks of a 5 ms timer) until every entry is
//    listed and sorted (nothing shown changes for a second), and the time
//    until then; and the most processor time the window's thread spent
//    between two ticks, which a loaded machine does not stretch.
// Prints one line of figures: first_paint_ms big_first_paint_ms
// longest_stretch_ms all_listed_ms longest_stretch_cpu_ms.

#include "forms/opendialog/OpenFileDialog.h"
#include "forms/opendialog/TOpenDialog.h"
#include "forms/opendialog/ToolkitSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Notes the moment of the first paint of any widget of a file dialog.
class FirstPaint : public QObject {
public:
    QElapsedTimer clock;
    qint64 at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && dynamic_cast<OpenFileDialog*>(widget->window())) at = clock.elapsed();
        }
        return false;
    }
};

// The processor time the calling thread has used, in milliseconds.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Ticks every 5 ms and notes the longest gap between two ticks, in time and
// in the thread's processor time.
class StretchProbe : public QObject {
public:
    StretchProbe() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            const double cpu = threadCpuMs();
            longest = std::max(longest, now - last_);
            longestCpu = std::max(longestCpu, cpu - lastCpu_);
            last_ = now;
            lastCpu_ = cpu;
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpuMs();
        longest = 0;
        longestCpu = 0;
        timer_.start(5);
    }
    void Stop() { timer_.stop(); }
    qint64 longest = 0;
    double longestCpu = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double lastCpu_ = 0;
};

TOpenDialog* programDialog() {
    auto* d = new TOpenDialog(nullptr);
    d->FileName = QStringLiteral("Пісня № ...");
    d->Filter = QStringLiteral("Всі файли які підтримуються програмою|*.mp3; *.wav; *.midi; "
                               "*.wma; *.avi; *.mp1; *.mp2; *.ra");
    d->FilterIndex = 0;
    d->Options = {ofHideReadOnly, ofAllowMultiSelect, ofEnableSizing, ofDontAddToRecent};
    return d;
}

// What the dialog shows of its folder: how many entries, and the names at
// the top, the middle and the end (which change while it sorts).
struct Shown {
    int rows = -1;
    QStringList names;
    bool operator==(const Shown&) const = default;
};

Shown shown(OpenFileDialog* dialog) {
    const QAbstractItemView* view =
        dialog->viewMode() == QFileDialog::Detail
            ? static_cast<QAbstractItemView*>(dialog->findChild<QTreeView*>("treeView"))
            : dialog->findChild<QListView*>("listView");
    const QAbstractItemModel* model = view->model();
    Shown now{model->rowCount(view->rootIndex()), {}};
    for (const int row : {0, now.rows / 2, now.rows - 1})
        now.names << model->index(row, 0, view->rootIndex()).data().toString();
    return now;
}

} // namespace

int main(int argc, char** argv) {
    KeepToolkitSettingsInMemory(); // as the program does, before the toolkit starts
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 2;
    const QString small = scratch.path() + "/small", big = scratch.path() + "/big";
    QDir().mkpath(small);
    QDir().mkpath(big);
    for (int i = 0; i < 20; ++i)
        QFile(small + QStringLiteral("/пісня %1.mp3").arg(i)).open(QIODevice::WriteOnly);
    // Names as a music folder has them: most ASCII, one in eight Cyrillic.
    const QByteArray bigPath = QFile::encodeName(big);
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = bigPath + (i % 8 ? QByteArray("/track ") : QByteArray("/пісня ")) +
                                QByteArray::number(i) + (i % 3 ? ".mp3" : ".wav");
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return 2;
        ::close(fd);
    }

    FirstPaint paint;
    app.installEventFilter(&paint);
    const std::unique_ptr<TOpenDialog> dialog(programDialog());

    // 1. The first showing.
    QDir::setCurrent(small);
    QTimer::singleShot(0, [&] {
        paint.at = -1;
        paint.clock.start();
        QTimer* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* d = dynamic_cast<OpenFileDialog*>(QApplication::activeModalWidget());
            if (paint.at < 0 || !d) return;
            poll->deleteLater();
            d->reject();
        });
        poll->start(5);
        dialog->Execute();
        const qint64 firstPaint = paint.at;

        // 2. The folder of 100,000 entries.
        dialog->FileName = big + "/x.mp3";
        StretchProbe probe;
        qint64 allListed = -1;
        QElapsedTimer since;
        QTimer* watch = new QTimer(&app);
        int stable = 0;
        Shown before;
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
            auto* d = dynamic_cast<OpenFileDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            const Shown now = shown(d);
            if (now.rows >= entries && now == before) {
                if (++stable == 1) allListed = since.elapsed();
                if (stable >= 20) { // listed, and nothing more for a second
                    watch->deleteLater();
                    probe.Stop();
                    d->reject();
                }
            } else {
                stable = 0;
            }
            before = now;
        });
        paint.at = -1;
        paint.clock.start();
        since.start();
        probe.Start();
        watch->start(50);
        dialog->Execute();
        std::printf("%lld %lld %lld %lld %.0f\n", static_cast<long long>(firstPaint),
                    static_cast<long long>(paint.at), static_cast<long long>(probe.longest),
                    static_cast<long long>(allListed), probe.longestCpu);
        app.quit();
    });
    return app.exec();
}
