// The cube turns 0.05 degree a frame, as a running single-precision sum.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/frame.h"

namespace {

TEST(Rotation, IsARunningSingleFloatSumJustBelowAndAbove360AroundOneTurn) {
    float angle = 0.0f, sum = 0.0f;
    for (int frame = 1; frame <= 7200; ++frame) {
        angle = nextRotationAngle(angle);
        sum += 0.05f;
        ASSERT_EQ(angle, sum) << "frame " << frame;
    }
    EXPECT_LT(angle, 360.0f);
    EXPECT_GT(nextRotationAngle(angle), 360.0f);
    // Not n * 0.05 computed at once: the rounding of every step adds up.
    EXPECT_NE(angle, 7200 * 0.05f);
}

TEST(Rotation, KeepsTurningByAboutOneStepEveryFramePastTwoToTheTwentyOneDegrees) {
    // A plain growing float freezes at 2^20 degrees, where 0.05 is less than
    // half a unit in the last place. Turn the equivalent of 2^21 degrees and
    // check that every single frame still moves by 0.05 degree, modulo whole
    // turns.
    const long frames = static_cast<long>(std::ldexp(1.0, 21) / 0.05) + 1000;
    float angle = 0.0f;
    for (long frame = 0; frame < frames; ++frame) {
        const float next = nextRotationAngle(angle);
        const double step = std::remainder(static_cast<double>(next) - angle, 360.0);
        ASSERT_NEAR(step, 0.05, 0.05 * 0.01) << "frame " << frame << " at " << angle;
        angle = next;
    }
    EXPECT_GE(angle, 0.0f);
}

}  // namespace
