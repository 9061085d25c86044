// Names each row of a parameterised table after its `label` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace wirelet::test {

struct ByLabel {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.label;
  }
};

}  // namespace wirelet::test
