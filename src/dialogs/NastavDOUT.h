// The output configuration dialog: negation and initial state of the 32 outputs, validity time.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends.
#pragma once

#include "data/Dekl.h"
#include "ui/Forms.h"

namespace ostrevan {

class TFormNastavDOUT : public ui::TForm {
public:
    explicit TFormNastavDOUT(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

private:
    TData* data_ = nullptr;
};

} // namespace ostrevan
