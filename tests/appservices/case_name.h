// Names parameterised cases after the row's name field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tidewell {

struct CaseName {
  template <class Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace tidewell
