/*
 * Checks that a new UI starts unstopped and that run and declare leave its flag, call record and
 * zone unchanged.
 */
#include <gtest/gtest.h>

#include "tests/support/recording_ui.h"

namespace {

TEST(UiTest, FlagStartsFalseAndRunAndDeclareDoNothing) {
  RecordingUI ui;
  static_assert(sizeof ui.bStopped == 1, "the flag is one byte");
  EXPECT_FALSE(ui.bStopped);
  // Starts nonzero so that a stray store of 0 by declare would fail the comparison with 3.0 below.
  float zone = 3.0f;
  UI& base = ui;
  base.run();
  base.declare(&zone, "key", "value");
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(3.0f, zone);
  EXPECT_FALSE(ui.bStopped);
}

}  // namespace
