// One module sequence at a time per dialog.
//
// The configuration dialogs let pending window messages run between the requests of a
// sequence so that the progress text reaches the screen. The operator's clicks run then as
// well; without a guard a second "Zapsat" would interleave its requests with the first, "Ok"
// would store a half-read record and "Cancel" would destroy the dialog under the running
// handler. So a dialog keeps one SequenceGuard: a sequence holds a Running scope for its
// whole length, every handler that starts something returns at once while Busy(), and the
// form refuses to close meanwhile.
#pragma once

#include "ui/Forms.h"

#include <utility>

namespace ostrevan {

class SequenceGuard {
public:
    // Busy() holds from construction to destruction; a scope inside another leaves the
    // outer one busy when it ends.
    class Running {
    public:
        explicit Running(SequenceGuard& guard) : guard_(guard), outer_(guard.busy_) {
            guard_.busy_ = true;
        }
        ~Running() { guard_.busy_ = outer_; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        SequenceGuard& guard_;
        bool outer_;
    };

    bool Busy() const { return busy_; }

    // The form's closing (Close, ModalResult, the frame's close button) is refused while a
    // sequence runs; a close query the form already had is asked after this one.
    void HoldOpen(ui::TForm& form) {
        form.OnCloseQuery = [this, earlier = std::move(form.OnCloseQuery)](bool& canClose) {
            if (busy_) {
                canClose = false;
                return;
            }
            if (earlier) {
                earlier(canClose);
            }
        };
    }

private:
    bool busy_ = false;
};

} // namespace ostrevan
