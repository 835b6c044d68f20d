// Without fonts Qt draws empty boxes and reports nothing, so the tests check for them.
#include "ui/Graphics.h"
#include "ui/qt/QtConvert.h"

#include <QFontMetrics>
#include <QString>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace ostrevan::gui {
namespace {

// Lists fonts with an empty pattern, which matches every font, asking only for the family; the
// objects are freed in reverse order of creation.
TEST(FontsTest, FontconfigFindsAtLeastOneFont) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcPattern* any = FcPatternCreate();
    FcObjectSet* names = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(config, any, names);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(fonts->nfont, 0) << "no fonts installed: install fonts-dejavu-core";
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(names);
    FcPatternDestroy(any);
    FcConfigDestroy(config);
}

// The default model font must convert to an 11-pixel font whose metrics hold every listed Czech
// accented letter, lower and upper case; a missing glyph is drawn as an empty box.
TEST(FontsTest, DialogFontDrawsEveryCzechLetterAtElevenPixels) {
    const QFont font = ui::qt::ToQFont(ui::TFont{});
    EXPECT_EQ(font.pixelSize(), 11);
    const QFontMetrics metrics(font);
    const QString letters = QString::fromUtf8("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    for (const QChar letter : letters) {
        EXPECT_TRUE(metrics.inFontUcs4(letter.unicode())) << QString(letter).toStdString();
    }
}

} // namespace
} // namespace ostrevan::gui
