// Float48 arithmetic beside the same operations in double and in GNU MPFR at 40 bits, and the
// per-vertex cost of TransformPoint followed by ProjectPoint, one point at a time and many.
//
// Every benchmark runs over arrays of random operands made before timing, so nothing folds
// to a constant, and reports items per second: one item is one operation on one operand pair.
// The operations are independent of each other, so the figures are throughput.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Float48.h"
#include "Projection.h"
#include "TransformMatrix.h"

namespace {

constexpr int Count = 1024;  // operands per array; a power of two
constexpr mpfr_prec_t Precision = 40;

// The operands of every benchmark, in all three forms.
struct Operands {
  std::vector<Float48> left, right, angles;
  std::vector<double> leftDouble, rightDouble, anglesDouble;
  std::vector<Float48::Bytes> records;
  std::vector<mpfr_t> leftMpfr, rightMpfr, anglesMpfr;

  Operands() : leftMpfr(Count), rightMpfr(Count), anglesMpfr(Count) {
    std::mt19937_64 random(48);
    // Magnitudes from 2^-20 to 2^20, as geometry has them, so no result saturates or flushes.
    const auto any = [&random] {
      const auto exponent = static_cast<uint8_t>(109 + random() % 41);
      return Float48::FromParts(random() & 1, exponent, random() & Float48::FractionMask);
    };
    std::uniform_int_distribution<int32_t> degrees(-360, 360);
    for (int i = 0; i < Count; ++i) {
      left.push_back(any());
      right.push_back(any());
      angles.push_back(DegToRad * Float48(degrees(random)));
      records.push_back(any().ToBytes());
    }
    for (int i = 0; i < Count; ++i) {
      leftDouble.push_back(static_cast<double>(left[i].ToLongDouble()));
      rightDouble.push_back(static_cast<double>(right[i].ToLongDouble()));
      anglesDouble.push_back(static_cast<double>(angles[i].ToLongDouble()));
      mpfr_init2(leftMpfr[i], Precision);
      mpfr_init2(rightMpfr[i], Precision);
      mpfr_init2(anglesMpfr[i], Precision);
      mpfr_set_d(leftMpfr[i], leftDouble[i], MPFR_RNDN);
      mpfr_set_d(rightMpfr[i], rightDouble[i], MPFR_RNDN);
      mpfr_set_d(anglesMpfr[i], anglesDouble[i], MPFR_RNDN);
    }
  }
  ~Operands() {
    for (int i = 0; i < Count; ++i) {
      mpfr_clear(leftMpfr[i]);
      mpfr_clear(rightMpfr[i]);
      mpfr_clear(anglesMpfr[i]);
    }
  }
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;
};

const Operands& TheOperands() {
  static const Operands operands;
  return operands;
}

// Runs operation(i) for every operand index, once per benchmark iteration.
template <typename Operation>
void OverAll(benchmark::State& state, Operation operation) {
  for (auto _ : state) {
    for (int i = 0; i < Count; ++i) operation(i);
  }
  state.SetItemsProcessed(state.iterations() * Count);
}

template <typename Combine>
void Float48Binary(benchmark::State& state) {
  const Operands& o = TheOperands();
  const Combine combine;
  OverAll(state, [&](int i) {
    Float48 result = combine(o.left[i], o.right[i]);
    benchmark::DoNotOptimize(result);
  });
}

template <typename Combine>
void DoubleBinary(benchmark::State& state) {
  const Operands& o = TheOperands();
  const Combine combine;
  OverAll(state, [&](int i) {
    double result = combine(o.leftDouble[i], o.rightDouble[i]);
    benchmark::DoNotOptimize(result);
  });
}

// MPFR rounds to nearest at 40 bits here, its fastest way to the same precision.
template <auto Combine>
void MpfrBinary(benchmark::State& state) {
  const Operands& o = TheOperands();
  mpfr_t result;
  mpfr_init2(result, Precision);
  OverAll(state, [&](int i) {
    Combine(result, o.leftMpfr[i], o.rightMpfr[i], MPFR_RNDN);
    benchmark::DoNotOptimize(result);
  });
  mpfr_clear(result);
}

void Float48Sine(benchmark::State& state) {
  const Operands& o = TheOperands();
  OverAll(state, [&](int i) {
    Float48 result = Float48::Sin(o.angles[i]);
    benchmark::DoNotOptimize(result);
  });
}

void DoubleSine(benchmark::State& state) {
  const Operands& o = TheOperands();
  OverAll(state, [&](int i) {
    double result = std::sin(o.anglesDouble[i]);
    benchmark::DoNotOptimize(result);
  });
}

void MpfrSine(benchmark::State& state) {
  const Operands& o = TheOperands();
  mpfr_t result;
  mpfr_init2(result, Precision);
  OverAll(state, [&](int i) {
    mpfr_sin(result, o.anglesMpfr[i], MPFR_RNDN);
    benchmark::DoNotOptimize(result);
  });
  mpfr_clear(result);
}

// One item decodes a 6-byte record to a number and encodes the number back to bytes.
void Float48Record(benchmark::State& state) {
  const Operands& o = TheOperands();
  OverAll(state, [&](int i) {
    Float48 value = Float48::FromBytes(o.records[i]);
    benchmark::DoNotOptimize(value);
    Float48::Bytes bytes = value.ToBytes();
    benchmark::DoNotOptimize(bytes);
  });
}

// A double's record is its own 8 bytes.
void DoubleRecord(benchmark::State& state) {
  const Operands& o = TheOperands();
  OverAll(state, [&](int i) {
    unsigned char bytes[sizeof(double)];
    std::memcpy(bytes, &o.leftDouble[i], sizeof bytes);
    benchmark::DoNotOptimize(bytes);
    double value;
    std::memcpy(&value, bytes, sizeof value);
    benchmark::DoNotOptimize(value);
  });
}

// The same 6-byte layout read into and written from an MPFR number.
void MpfrRecord(benchmark::State& state) {
  const Operands& o = TheOperands();
  mpfr_t value, scaled;
  mpfr_init2(value, Precision);
  mpfr_init2(scaled, Precision);
  OverAll(state, [&](int i) {
    const Float48::Bytes& in = o.records[i];
    uint64_t fraction = in[5] & 0x7F;
    for (int b = 4; b >= 1; --b) fraction = (fraction << 8) | in[b];
    mpfr_set_ui_2exp(value, static_cast<unsigned long>(fraction | Float48::HiddenBit),
                     static_cast<long>(in[0]) - 168, MPFR_RNDN);
    if (in[5] & 0x80) mpfr_neg(value, value, MPFR_RNDN);
    benchmark::DoNotOptimize(value);
    const long exponent = mpfr_get_exp(value);
    mpfr_mul_2si(scaled, value, Precision - exponent, MPFR_RNDN);
    mpfr_abs(scaled, scaled, MPFR_RNDN);
    const uint64_t significand = mpfr_get_ui(scaled, MPFR_RNDN);
    Float48::Bytes out;
    out[0] = static_cast<uint8_t>(exponent + 128);
    for (int b = 1; b <= 5; ++b) out[b] = static_cast<uint8_t>(significand >> (8 * (b - 1)));
    out[5] = static_cast<uint8_t>((out[5] & 0x7F) | (mpfr_signbit(value) ? 0x80 : 0));
    benchmark::DoNotOptimize(out);
  });
  mpfr_clear(value);
  mpfr_clear(scaled);
}

// One item maps one vertex of a turned, stretched and moved object and projects it: one point
// at a time (TransformPoint, ProjectPoint), or, as the frame does, all 40 at once
// (TransformPoints, ProjectPoints).
template <bool AtOnce>
void TransformAndProject(benchmark::State& state) {
  MaxX = 639;
  MaxY = 479;
  TransformMatrix matrix;
  matrix.Scale(Float48(3) / Float48(2), Float48(17) / Float48(10), Float48(3) / Float48(2));
  matrix.Translate(-20, 15, 5);
  matrix.RotateX(37);
  matrix.RotateY(-12);
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> coordinate(-200, 200);
  std::vector<Point3D> vertices;
  for (int i = 0; i < 40; ++i) {
    vertices.push_back({coordinate(random), coordinate(random), coordinate(random)});
  }
  std::vector<Point3D> mapped(vertices.size());
  std::vector<ScreenPoint> points(vertices.size());
  const int count = static_cast<int>(vertices.size());
  for (auto _ : state) {
    if constexpr (AtOnce) {
      matrix.TransformPoints(vertices.data(), count, mapped.data());
      ProjectPoints(mapped.data(), count, points.data());
      benchmark::DoNotOptimize(points.data());
      benchmark::ClobberMemory();
    } else {
      for (const Point3D& vertex : vertices) {
        ScreenPoint point = ProjectPoint(matrix.TransformPoint(vertex));
        benchmark::DoNotOptimize(point);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Names are Operation/Kind; bench/table.py finds the figures by these names.
  benchmark::RegisterBenchmark("Add/Float48", Float48Binary<std::plus<>>);
  benchmark::RegisterBenchmark("Add/double", DoubleBinary<std::plus<>>);
  benchmark::RegisterBenchmark("Add/MPFR", MpfrBinary<&mpfr_add>);
  benchmark::RegisterBenchmark("Multiply/Float48", Float48Binary<std::multiplies<>>);
  benchmark::RegisterBenchmark("Multiply/double", DoubleBinary<std::multiplies<>>);
  benchmark::RegisterBenchmark("Multiply/MPFR", MpfrBinary<&mpfr_mul>);
  benchmark::RegisterBenchmark("Divide/Float48", Float48Binary<std::divides<>>);
  benchmark::RegisterBenchmark("Divide/double", DoubleBinary<std::divides<>>);
  benchmark::RegisterBenchmark("Divide/MPFR", MpfrBinary<&mpfr_div>);
  benchmark::RegisterBenchmark("Sine/Float48", Float48Sine);
  benchmark::RegisterBenchmark("Sine/double", DoubleSine);
  benchmark::RegisterBenchmark("Sine/MPFR", MpfrSine);
  benchmark::RegisterBenchmark("Record/Float48", Float48Record);
  benchmark::RegisterBenchmark("Record/double", DoubleRecord);
  benchmark::RegisterBenchmark("Record/MPFR", MpfrRecord);
  benchmark::RegisterBenchmark("Vertex/Float48", TransformAndProject<false>);
  benchmark::RegisterBenchmark("Vertices/Float48", TransformAndProject<true>);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
