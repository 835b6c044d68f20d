// TComponent: the ownership tree of the form toolkit layer.
//
// A component is created with new and an owner; the owner destroys what it owns, in the
// reverse order of creation, when it is destroyed itself. Deleting a component earlier
// (a dialog after its modal run) takes it out of its owner's list. Placement in a panel or
// group box (the parent) is a separate relation, see TControl::SetParent.
#pragma once

#include "ui/Backend.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ostrevan::ui {

// Handlers of clicks, changes, timer ticks, creation and showing.
using TNotifyEvent = std::function<void()>;

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Component(int index) const { return components_.at(index); }
    // The owned component of that name, searched one level deep; null when there is none.
    TComponent* FindComponent(const std::string& name) const;

protected:
    // Destroys every owned component now, newest first. Called by containers whose own
    // state must still be whole while their controls go.
    void DestroyComponents();
    // The backend of the running application, or a silent one when there is none.
    static Backend& CurrentBackend();
    void Changed(Property property);

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_;
};

// Creates a component owned by owner (and destroyed with it).
template <class C> C* Make(TComponent* owner, std::string name = {}) {
    auto* component = new C(owner);
    if (!name.empty()) {
        component->SetName(std::move(name));
    }
    return component;
}

} // namespace ostrevan::ui
