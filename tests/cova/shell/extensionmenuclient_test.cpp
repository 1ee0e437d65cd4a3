// What the plug-in tells a host about its editor view.
#include "cova/shell/covaextensionmenuclient.h"

#include <gtest/gtest.h>

namespace {

TEST(CovaExtensionMenuClient, OffersTheEditorViewAndNothingElse)
{
    const CovaExtensionMenuClient client;
    struct Case
    {
        const char* name;
        bool has;
    };
    // Names compare exactly, so the lower-case spelling and the empty name are not found.
    const Case cases[] = {
        {"EditorCovaView", true},
        {"", false},
        {"editorcovaview", false},
        {"MOX Cloud", false},
        {"Orvanta", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.hasMenuItem(c.name), c.has);
        // Expected in each row, so the flag is false even for the one item that is offered.
        EXPECT_FALSE(client.menuItemFlag(c.name));
    }
}

} // namespace
