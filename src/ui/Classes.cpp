/*
 * Keeps the component ownership tree and carries every property change and destruction to a
 * backend. A component adds itself to its owner's list when constructed. When destroyed, it first
 * deletes everything it owns, then leaves that list. Changes and destructions go to the running
 * application's backend, or to one that ignores them while no application exists.
 */
#include "ui/Classes.h"

#include "ui/Forms.h"

#include <algorithm>
#include <stdexcept>

namespace ostrevan::ui {

namespace {

// Stands in while no application exists: components still work as plain objects, but
// nothing can be shown modally or looped.
class SilentBackend final : public Backend {
public:
    void FormShown(TForm&) override {}
    void FormHidden(TForm&) override {}
    void PropertyChanged(TComponent&, Property) override {}
    void ComponentDestroyed(TComponent&) override {}
    void TimerStarted(TTimer&) override {}
    void TimerStopped(TTimer&) override {}
    void Repaint(TControl&) override {}
    // Unlike the other members, a modal run cannot be skipped silently, so it throws
    // std::logic_error.
    void RunModal(TForm&) override {
        throw std::logic_error("a modal run needs a running application");
    }
    void RunMessageLoop(TApplication&) override {}
    void ProcessMessages() override {}
    void ShowErrorBox(const std::string&, const std::string&) override {}
    void ShellOpen(TForm*, const ShellRequest&) override {}
};

} // namespace

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent() {
    // Owned components go first while this one is still whole. Only then does it leave its owner's
    // list and get reported, so the backend hears of owned components before their owner.
    DestroyComponents();
    if (owner_ != nullptr) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    CurrentBackend().ComponentDestroyed(*this);
}

void TComponent::SetName(std::string name) {
    name_ = std::move(name);
    Changed(Property::Name);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* component : components_) {
        if (component->name_ == name) {
            return component;
        }
    }
    return nullptr;
}

void TComponent::DestroyComponents() {
    // Each destructor takes itself out of the list.
    while (!components_.empty()) {
        // Each delete runs a destructor that erases that entry from components_, so the loop ends
        // on an empty list. Iterating the vector directly would be broken by those erasures.
        delete components_.back();
    }
}

Backend& TComponent::CurrentBackend() {
    // Function-local static: built on first use and shared by all components.
    static SilentBackend silent;
    TApplication* application = TApplication::Current();
    return application != nullptr ? application->GetBackend() : silent;
}

void TComponent::Changed(Property property) {
    CurrentBackend().PropertyChanged(*this, property);
}

} // namespace ostrevan::ui
