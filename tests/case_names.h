// Names the cases of a parameterised test after their Name field, so that
// test listings and failures read "Fifo" rather than "/3".
#pragma once
#include <gtest/gtest.h>

#include <string>

struct NamedAfterCase {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& Info) const {
        return Info.param.Name;
    }
};
