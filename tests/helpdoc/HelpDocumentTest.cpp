// The help document as the build makes it: an A4 PDF with its fonts embedded, each chapter
// beginning a page, the captions of every window and menu command and every error text a
// technician can meet spelt with their Czech letters, and a picture of every form. The texts
// and captions are taken from the program and the stand-in libraries themselves, so a window
// or a text added later without its place in the document fails here.
#include "Poppler.h"

#include "app/About.h"
#include "app/Hlavni.h"
#include "data/Dekl.h"
#include "dialogs/NastavAdr.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"
#include "driver/KXDxxx.h"
#include "kxd/ErrorTexts.h"
#include "support/HeadlessApplication.h"
#include "support/SettingsFolder.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ostrevan::helpdoc {
namespace {

const std::string kSource = OSTREVAN_HELP_SOURCE;
const std::string kPdf = OSTREVAN_HELP_DOCUMENT;
const std::string kPictures = OSTREVAN_HELP_PICTURES;
const std::string kReviewFolder = OSTREVAN_SCREENSHOT_DIR;

// The chapters the menu bar names, in its order.
const std::vector<std::string> kMenuChapters{"Připojení", "Nastavení", "Okamžité hodnoty",
                                             "Nápověda"};

// The dialogs' own messages, as they stand in the status bars and the connection panel.
const std::vector<std::string> kDialogMessages{
    "Připojení k modulu není inicializováno.",
    "Připojení modulu dosud neinicializováno",
    "Probíhá inicializace připojení",
    "Připojení úspěšně inicializováno. Připojen modul",
    "Chyba inicializace připojení - ",
    "Neplatná IP adresa",
    "Neplatný UDP port",
    "Neplatný UDP timeout",
    "Neznámý typ rozhraní",
    "Chyba zápisu dat.",
    "Adresa modulu musí být v rozsahu 0-255.",
    "Chyba zadané doby platnosti (1-255s)",
    "Konfigurace přečtena.",
    "Konfigurace zapsána.",
    "Modul restartován.",
    "Data zapsána",
    "Nelze vytvořit datové struktury programu",
    "Unable to write to",
    "Start  \"Běžící 1\"",
    "Stop  \"Běžící 1\"",
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Without blanks and line breaks, which the page layout puts where it likes.
std::string Squeezed(const std::string& text) {
    std::string squeezed;
    std::copy_if(text.begin(), text.end(), std::back_inserter(squeezed),
                 [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; });
    return squeezed;
}

std::vector<std::string> ChapterTitles(const std::string& markdown) {
    std::vector<std::string> titles;
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0) {
            titles.push_back(line.substr(2));
        }
    }
    return titles;
}

// The file names of the pictures the Markdown shows, once per showing.
std::vector<std::string> PictureNames(const std::string& markdown) {
    static const std::regex picture(R"(!\[[^\]]*\]\(([^)\s]+)\))");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(markdown.begin(), markdown.end(), picture);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

// Width and height from a PNG file's header; (0, 0) when it is none.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string head = ReadFile(path).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    const auto number = [&head](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            value = value * 256 + static_cast<unsigned char>(head[i]);
        }
        return value;
    };
    return {number(16), number(20)};
}

// The first line of a page's text that is not blank.
std::string FirstLine(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!Squeezed(line).empty()) {
            return line;
        }
    }
    return {};
}

