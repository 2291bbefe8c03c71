// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/NoticeQueue.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

NoticeQueue::NoticeQueue(QObject* context) : context_(context) {}

void NoticeQueue::post(MciNotifyTarget* target, MCIDEVICEID device, MciNotifyKind kind) {
    // A request that gave no callback gets no notice queued.
    if (!target) return;
    entries_.push_back({target, device, kind});
    schedule();
}

void NoticeQueue::forget(const MciNotifyTarget* target) {
    std::erase_if(entries_, [target](const Entry& e) { return e.target == target; });
}

void NoticeQueue::schedule() {
    // At most one queued call is outstanding at a time; further posts only add entries.
    if (scheduled_ || entries_.empty()) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        context_, [this] { deliverOne(); }, Qt::QueuedConnection);
}

void NoticeQueue::deliverOne() {
    scheduled_ = false;
    if (entries_.empty()) return;
    const Entry entry = entries_.front();
    entries_.pop_front();
    // The entry is copied and popped before scheduling. The rest keep flowing even if MciNotify
    // throws or posts, and a forget during the call cannot touch it.
    schedule();
    entry.target->MciNotify(entry.device, entry.kind);
}
