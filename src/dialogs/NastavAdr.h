// The communication settings dialog: the module's address, baud rate, protocol and parity.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends.
#pragma once

#include "data/Dekl.h"
#include "ui/Forms.h"

namespace ostrevan {

class TFormNastavAdr : public ui::TForm {
public:
    explicit TFormNastavAdr(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

private:
    TData* data_ = nullptr;
};

} // namespace ostrevan
