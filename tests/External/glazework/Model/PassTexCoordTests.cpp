// An explicit "all texture coordinates" binding spread over a fixed-function pass's stages: textures of
// the pass's own sheet, of the global sheet, and of the global sheet only once the pass is applied.

#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/ShaderState.h"
#include "External/glazework/Library/TexEnv.h"
#include "tests/External/glazework/Model/ShaderModelTestSupport.h"

namespace
{
// Stages: 0 in the pass's sheet, 1 in the global sheet, 2 in the global sheet with a texgen mode, 3 not
// yet anywhere.
TEST_F(ShaderModelTest, StagesOfTheGlobalSheetGetCoordinatesAlsoWhenBoundAfterTheBuild)
{
    SheetRef sheet;
    sheet->AddTexEnvProperty(ID("_Own"), Glazework::TexEnv(nullptr, nullptr, kTexDim2D, kTexGenDisabled));
    Glazework::PropertySheet* global = Glazework::GetGlobalProperties();
    global->AddTexEnvProperty(ID("_Shared"), Glazework::TexEnv(nullptr, nullptr, kTexDim2D, kTexGenDisabled));
    global->AddTexEnvProperty(ID("_Eye"), Glazework::TexEnv(nullptr, nullptr, kTexDim2D, kTexGenEyeLinear));
    Glazework::TextureStage stages[4];
    stages[0].texture = ID("_Own");
    stages[1].texture = ID("_Shared");
    stages[2].texture = ID("_Eye");
    stages[3].texture = ID("_Later");

    PassRef pass(new Pass(Pass::kNormal));
    ShaderPropertyIDList referenced;
    pass->GetState().BuildFrom(ParseFirstPassState(""), referenced);
    pass->SetTextureStages(stages, 4);
    pass->GetChannelAssignments().Bind(3, 4); // texcoord to all coordinates
    pass->GetChannelAssignments().Bind(0, 1);
    EXPECT_EQ((1u << 0) | (1u << 3), pass->GetChannels(sheet.get()));
    const ChannelAssignments& channels = pass->GetChannelAssignments();
    EXPECT_EQ(-1, channels.GetSourceForTarget(4));
    EXPECT_EQ(3, channels.GetSourceForTarget(5));
    EXPECT_EQ(3, channels.GetSourceForTarget(6));
    EXPECT_EQ(-1, channels.GetSourceForTarget(7)) << "generated coordinates need none";
    EXPECT_EQ(-1, channels.GetSourceForTarget(8));

    // A second shader sharing the pass completes its channels again; the stage still waits.
    pass->GetChannels(sheet.get());
    EXPECT_EQ(-1, channels.GetSourceForTarget(8));

    // Applying the pass before the texture exists leaves the stage without; once the global sheet holds
    // it, the next application binds it.
    ASSERT_TRUE(pass->IsSupported(sheet.get()));
    const ChannelAssignments* applied = pass->ApplyPass(sheet.get());
    ASSERT_EQ(&channels, applied);
    EXPECT_EQ(-1, channels.GetSourceForTarget(8));
    global->AddTexEnvProperty(ID("_Later"), Glazework::TexEnv(nullptr, nullptr, kTexDim2D, kTexGenDisabled));
    pass->ApplyPass(sheet.get());
    EXPECT_EQ(3, channels.GetSourceForTarget(8));
    EXPECT_EQ(-1, channels.GetSourceForTarget(7));
}
} // namespace
