// ostrevan-appicon <file.ico>: writes the program icon, drawn from the About box's picture
// in the sizes Windows asks for (task bar, title bar, Explorer's views).
#include "IconFile.h"
#include "app/About.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ostrevan-appicon <file.ico>\n";
        return 2;
    }
    const ostrevan::ui::TBitmap picture = ostrevan::MakeAboutPicture();
    std::vector<ostrevan::tools::IconImage> images;
    for (const int size : {16, 32, 48, 256}) {
        images.push_back(ostrevan::tools::FitIntoSquare(picture, size));
    }
    const std::vector<std::uint8_t> file = ostrevan::tools::WriteIcoFile(images);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
