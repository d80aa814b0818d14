// The fixture of the installation dialogue's tests: a fresh directory with
// the default settings and an empty profile, today 4 March 1991, and every
// scripted key used by the end of a test.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "system/system_date.h"
#include "console/terminal_headless.h"
#include "profile/pregnancy_record.h"
#include "ui/settings.h"
#include "../test_files.h"
#include "test_services.h"
#include "window_pages.h"

class Installation : public testing::Test {
protected:
    std::unique_ptr<TempDirectory> Dir;
    void SetUp() override {
        StartInterfaceServicesOnce();
        Dir = std::make_unique<TempDirectory>();
        HeadlessReset();
        LoadSettings();
        LoadPregnancyRecord();
        ASSERT_TRUE(SetSystemDate(1991, 3, 4));
    }
    void TearDown() override {
        // Every scripted key was used, and none was missing.
        EXPECT_TRUE(HeadlessScriptEmpty());
        EXPECT_EQ(HeadlessScriptExhausted, 0);
        Dir.reset();
    }
    static void Keys(std::initializer_list<const char*> Parts) {
        for (const char* Part : Parts) HeadlessKeys(Part);
    }
    static std::vector<int> Pages(const char* Title, int Width, int Height) {
        return PagesWithTitle(Title, Width, Height);
    }
};
