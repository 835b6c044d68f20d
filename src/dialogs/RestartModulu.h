// The module restart dialog.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends.
#pragma once

#include "data/Dekl.h"
#include "ui/Forms.h"

namespace ostrevan {

class TFormRestartModulu : public ui::TForm {
public:
    explicit TFormRestartModulu(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

private:
    TData* data_ = nullptr;
};

} // namespace ostrevan
