// The immediate output dialog: all 32 outputs at once and the running-one test.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends.
#pragma once

#include "data/Dekl.h"
#include "ui/Forms.h"

namespace ostrevan {

class TForm9 : public ui::TForm {
public:
    explicit TForm9(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

private:
    TData* data_ = nullptr;
};

} // namespace ostrevan
