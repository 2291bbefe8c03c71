// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    // Registering with the owner in creation order is what lets the owner destroy it, and what
    // makes FindComponent return the earliest match.
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components go in reverse order of creation.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // The child is already popped, and its owner is cleared before delete, so its own
        // destructor does not erase it from this list while the list is being emptied.
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_) std::erase(owner_->components_, this);
}

bool TComponent::SetProperty(const QString& name, const LayoutValue&) {
    return name == QLatin1String("Left") || name == QLatin1String("Top"); // design-time place only
}

bool TComponent::SetEvent(const QString&, TNotifyEvent) {
    return false;
}

bool TComponent::InsertChild(TComponent*) {
    return false;
}

TComponent* TComponent::FindComponent(const QString& name) const {
    // Matches ignore case, e.g. "btnOK" finds "BtnOk". Only directly owned components are
    // searched, and the first created wins.
    for (TComponent* c : components_)
        if (c->Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}
