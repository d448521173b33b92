// Float48 values as the tests write and show them: read from a decimal, and shown byte by byte.
// For test programs that link the geometry room.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Float48.h"

// The nearest Float48 to the decimal; a text that does not read is a failure of the test.
inline Float48 Decimal(const char* text) {
  Float48 value;
  EXPECT_EQ(Float48::Parse(text, value), Float48::ParseStatus::Ok) << text;
  return value;
}

// The six bytes in hexadecimal, byte 0 first: "81 00 00 00 00 40".
inline std::string Hex(Float48 value) {
  std::string out;
  char byte[4];
  for (const uint8_t b : value.ToBytes()) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    out += byte;
  }
  out.pop_back();
  return out;
}
