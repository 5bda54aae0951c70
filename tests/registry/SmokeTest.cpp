/*
 * Checks that the comic delegate can be built, initialised and awakened.
 */
#include "registry/CBComicApplicationDelegate.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { cv::CBComicApplicationDelegate d; d.init(); d.awakeFromNib(); }