TEST(HelpDocumentTest, IsAnA4DocumentWhoseChaptersFollowTheMenuEachFromANewPage) {
    const PdfInfo info = ReadPdfInfo(kPdf);
    EXPECT_NE(info.pageSize.find("(A4)"), std::string::npos) << info.pageSize;
    const std::vector<std::string> chapters = ChapterTitles(ReadFile(kSource));
    ASSERT_GT(info.pages, static_cast<int>(chapters.size()));

    std::set<int> pagesWithPictures;
    for (const PdfPicture& picture : PdfPictures(kPdf)) {
        pagesWithPictures.insert(picture.page);
    }
    std::map<std::string, int> chapterPage;
    for (int page = 1; page <= info.pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string text = PdfText(kPdf, page);
        const std::string number = std::to_string(page) + " / " + std::to_string(info.pages);
        ASSERT_NE(text.find(number), std::string::npos) << "no page number";
        // No page stands empty but for its number.
        EXPECT_TRUE(Squeezed(text).size() > Squeezed(number).size() ||
                    pagesWithPictures.count(page) != 0);
        chapterPage.emplace(FirstLine(text), page);
    }
    int previous = 0;
    for (const std::string& chapter : chapters) {
        SCOPED_TRACE(chapter);
        ASSERT_EQ(chapterPage.count(chapter), 1u) << "does not begin a page";
        EXPECT_GT(chapterPage[chapter], previous);
        previous = chapterPage[chapter];
    }
    std::vector<std::string> menuChapters;
    std::copy_if(chapters.begin(), chapters.end(), std::back_inserter(menuChapters),
                 [](const std::string& chapter) {
                     return std::find(kMenuChapters.begin(), kMenuChapters.end(), chapter) !=
                            kMenuChapters.end();
                 });
    EXPECT_EQ(menuChapters, kMenuChapters);
}

// The captions of the labels, buttons, check boxes and group frames on a form and within its
// containers, as the form is created; the 32 output boxes and the status monitor's bit values
// are told of as a whole.
void AddControlCaptions(const ui::TWinControl& container, std::vector<std::string>& captions) {
    static const std::regex outputOrBit(R"(DOUT\d+|0|1)");
    for (const ui::TControl* control : container.Controls()) {
        const bool named = dynamic_cast<const ui::TLabel*>(control) != nullptr ||
                           dynamic_cast<const ui::TButton*>(control) != nullptr ||
                           dynamic_cast<const ui::TCheckBox*>(control) != nullptr ||
                           dynamic_cast<const ui::TGroupBox*>(control) != nullptr;
        if (named && !Squeezed(control->Caption()).empty() &&
            !std::regex_match(control->Caption(), outputOrBit)) {
            captions.push_back(control->Caption());
        }
        if (const auto* inner = dynamic_cast<const ui::TWinControl*>(control)) {
            AddControlCaptions(*inner, captions);
        }
    }
}

class HelpDocumentTextTest : public testsupport::HeadlessApplicationTest {
protected:
    // Every window's caption, the captions of its controls and every menu command, as the
    // program builds them.
    std::vector<std::string> CaptionsOfTheProgram() {
        std::unique_ptr<TForm1> main(ui::CreateForm<TForm1>(&application));
        std::vector<std::unique_ptr<ui::TForm>> forms;
        forms.emplace_back(ui::CreateForm<TFormOProgramu>(main.get()));
        forms.emplace_back(ui::CreateForm<TFormPripojeni>(main.get()));
        forms.emplace_back(ui::CreateForm<TFormNastavAdr>(main.get()));
        forms.emplace_back(ui::CreateForm<TFormNastavDOUT>(main.get()));
        forms.emplace_back(ui::CreateForm<TFormRestartModulu>(main.get()));
        forms.emplace_back(ui::CreateForm<TForm9>(main.get()));
        forms.emplace_back(ui::CreateForm<TForm15>(main.get()));
        std::vector<std::string> captions{main->Caption()};
        for (const auto& form : forms) {
            captions.push_back(form->Caption());
            AddControlCaptions(*form, captions);
        }
        std::vector<const ui::TMenuItem*> items{&main->MainMenu1->Items()};
        while (!items.empty()) {
            const ui::TMenuItem* item = items.back();
            items.pop_back();
            if (!item->Caption().empty()) {
                captions.push_back(ui::StripAccessKey(item->Caption()));
            }
            items.insert(items.end(), item->Items().begin(), item->Items().end());
        }
        return captions;
    }

    testsupport::SettingsFolder settings;
};

// The program's own texts for library load failures and unknown codes.
std::vector<std::string> BindingTexts() {
    std::vector<std::string> texts;
    for (std::uint32_t code = 100; code <= 117; ++code) {
        TextBuffer buffer{};
        ErrorText(0, code, buffer);
        texts.push_back(BufferToString(buffer));
    }
    return texts;
}

