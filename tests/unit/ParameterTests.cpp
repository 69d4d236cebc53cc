#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace tessaline;

TEST (Parameters, HostSeesSeventeenInHostOrder)
{
    QuorvitAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 17);

    const char* ids[] = { "HQ", "POWER", "FXMODE", "CHVIB", "INSW", "INLEV", "CHINT", "VIBDEP", "VIBRATE",
                          "STEREO", "SYNC", "SPREAD", "VINT", "IGAIN", "OGAIN", "MIX", "MODS" };
    for (int i = 0; i < 17; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), ids[i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
    }
}
