// Names each row of a parameterised table after its `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tidewell::test {

struct CaseName {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace tidewell::test
