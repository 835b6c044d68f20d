// The backend without windows, on which every build and every logic test runs.
//
// Implements the seam of ui/Backend.h:
//   - a virtual clock: timers tick only when a test calls AdvanceClock, in the order of
//     their due times, and only while they are active (a disabled or destroyed timer,
//     among them the timers of a destroyed form, never ticks);
//   - scripted modal runs: ModalScript acts on the shown form as the user would and
//     normally closes it; a form still open when the script returns is closed as by the
//     frame's close button. Without a script the form is closed that way at once. What
//     the script throws passes on out of ShowModal, which is how a test makes showing fail;
//   - RunMessageLoop runs MainLoopScript once (when set) and returns;
//   - ProcessMessages runs the OnProcessMessages hook (when set): the place where a test
//     acts while a handler lets pending messages run;
//   - records: error boxes, shell requests, modal runs, forms shown and hidden, and the
//     most recent repaints (with the texts painted) beside a count of them all, so that a
//     long run that repaints on every request does not grow.
#pragma once

#include "ui/Backend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ostrevan::ui {

class HeadlessBackend : public Backend {
public:
    struct ErrorBox {
        std::string Title;
        std::string Message;
    };
    // What a repaint put on the screen: the control's text, and for a status bar the text
    // of each panel.
    struct Paint {
        const TControl* Control = nullptr;
        std::string Text;
        std::vector<std::string> Panels;
    };

    // Acts inside a modal run of form, as the operator would.
    std::function<void(TForm& form)> ModalScript;
    std::function<void(TApplication& application)> MainLoopScript;
    std::function<void()> OnProcessMessages;

    // Virtual time in milliseconds since the backend was made.
    std::int64_t Now() const { return now_; }
    // Moves the clock on, ticking every timer that falls due on the way (each one as many
    // times as its interval fits). Ticks go through TApplication::HandleInput.
    void AdvanceClock(std::int64_t milliseconds);
    int ActiveTimerCount() const { return static_cast<int>(timers_.size()); }
    bool TimerActive(const TTimer& timer) const;

    const std::vector<ErrorBox>& ErrorBoxes() const { return errorBoxes_; }
    const std::vector<ShellRequest>& ShellRequests() const { return shellRequests_; }
    // Owner window of each shell request (null for none), parallel to ShellRequests().
    const std::vector<const TForm*>& ShellOwners() const { return shellOwners_; }
    // Captions of the forms run modally, in order.
    const std::vector<std::string>& ModalRuns() const { return modalRuns_; }
    // How many of the latest repaints Paints() keeps.
    static constexpr std::size_t kPaintsKept = 64;
    // The latest repaints (at most kPaintsKept), oldest first.
    const std::deque<Paint>& Paints() const { return paints_; }
    // Every repaint since the backend was made, the forgotten ones included.
    std::uint64_t PaintCount() const { return paintCount_; }
    int ProcessMessagesCount() const { return processMessagesCount_; }
    int FormsShownCount() const { return formsShown_; }
    int FormsHiddenCount() const { return formsHidden_; }
    // Error boxes are also written to this stream when set (the headless program's terminal).
    void EchoErrorBoxesTo(std::ostream* stream) { echo_ = stream; }

    void FormShown(TForm& form) override;
    void FormHidden(TForm& form) override;
    void PropertyChanged(TComponent& component, Property property) override;
    void ComponentDestroyed(TComponent& component) override;
    void TimerStarted(TTimer& timer) override;
    void TimerStopped(TTimer& timer) override;
    void Repaint(TControl& control) override;
    void RunModal(TForm& form) override;
    void RunMessageLoop(TApplication& application) override;
    void ProcessMessages() override;
    void ShowErrorBox(const std::string& title, const std::string& message) override;
    void ShellOpen(TForm* owner, const ShellRequest& request) override;

private:
    struct TimerState {
        std::int64_t Due = 0;
        std::uint64_t Sequence = 0; // start order, for ticks due at the same moment
    };
    TTimer* NextDue(std::int64_t until) const;

    std::int64_t now_ = 0;
    std::uint64_t timerSequence_ = 0;
    std::map<TTimer*, TimerState> timers_;
    std::vector<ErrorBox> errorBoxes_;
    std::vector<ShellRequest> shellRequests_;
    std::vector<const TForm*> shellOwners_;
    std::vector<std::string> modalRuns_;
    std::deque<Paint> paints_;
    std::uint64_t paintCount_ = 0;
    int processMessagesCount_ = 0;
    int formsShown_ = 0;
    int formsHidden_ = 0;
    std::ostream* echo_ = nullptr;
};

} // namespace ostrevan::ui
