/*
 * Stands in for the platform with records and a virtual clock. Active timers live in a map from
 * each timer to its next due time and start order. AdvanceClock keeps asking NextDue for the
 * earliest timer due within the target time and ticks it. Modal runs, the message loop and message
 * processing hand control to scripts set by tests; the other hooks only record or do nothing.
 */
#include "ui/headless/HeadlessBackend.h"

#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"

#include <stdexcept>

namespace ostrevan::ui {

void HeadlessBackend::AdvanceClock(std::int64_t milliseconds) {
    // Each round moves the clock to the chosen timer's due time, then schedules its next tick one
    // interval later. A 500 ms timer started at 0 ticks at 500, 1000 and 1500 when the clock
    // advances by 1600, and now ends at 1600. The next timer is looked up afresh each round, so a
    // tick that starts or stops timers takes effect at once.
    const std::int64_t until = now_ + milliseconds;
    while (TTimer* timer = NextDue(until)) {
        TimerState& state = timers_.at(timer);
        now_ = state.Due;
        state.Due += timer->Interval();
        if (TApplication* application = TApplication::Current()) {
            application->HandleInput([timer] { timer->Tick(); });
        } else {
            timer->Tick();
        }
    }
    now_ = until;
}

// Ties on the due time go to the smaller Sequence, the timer started earlier, so the order does
// not follow the pointer order of the map.
TTimer* HeadlessBackend::NextDue(std::int64_t until) const {
    TTimer* next = nullptr;
    const TimerState* best = nullptr;
    for (const auto& [timer, state] : timers_) {
        if (state.Due > until) {
            continue;
        }
        if (best == nullptr || state.Due < best->Due ||
            (state.Due == best->Due && state.Sequence < best->Sequence)) {
            next = timer;
            best = &state;
        }
    }
    return next;
}

bool HeadlessBackend::TimerActive(const TTimer& timer) const {
    // The const_cast only forms the lookup key; count changes nothing.
    return timers_.count(const_cast<TTimer*>(&timer)) != 0;
}

void HeadlessBackend::FormShown(TForm&) {
    ++formsShown_;
}
void HeadlessBackend::FormHidden(TForm&) {
    ++formsHidden_;
}
void HeadlessBackend::PropertyChanged(TComponent&, Property) {}

// A timer reports its own stop before it goes, so nothing is kept per component.
void HeadlessBackend::ComponentDestroyed(TComponent&) {}

void HeadlessBackend::TimerStarted(TTimer& timer) {
    // Restarting a running timer replaces its entry: it becomes due one full interval from now and
    // gets a new sequence number.
    timers_[&timer] = TimerState{now_ + timer.Interval(), timerSequence_++};
}

void HeadlessBackend::TimerStopped(TTimer& timer) {
    timers_.erase(&timer);
}

void HeadlessBackend::Repaint(TControl& control) {
    Paint paint{&control, control.Text(), {}};
    if (const auto* bar = dynamic_cast<const TStatusBar*>(&control)) {
        for (int i = 0; i < bar->PanelCount(); ++i) {
            paint.Panels.push_back(bar->Panel(i).Text());
        }
    }
    // Once kPaintsKept paints are held, the oldest is dropped, while paintCount_ keeps counting
    // every repaint.
    if (paints_.size() == kPaintsKept) {
        paints_.pop_front();
    }
    paints_.push_back(std::move(paint));
    ++paintCount_;
}

void HeadlessBackend::RunModal(TForm& form) {
    modalRuns_.push_back(form.Caption());
    if (ModalScript) {
        ModalScript(form);
    }
    // If the script left the form open, it is closed as the frame's button would close it. A form
    // still visible after that raises logic_error, which passes out of ShowModal.
    if (form.Visible()) {
        form.Close();
    }
    if (form.Visible()) {
        throw std::logic_error("the modal form refused to close: \"" + form.Caption() + "\"");
    }
}

void HeadlessBackend::RunMessageLoop(TApplication& application) {
    if (MainLoopScript) {
        MainLoopScript(application);
    }
}

void HeadlessBackend::ProcessMessages() {
    ++processMessagesCount_;
    if (OnProcessMessages) {
        OnProcessMessages();
    }
}

void HeadlessBackend::ShowErrorBox(const std::string& title, const std::string& message) {
    errorBoxes_.push_back({title, message});
    if (echo_ != nullptr) {
        *echo_ << title << ": " << message << '\n';
    }
}

void HeadlessBackend::ShellOpen(TForm* owner, const ShellRequest& request) {
    shellRequests_.push_back(request);
    shellOwners_.push_back(owner);
}

} // namespace ostrevan::ui
