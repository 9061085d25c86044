// Names parameterised cases after the `name` member of their row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tidewell::formats {

struct CaseName {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace tidewell::formats