// Every text the stand-in libraries give for codes 0 to 99, in each library's wording,
// except the generic one that only names the number.
std::set<std::string> StandInLibraryTexts() {
    std::set<std::string> texts;
    for (const char* base :
         {"KXDCOM", "KXD204", "KXD310", "KXD320", "KXD330", "KXDMCOM", "KXD340Q"}) {
        for (int code = 0; code < 100; ++code) {
            std::string text = kxd::ErrorTextUtf8(code, kxd::WordingFor(base));
            if (text.rfind("Chyba ovladače č.", 0) != 0) {
                texts.insert(std::move(text));
            }
        }
    }
    return texts;
}

TEST_F(HelpDocumentTextTest, HoldsEveryCaptionAndMessageWithItsCzechLetters) {
    const std::string text = Squeezed(PdfText(kPdf));
    std::vector<std::string> expected = CaptionsOfTheProgram();
    ASSERT_GE(expected.size(), 8u + 11u); // eight windows and eleven menu commands at least
    for (std::vector<std::string> more :
         {kDialogMessages, BindingTexts(), std::vector<std::string>{"Chyba ovladače č."}}) {
        expected.insert(expected.end(), more.begin(), more.end());
    }
    const std::set<std::string> libraryTexts = StandInLibraryTexts();
    ASSERT_GE(libraryTexts.size(), 25u);
    expected.insert(expected.end(), libraryTexts.begin(), libraryTexts.end());
    for (const std::string& wanted : expected) {
        EXPECT_NE(text.find(Squeezed(wanted)), std::string::npos) << "missing: " << wanted;
    }
}

TEST(HelpDocumentTest, ShowsEveryPictureTheScreenshotToolDrawsWithItsFontsEmbedded) {
    const std::vector<std::string> shown = PictureNames(ReadFile(kSource));
    // Every form the tool draws, and each interface group of the connection dialog.
    for (const auto& entry : std::filesystem::directory_iterator(kPictures)) {
        if (entry.path().extension() == ".png") {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end())
                << name << " is not in the document";
        }
    }
    // The PDF holds each picture shown, at its full size.
    std::multiset<std::pair<int, int>> stored;
    for (const PdfPicture& picture : PdfPictures(kPdf)) {
        stored.emplace(picture.width, picture.height);
    }
    EXPECT_EQ(stored.size(), shown.size());
    for (const std::string& name : shown) {
        const std::pair<int, int> size = PngSize(kPictures + "/" + name);
        ASSERT_GT(size.first, 0) << name;
        const auto match = stored.find(size);
        ASSERT_NE(match, stored.end()) << name << " is not stored in the PDF";
        stored.erase(match);
    }
    const std::vector<PdfFont> fonts = PdfFonts(kPdf);
    ASSERT_FALSE(fonts.empty());
    for (const PdfFont& font : fonts) {
        EXPECT_TRUE(font.embedded) << font.name;
        EXPECT_NE(font.name.find("DejaVu"), std::string::npos) << font.name;
    }
}

// Leaves the first page and the first later page with a picture as PNG for a reviewer.
TEST(HelpDocumentTest, RendersItsFirstPageAndAPageWithAPictureForReview) {
    std::filesystem::remove_all(kReviewFolder);
    std::filesystem::create_directories(kReviewFolder);
    int picturePage = 0;
    for (const PdfPicture& picture : PdfPictures(kPdf)) {
        if (picture.page > 1) {
            picturePage = picture.page;
            break;
        }
    }
    ASSERT_GT(picturePage, 1);
    for (const int page : {1, picturePage}) {
        const std::string path =
            RenderPage(kPdf, page, 80, kReviewFolder + "/page-" + std::to_string(page));
        const auto [width, height] = PngSize(path);
        ASSERT_GT(width, 0) << path;
        // A4 upright: 297 mm by 210 mm.
        EXPECT_NEAR(static_cast<double>(height) / width, 297.0 / 210.0, 0.01) << path;
    }
}

} // namespace
} // namespace ostrevan::helpdoc
