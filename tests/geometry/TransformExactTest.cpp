// TransformPoint, the matrix edits and ProjectPoint, and their forms for many points at once,
// bit for bit against the same formulas worked out with GNU MPFR by the format's rounding:
// the sums in the order shown, the products grouped as the projection groups them.
// Regrouping changes only the last bits, so the matrices and points are random with every
// entry non-zero, and the projection is also given points found where the grouping decides
// which pixel a coordinate rounds to.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MpfrReference.h"
#include "Projection.h"
#include "TransformMatrix.h"

namespace {

using R = MpfrArithmetic;
using Matrix = std::array<Float48, 12>;

// Each coordinate by the fewest digits that read back to its bytes.
std::string Describe(const Point3D& p) {
  return "(" + p.X.ToString() + ", " + p.Y.ToString() + ", " + p.Z.ToString() + ")";
}

std::string Describe(const ScreenPoint& p) {
  return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

// What was asked, what came and what was expected.
template <typename T>
std::string Mismatch(const std::string& what, const T& actual, const T& expected) {
  return what + " gives " + Describe(actual) + ", expected " + Describe(expected);
}

// x' = ((x m0 + y m3) + z m6) + m9, and likewise for columns Y and Z.
Point3D ReferenceMap(const Matrix& m, const Point3D& p) {
  const auto column = [&](int c) {
    return R::Add(R::Add(R::Add(R::Multiply(p.X, m[c]), R::Multiply(p.Y, m[3 + c])),
                         R::Multiply(p.Z, m[6 + c])),
                  m[9 + c]);
  };
  return {column(0), column(1), column(2)};
}

// X = MaxX div 2 + Round((f x) kx), Y = MaxY div 2 + Round(((-y) f) ky), f = 500 / (500 - z),
// each sum kept to its low 16 bits.
ScreenPoint ReferenceProject(const Point3D& p, uint16_t maxX, uint16_t maxY) {
  const Float48 f = R::Divide(500, R::Subtract(500, p.Z));
  const Float48 kx = R::Divide(maxX, 1000), ky = R::Divide(maxY, 1000);
  const auto low16 = [](int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
  return {low16(maxX / 2 + int64_t{R::Round(R::Multiply(R::Multiply(f, p.X), kx))}),
          low16(maxY / 2 + int64_t{R::Round(R::Multiply(R::Multiply(-p.Y, f), ky))})};
}

// The rotation formulas, with the sine and cosine the matrix itself uses: their algorithm is
// free, only what is done with them is fixed.
void ReferenceRotate(Matrix& m, int axis, Float48 degrees) {
  const Float48 radians = R::Multiply(DegToRad, degrees);
  const Float48 s = Float48::Sin(radians), c = Float48::Cos(radians);
  for (int row = 0; row < 4; ++row) {
    Float48* e = &m[row * 3];
    const Float48 x = e[0], y = e[1], z = e[2];
    switch (axis) {
      case 0:  // (b, d) = (Y, Z): b' = b c - d s; d' = b s + d c
        e[1] = R::Subtract(R::Multiply(y, c), R::Multiply(z, s));
        e[2] = R::Add(R::Multiply(y, s), R::Multiply(z, c));
        break;
      case 1:  // (a, d) = (X, Z): a' = a c + d s; d' = d c - a s
        e[0] = R::Add(R::Multiply(x, c), R::Multiply(z, s));
        e[2] = R::Subtract(R::Multiply(z, c), R::Multiply(x, s));
        break;
      default:  // (a, b) = (X, Y): a' = a c - b s; b' = a s + b c
        e[0] = R::Subtract(R::Multiply(x, c), R::Multiply(y, s));
        e[1] = R::Add(R::Multiply(x, s), R::Multiply(y, c));
        break;
    }
  }
}

// Non-zero values of either sign between 2^low and 2^high with all 39 fraction bits random.
class Values {
 public:
  explicit Values(uint64_t seed) : random_(seed) {}
  Float48 Any(int low, int high) {
    const int exponent = 129 + low + static_cast<int>(random_() % (high - low + 1));
    return Float48::FromParts(random_() & 1, static_cast<uint8_t>(exponent),
                              random_() & Float48::FractionMask);
  }
  Point3D Point(int low, int high) { return {Any(low, high), Any(low, high), Any(low, high)}; }
  Matrix Entries(int low, int high) {
    Matrix m;
    for (Float48& e : m) e = Any(low, high);
    return m;
  }
  int Below(int n) { return static_cast<int>(random_() % n); }

 private:
  std::mt19937_64 random_;
};

class TransformExactTest : public testing::Test {
 protected:
  void SetUp() override {
    MaxX = 639;
    MaxY = 479;
  }
  void TearDown() override {
    MaxX = savedX_;
    MaxY = savedY_;
  }

  // Counts mismatches and shows the first few in full.
  template <typename T>
  void Check(const T& actual, const T& expected, const std::string& what) {
    if (actual == expected) return;
    if (++mismatches_ <= 5) ADD_FAILURE() << what;
  }
  int mismatches_ = 0;

 private:
  uint16_t savedX_ = MaxX, savedY_ = MaxY;
};

// Every entry non-zero and of like magnitudes, so the terms of a sum overlap and any other
// order of adding them rounds differently in a good share of the cases.
TEST_F(TransformExactTest, TransformPointAddsTheTermsInTheOrderShown) {
  Values values(0x7472616E73);
  for (int i = 0; i < 20000; ++i) {
    TransformMatrix m;
    m.M = values.Entries(-4, 8);
    const Point3D p = values.Point(-4, 8);
    const Point3D expected = ReferenceMap(m.M, p);
    const Point3D actual = m.TransformPoint(p);
    Check(actual, expected, Mismatch("TransformPoint of " + Describe(p), actual, expected));
  }
  EXPECT_EQ(mismatches_, 0);
}

// Chains of edits with turns about different axes, each checked against the same chain worked
// out by the formulas, then the points it maps and the pixels they project to.
TEST_F(TransformExactTest, EditsAndTurnsAboutSeveralAxesMatchTheFormulas) {
  Values values(0x7475726E73);
  const char* const names[] = {"Translate", "Scale", "RotateX", "RotateY", "RotateZ"};
  for (int chain = 0; chain < 300; ++chain) {
    TransformMatrix m;
    Matrix expected = m.M;
    std::string edits;
    for (int step = 0; step < 12; ++step) {
      // Each chain turns about all three axes; other steps are drawn at random.
      const int edit = step < 3 ? 2 + step : values.Below(5);
      edits += std::string(names[edit]) + " ";
      if (edit == 0) {
        const Point3D t = values.Point(0, 8);
        m.Translate(t.X, t.Y, t.Z);
        for (int c = 0; c < 3; ++c) expected[9 + c] = R::Add(expected[9 + c], (&t.X)[c]);
      } else if (edit == 1) {
        const Point3D s = values.Point(-1, 1);
        m.Scale(s.X, s.Y, s.Z);
        for (int e = 0; e < 12; ++e) expected[e] = R::Multiply(expected[e], (&s.X)[e % 3]);
      } else {
        const Float48 degrees = values.Any(-2, 8);
        (m.*(edit == 2   ? &TransformMatrix::RotateX
             : edit == 3 ? &TransformMatrix::RotateY
                         : &TransformMatrix::RotateZ))(degrees);
        ReferenceRotate(expected, edit - 2, degrees);
      }
    }
    for (int e = 0; e < 12; ++e) {
      Check(m.M[e], expected[e],
            edits + ": m" + std::to_string(e) + " is " + m.M[e].ToString() + ", expected " +
                expected[e].ToString());
    }
    for (int i = 0; i < 20; ++i) {
      const Point3D p = values.Point(-2, 8);
      const Point3D mapped = m.TransformPoint(p), expectedPoint = ReferenceMap(m.M, p);
      Check(mapped, expectedPoint,
            Mismatch(edits + ": TransformPoint of " + Describe(p), mapped, expectedPoint));
      const ScreenPoint pixel = ProjectPoint(mapped);
      const ScreenPoint expectedPixel = ReferenceProject(mapped, 639, 479);
      Check(pixel, expectedPixel,
            Mismatch(edits + ": ProjectPoint of " + Describe(mapped), pixel, expectedPixel));
    }
  }
  EXPECT_EQ(mismatches_, 0);
}

// Offsets next to n + 1/2 pixels, where the last bit of the product decides the pixel. Each
// found point is one where grouping the three factors of a coordinate in another way gives
// another pixel; the projection must group them as the rule does at every one of them.
TEST_F(TransformExactTest, ProjectPointGroupsTheProductsAsTheRuleDoes) {
  struct Found {
    Point3D point;
    const char* grouping;
  };
  std::vector<Found> found;
  int otherGroupings[4] = {};
  Values values(0x70726F6A);
  for (int i = 0; i < 400; ++i) {
    const bool alongX = i % 2 == 0;
    const Float48 z = values.Any(0, 8);  // both signs: in front of and behind the screen plane
    const Float48 f = R::Divide(500, R::Subtract(500, z));
    const Float48 k = R::Divide(alongX ? 639 : 479, 1000);
    const Float48 half = R::Add(values.Below(300) - 150, Float48(1) / Float48(2));
    const Float48 guess = R::Divide(half, R::Multiply(f, k));
    for (int64_t step = -40; step <= 40; ++step) {
      // u is x, or -y; as the rule groups the factors, and the other two ways.
      const Float48 u = Float48::FromParts(guess.Negative(), guess.Exponent(),
                                           (guess.Fraction() + step) & Float48::FractionMask);
      const Float48 v = alongX ? u : -u;
      const int32_t rule = R::Round(R::Multiply(R::Multiply(f, u), k));
      const int32_t others[] = {R::Round(R::Multiply(f, R::Multiply(u, k))),
                                R::Round(R::Multiply(u, R::Multiply(f, k)))};
      for (int g = 0; g < 2; ++g) {
        if (others[g] == rule) continue;
        ++otherGroupings[(alongX ? 0 : 2) + g];
        found.push_back(
            {alongX ? Point3D{v, 7, z} : Point3D{7, v, z}, g == 0 ? "f (u k)" : "u (f k)"});
      }
    }
  }
  // The search must have found points for every other grouping on both axes.
  for (const int count : otherGroupings) ASSERT_GT(count, 3);
  // ProjectPoints is given them all at once, so each comes first and second of a pair.
  std::vector<Point3D> points;
  for (const Found& c : found) points.push_back(c.point);
  points.insert(points.begin() + 1, Origin);
  std::vector<ScreenPoint> pixels(points.size());
  ProjectPoints(points.data(), static_cast<int>(points.size()), pixels.data());
  for (size_t i = 0; i < found.size(); ++i) {
    const Found& c = found[i];
    const ScreenPoint pixel = ProjectPoint(c.point);
    const ScreenPoint expected = ReferenceProject(c.point, 639, 479);
    const std::string where = Describe(c.point) + " (where " + c.grouping + " differs)";
    Check(pixel, expected, Mismatch("ProjectPoint of " + where, pixel, expected));
    const ScreenPoint batch = pixels[i == 0 ? 0 : i + 1];
    Check(batch, expected, Mismatch("ProjectPoints of " + where, batch, expected));
  }
  EXPECT_EQ(mismatches_, 0) << "of " << found.size() << " points";
}

// The mappings of many points at once give each point's bits of the one-point forms, for
// every count up to a few pairs and the odd point left at the end, eye plane included.
TEST_F(TransformExactTest, ManyPointsAtOnceMatchTheFormulas) {
  Values values(0x6D616E79);
  for (int round = 0; round < 400; ++round) {
    TransformMatrix m;
    m.M = values.Entries(-4, 8);
    const int count = 1 + round % 7;
    std::vector<Point3D> points(count);
    for (Point3D& p : points) p = values.Point(-4, 8);
    std::vector<Point3D> mapped(count);
    m.TransformPoints(points.data(), count, mapped.data());
    // The last one lies on the eye plane now and then.
    if (round % 5 == 0) mapped[count - 1].Z = ViewDistance;
    std::vector<ScreenPoint> pixels(count);
    ProjectPoints(mapped.data(), count, pixels.data());
    for (int i = 0; i < count; ++i) {
      const std::string which = " of point " + std::to_string(i + 1) + " of " +
                                std::to_string(count) + ", " + Describe(points[i]);
      const Point3D expected = ReferenceMap(m.M, points[i]);
      if (!(round % 5 == 0 && i == count - 1)) {
        Check(mapped[i], expected, Mismatch("TransformPoints" + which, mapped[i], expected));
      }
      const ScreenPoint expectedPixel = ReferenceProject(mapped[i], 639, 479);
      Check(pixels[i], expectedPixel, Mismatch("ProjectPoints" + which, pixels[i], expectedPixel));
    }
  }
  EXPECT_EQ(mismatches_, 0);
}

// Numbers of the kinds where the many-point forms, which carry the operations as doubles,
// have their special paths: ends of the exponent range, zeros, fractions of few bits whose
// products are exact halves, and sums built so that the alignment rule decides the result.
class EdgeValues {
 public:
  explicit EdgeValues(uint64_t seed) : random_(seed) {}

  int Between(int low, int high) {  // inclusive
    return low + static_cast<int>(random_() % static_cast<uint64_t>(high - low + 1));
  }
  bool Negative() { return (random_() & 1) != 0; }
  uint64_t Fraction() {
    switch (Between(0, 5)) {
      case 0:
        return 0;
      case 1:
        return Float48::FractionMask;
      case 2:  // a few high bits: 13 significant bits or fewer
        return (random_() << 27) & Float48::FractionMask;
      default:
        return random_() & Float48::FractionMask;
    }
  }
  // Zero now and then, otherwise between 2^low and 2^high, ends of the format clipped.
  Float48 Any(int low, int high) {
    if (Between(0, 9) == 0) return Float48();
    const int exponent = std::clamp(Float48::Bias + Between(low, high), 1, 255);
    return Float48::FromParts(Negative(), static_cast<uint8_t>(exponent), Fraction());
  }
  Point3D Point(int low, int high) { return {Any(low, high), Any(low, high), Any(low, high)}; }
  Float48 Power(int k, bool negative) {
    return Float48::FromParts(negative, static_cast<uint8_t>(Float48::Bias + k), 0);
  }
  // count * 2^scale, exactly where count has 40 significant bits or fewer.
  Float48 Units(uint64_t count, int scale, bool negative) {
    const long double value = std::ldexp(static_cast<long double>(count), scale);
    return Float48::FromLongDouble(negative ? -value : value);
  }
  uint64_t Bits(int count) { return count == 0 ? 0 : random_() >> (64 - count); }

 private:
  std::mt19937_64 random_;
};

// TransformPoints against TransformPoint, point for point, where its special paths lie.
TEST_F(TransformExactTest, ManyPointsAtOnceMatchOnePointAtATimeAtTheEdges) {
  EdgeValues values(0x65646765);
  struct Case {
    const char* name;
    std::function<void(Matrix&, std::vector<Point3D>&)> make;
  };
  const Case cases[] = {
      // Entries and coordinates on both sides of the range that the doubles are used for.
      {"across the ends of the safe range",
       [&](Matrix& m, std::vector<Point3D>& points) {
         for (Float48& e : m) e = values.Any(-48, 68);
         for (Point3D& p : points) p = values.Point(-48, 68);
       }},
      // Zero products of either sign, summed to zero.
      {"zeros",
       [&](Matrix& m, std::vector<Point3D>& points) {
         for (Float48& e : m) e = values.Between(0, 1) == 0 ? Float48() : values.Any(-4, 4);
         for (Point3D& p : points) {
           p = values.Between(0, 1) == 0 ? Origin : Point3D{values.Any(-4, 4), 0, 0};
         }
       }},
      // Products and sums that saturate at the largest magnitude or flush to zero.
      {"results beyond the format's range",
       [&](Matrix& m, std::vector<Point3D>& points) {
         const bool high = values.Between(0, 1) == 0;
         for (Float48& e : m) e = high ? values.Any(60, 126) : values.Any(-128, -60);
         for (Point3D& p : points) p = high ? values.Point(40, 126) : values.Point(-128, -40);
       }},
      // Integers times full-width entries, and entries like 1.5, are exact products, many of
      // them halves.
      {"integers and short entries",
       [&](Matrix& m, std::vector<Point3D>& points) {
         for (Float48& e : m) {
           e = values.Between(0, 2) == 0 ? Float48(values.Between(-12, 12)) / Float48(8)
                                         : values.Any(-4, 4);
         }
         for (Point3D& p : points) {
           p = {values.Between(-5000, 5000), values.Between(-5000, 5000),
                values.Between(-5000, 5000)};
         }
       }},
      // Column X sums z m6 and then m9 = +-2^k, the term 41 exponents below it and of the
      // other sign: the rule keeps 2^k, rounding the sum would give the number below it.
      {"a term 41 exponents below a power of two",
       [&](Matrix& m, std::vector<Point3D>& points) {
         for (Float48& e : m) e = values.Any(-4, 4);
         const int k = values.Between(-10, 20);
         const bool negative = values.Negative();
         m[6] = values.Between(0, 1) == 0 ? Float48(1) : Float48(3) / Float48(2);
         m[9] = values.Power(k, negative);
         for (Point3D& p : points) {
           const Float48 term = Float48::FromParts(
               !negative, static_cast<uint8_t>(Float48::Bias + k - values.Between(40, 42)),
               values.Fraction());
           p = {Float48(), Float48(), term / m[6]};
         }
       }},
      // Column X sums z and then m9 = 1.xxx, the term g exponents below it such that the
      // aligned term puts the sum exactly halfway between two numbers while the bits the
      // alignment drops pull the exact sum below the half.
      {"aligned sums exactly halfway",
       [&](Matrix& m, std::vector<Point3D>& points) {
         for (Float48& e : m) e = values.Any(-4, 4);
         m[6] = 1;
         const bool negative = values.Negative();
         m[9] = Float48::FromParts(negative, Float48::Bias, values.Fraction());
         for (Point3D& p : points) {
           // (2j + 1) 2^-40 in [2^-g, 2^(1 - g)) is the aligned term, t 2^(-g - 39) dropped.
           const int g = values.Between(9, 40);
           const uint64_t odd = (uint64_t{1} << (40 - g)) | values.Bits(40 - g) | 1;
           const uint64_t dropped = values.Bits(g - 8);
           p = {Float48(), Float48(), values.Units((odd << (g - 1)) | dropped, -g - 39, !negative)};
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 3000; ++round) {
      TransformMatrix m;
      std::vector<Point3D> points(2 + round % 7);
      c.make(m.M, points);
      std::vector<Point3D> mapped(points.size());
      m.TransformPoints(points.data(), static_cast<int>(points.size()), mapped.data());
      for (size_t i = 0; i < points.size(); ++i) {
        const Point3D expected = m.TransformPoint(points[i]);
        Check(mapped[i], expected,
              Mismatch("TransformPoints of " + Describe(points[i]), mapped[i], expected));
      }
    }
  }
  EXPECT_EQ(mismatches_, 0);
}

// ProjectPoints against ProjectPoint, point for point, where its special paths lie.
TEST_F(TransformExactTest, ManyPointsProjectedAtOnceMatchOnePointAtATimeAtTheEdges) {
  EdgeValues values(0x65796573);
  std::vector<Float48> halfway;  // about one z in 8192
  while (halfway.size() < 40) {
    const Float48 z = values.Any(-4, 9);
    const long double divisor = (ViewDistance - z).ToLongDouble();
    if (divisor == 0) continue;
    const double quotient = 500.0 / static_cast<double>(divisor);
    uint64_t bits;
    std::memcpy(&bits, &quotient, sizeof bits);
    if ((bits & 0x1FFF) == 0x1000) halfway.push_back(z);
  }
  struct Case {
    const char* name;
    std::function<Point3D()> make;
  };
  const Case cases[] = {
      {"across the ends of the safe range", [&] { return values.Point(-48, 68); }},
      // The divisor 500 - z is zero or tiny, and the factor saturates or is huge.
      {"on and near the eye plane",
       [&] {
         const Float48 near = values.Between(0, 2) == 0 ? Float48() : values.Any(-45, 2);
         return Point3D{values.Any(-4, 12), values.Any(-4, 12), ViewDistance + near};
       }},
      // Quarters and halves on screens whose scales are powers of two put offsets exactly
      // halfway between two integers.
      {"offsets at halves",
       [&] {
         const int z[] = {0, -500, 250, 375};
         return Point3D{Float48(values.Between(-4000, 4000)) / Float48(4),
                        Float48(values.Between(-4000, 4000)) / Float48(4), z[values.Between(0, 3)]};
       }},
      // Offsets next to +-2^31, where Round saturates.
      {"offsets at the ends of 32 bits",
       [&] {
         const auto edge = [&] {
           return (Float48(values.Between(-8, 8)) / Float48(2) + values.Power(31, false)) *
                  (values.Negative() ? Float48(-1) : Float48(1));
         };
         return Point3D{edge(), edge(), 0};
       }},
      // Integer coordinates times a full-width factor are exact products, many of them halves.
      {"integer coordinates",
       [&] {
         return Point3D{values.Between(-5000, 5000), values.Between(-5000, 5000),
                        values.Between(-5000, 499)};
       }},
      // Divisors for which the double quotient 500 / (500 - z) lies exactly halfway.
      {"quotients whose double lies halfway",
       [&] {
         return Point3D{values.Any(-4, 9), values.Any(-4, 9),
                        halfway[static_cast<size_t>(values.Between(0, 39))]};
       }},
  };
  const uint16_t screens[][2] = {{639, 479}, {1000, 500}, {2000, 250}, {65535, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 1000; ++round) {
      MaxX = screens[round % 5][0];
      MaxY = screens[round % 5][1];
      std::vector<Point3D> points(1 + round % 8);
      for (Point3D& p : points) p = c.make();
      std::vector<ScreenPoint> pixels(points.size());
      ProjectPoints(points.data(), static_cast<int>(points.size()), pixels.data());
      for (size_t i = 0; i < points.size(); ++i) {
        const ScreenPoint expected = ProjectPoint(points[i]);
        Check(pixels[i], expected,
              Mismatch("ProjectPoints of " + Describe(points[i]) + " on " + std::to_string(MaxX) +
                           " x " + std::to_string(MaxY),
                       pixels[i], expected));
      }
    }
  }
  EXPECT_EQ(mismatches_, 0);
}

// What MapAndProjectPoints would give without its bound: the same operations in doubles,
// each offset rounded as it comes.
ScreenPoint InDoublesAlone(const Matrix& m, const Point3D& p, uint16_t maxX, uint16_t maxY) {
  const auto d = [](Float48 v) { return static_cast<double>(v.ToLongDouble()); };
  const double x = d(p.X), y = d(p.Y), z = d(p.Z);
  const auto column = [&](int c) {
    return ((x * d(m[c]) + y * d(m[3 + c])) + z * d(m[6 + c])) + d(m[9 + c]);
  };
  const double f = 500 / (500 - column(2));
  const double kx = d(Float48(maxX) / ViewWidth), ky = d(Float48(maxY) / ViewWidth);
  const auto round = [](double v) { return static_cast<int32_t>(std::floor(v + 0.5)); };
  return {Low16(maxX / 2 + round((f * column(0)) * kx)),
          Low16(maxY / 2 + round((-column(1) * f) * ky))};
}

// A matrix as the demo's are: stretched, moved a little and turned about two axes.
TransformMatrix DemoLike(Values& values) {
  TransformMatrix m;
  m.Scale(Float48(3) / Float48(2), Float48(17) / Float48(10), Float48(3) / Float48(2));
  m.Translate(values.Any(-4, 2), values.Any(-4, 2), values.Any(-4, 2));
  m.RotateX(values.Below(360));
  m.RotateY(values.Below(360));
  return m;
}

// The filter against the exact path, point for point, and where it must fall back to it: on
// the demo's kind of turns (never), on points whose offset lies on or around a half pixel
// (on the halves always, around them where the bound cannot tell), and at the edges where the
// bound does not hold (out of range, the eye plane, the ends of 32 bits).
TEST_F(TransformExactTest, MappedAndProjectedInDoublesMatchTheExactPath) {
  Values values(0x66696C74);
  EdgeValues edges(0x656467);
  struct Found {
    TransformMatrix matrix;
    std::vector<Point3D> points;
  };
  // Points near halves: for a matrix and a half h, the x (or y) that puts the offset on h
  // exactly, worked out in long double, then the Float48 numbers around it, one unit of the
  // last place apart.
  // With a large translation the coordinate that puts the offset on a half is large too, and
  // the terms of the sum cancel down to a small coordinate: its errors are largest there. Far
  // out, the translation is large and the coordinates small, and the half is one near the
  // offset the translation gives: the errors are those of the translation's row.
  enum class Near { Centre, Cancelling, FarOut };
  const auto nearHalves = [&](bool demoLike, Near near) {
    Found found{demoLike ? DemoLike(values) : TransformMatrix{}, {}};
    if (!demoLike) found.matrix.M = values.Entries(-3, 1);
    if (near == Near::Cancelling) {
      found.matrix.Translate(values.Any(10, 16), values.Any(10, 16), values.Any(6, 12));
    }
    if (near == Near::FarOut) found.matrix.Translate(values.Any(10, 14), values.Any(10, 14), 0);
    const auto L = [](Float48 v) { return v.ToLongDouble(); };
    const Matrix& m = found.matrix.M;
    const long double kx = L(Float48(639) / ViewWidth), ky = L(Float48(479) / ViewWidth);
    const bool alongX = values.Below(2) == 0;
    const int high = near == Near::FarOut ? 0 : 7;
    const Float48 other = values.Any(-2, high), z = values.Any(-2, high);
    long double h = values.Below(400) - 200 + 0.5L;
    long double guess;
    if (alongX) {  // y = other
      const long double a = L(other) * L(m[3]) + L(z) * L(m[6]) + L(m[9]);
      const long double b = L(other) * L(m[5]) + L(z) * L(m[8]) + L(m[11]);
      if (near == Near::FarOut) h = std::floor(500 * a * kx / (500 - b)) + values.Below(5) - 1.5L;
      guess = (h * (500 - b) - 500 * a * kx) / (500 * L(m[0]) * kx + h * L(m[2]));
    } else {  // x = other
      const long double c = L(other) * L(m[1]) + L(z) * L(m[7]) + L(m[10]);
      const long double b = L(other) * L(m[2]) + L(z) * L(m[8]) + L(m[11]);
      if (near == Near::FarOut) h = std::floor(-500 * c * ky / (500 - b)) + values.Below(5) - 1.5L;
      guess = (h * (500 - b) + 500 * c * ky) / (h * L(m[5]) - 500 * L(m[4]) * ky);
    }
    const Float48 centre = Float48::FromLongDouble(guess);
    for (int64_t step = -24; step <= 24; ++step) {
      const Float48 u = Float48::FromParts(centre.Negative(), centre.Exponent(),
                                           (centre.Fraction() + step) & Float48::FractionMask);
      found.points.push_back(alongX ? Point3D{u, other, z} : Point3D{other, u, z});
    }
    return found;
  };
  struct Case {
    const char* name;
    std::function<Found()> make;
    bool mustFallBack;  // at least once over the rounds; never where false
  };
  const Case cases[] = {
      {"the demo's kind of turns",
       [&] {
         Found found{DemoLike(values), {}};
         for (int i = 0; i < 40; ++i) found.points.push_back(values.Point(-2, 7));
         return found;
       },
       false},
      {"around halves, demo-like matrices", [&] { return nearHalves(true, Near::Centre); }, true},
      {"around halves, random matrices", [&] { return nearHalves(false, Near::Centre); }, true},
      {"around halves, terms that cancel", [&] { return nearHalves(false, Near::Cancelling); },
       true},
      {"around halves far out, a large translation",
       [&] { return nearHalves(false, Near::FarOut); }, true},
      {"on halves: quarters on a screen of 1000 x 1000",
       [&] {
         Found found;
         found.matrix.Translate(Float48(values.Below(9)) / Float48(4), 0, 0);
         for (int i = 0; i < 8; ++i) {
           found.points.push_back({Float48(values.Below(4000) - 2000) / Float48(4),
                                   Float48(values.Below(4000) - 2000) / Float48(4), 0});
         }
         return found;
       },
       true},
      {"across the ends of the range",
       [&] {
         Found found;
         for (Float48& e : found.matrix.M) e = edges.Any(-48, 68);
         for (int i = 0; i < 8; ++i) found.points.push_back(edges.Point(-48, 68));
         return found;
       },
       true},
      {"near the eye plane",
       [&] {
         Found found{DemoLike(values), {}};
         found.matrix.M[11] = ViewDistance;
         for (int i = 0; i < 8; ++i) {
           found.points.push_back({values.Any(-4, 8), values.Any(-4, 8), edges.Any(-45, 2)});
         }
         return found;
       },
       true},
      {"offsets at the ends of 32 bits",
       [&] {
         Found found;
         for (int i = 0; i < 8; ++i) {
           const auto edge = [&] {
             return (Float48(edges.Between(-8, 8)) / Float48(2) + edges.Power(31, false)) *
                    (edges.Negative() ? Float48(-1) : Float48(1));
           };
           found.points.push_back({edge(), edge(), 0});
         }
         return found;
       },
       true},
  };
  int alone = 0;  // points where the doubles alone would give another pixel
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool onHalves = std::string(c.name).rfind("on halves", 0) == 0;
    MaxX = onHalves ? 1000 : 639;
    MaxY = onHalves ? 1000 : 479;
    int worked = 0;
    for (int round = 0; round < 400; ++round) {
      const Found found = c.make();
      const int count = static_cast<int>(found.points.size());
      std::vector<ScreenPoint> pixels(found.points.size());
      worked += MapAndProjectPoints(found.matrix, found.points.data(), count, pixels.data());
      for (int i = 0; i < count; ++i) {
        const Point3D& p = found.points[static_cast<size_t>(i)];
        const ScreenPoint expected = ProjectPoint(found.matrix.TransformPoint(p));
        Check(pixels[static_cast<size_t>(i)], expected,
              Mismatch("MapAndProjectPoints of " + Describe(p), pixels[static_cast<size_t>(i)],
                       expected));
        alone += !(InDoublesAlone(found.matrix.M, p, MaxX, MaxY) == expected);
      }
    }
    if (c.mustFallBack) {
      EXPECT_GT(worked, 0);
    } else {
      EXPECT_EQ(worked, 0);
    }
  }
  EXPECT_EQ(mismatches_, 0);
  // The points around halves hold some where the doubles alone round the other way, so a
  // bound too small shows as a mismatch above.
  EXPECT_GT(alone, 20);
}

}  // namespace
