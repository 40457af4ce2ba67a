#include "terminal/title_image.h"

#include <gtest/gtest.h>

namespace {

// Kitty graphics before sixel; never a picture on the Linux console, which
// cannot show one whatever it is said to speak.
TEST(TitleImage, ThePictureEachTerminalIsSent) {
    struct Case {
        const char* name;
        bool linuxConsole, kitty, sixel;
        TitleImage want;
    };
    const Case cases[] = {
        {"neither protocol", false, false, false, TitleImage::None},
        {"sixel alone", false, false, true, TitleImage::Sixel},
        {"kitty alone", false, true, false, TitleImage::Kitty},
        {"both: kitty", false, true, true, TitleImage::Kitty},
        {"the Linux console, said to speak sixel", true, false, true, TitleImage::None},
        {"the Linux console, said to speak both", true, true, true, TitleImage::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.linuxConsole = c.linuxConsole;
        traits.kitty = c.kitty;
        traits.sixel = c.sixel;
        EXPECT_EQ(titleImageFor(traits), c.want);
        EXPECT_EQ(takesPictures(traits), c.want != TitleImage::None);
    }
}

}  // namespace
