// The About box: the program's name and version, the maker's lines and the link to the
// maker's web page.
#pragma once

#include "app/Version.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace ostrevan {

inline constexpr const char* kVersionText = OSTREVAN_PRODUCT_VERSION_TEXT;
inline constexpr const char* kMakerWebAddress = "https://www.example.com/";

class TFormOProgramu : public ui::TForm {
public:
    explicit TFormOProgramu(ui::TComponent* owner);

    ui::TPanel* Panel1;   // white sunken frame of the picture
    ui::TImage* Image1;   // the program icon
    ui::TLabel* Label1;   // program name
    ui::TLabel* Label2;   // version
    ui::TLabel* Label3;   // maker, first line
    ui::TLabel* Label4;   // maker, second line
    ui::TLabel* Label5;   // link to the maker's web page
    ui::TBevel* Bevel1;   // line above the button
    ui::TButton* Button1; // "Ok": closes the box

    void FormCreate();
    void Button1Click();
    void Label5Click();

private:
    ui::TLabel* AddLabel(const char* name, int top, const char* text, int points);
};

// The box's picture: 93 × 52 pixels in the 16 colours of the classic palette.
ui::TBitmap MakeAboutPicture();

} // namespace ostrevan
