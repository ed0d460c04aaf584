/*
 * Checks Variant's strict accessors, its VB-style conversions with the error numbers they raise,
 * and Array bounds, copying as values, transposition and ReDim Preserve. Each expected error
 * number is compared with what ErrorNumberOf reports for a call.
 */
#include "platform/vb/variant.h"

#include <gtest/gtest.h>

#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "testing/vb_errors.h"

namespace vb {
namespace {

using testkit::ErrorNumberOf;

TEST(Variant, StrictAccessorsRaiseTypeMismatch) {
  Variant text("12");
  EXPECT_EQ(text.GetString(), "12");
  EXPECT_EQ(ErrorNumberOf([&] { text.GetLong(); }), 13);
  // An Integer does not satisfy GetLong even though its value would fit.
  EXPECT_EQ(ErrorNumberOf([] { Variant(int16_t{1}).GetLong(); }), 13);
  EXPECT_EQ(ErrorNumberOf([] { Variant().GetString(); }), 13);
  EXPECT_EQ(Variant(int16_t{1}).Type(), VarType::Integer);
  // A plain int literal selects the int32_t constructor, so it is a Long rather than an Integer.
  EXPECT_EQ(Variant(1).Type(), VarType::Long);
}

TEST(Variant, ConversionsAsVbMakesThem) {
  EXPECT_EQ(Variant(" 12 ").ToLong(), 12);
  // String conversion accepts surrounding spaces and the &H hex prefix, as VB's numeric parsing
  // does.
  EXPECT_EQ(Variant("&HFF").ToLong(), 255);
  // 2.5 converts to 2, not 3.
  EXPECT_EQ(Variant(2.5).ToInteger(), 2);
  EXPECT_EQ(Variant(true).ToLong(), -1);
  EXPECT_TRUE(Variant("true").ToBoolean());
  EXPECT_FALSE(Variant("0").ToBoolean());
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(0.1).ToString(), "0.1");
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(Variant().ToLong(), 0);
  EXPECT_EQ(ErrorNumberOf([] { Variant(Null).ToString(); }), 94);
  EXPECT_EQ(ErrorNumberOf([] { Variant("abc").ToDouble(); }), 13);
  EXPECT_EQ(ErrorNumberOf([] { Variant("yes").ToBoolean(); }), 13);
  // 40000 lies past the Integer range, so the conversion raises overflow (6).
  EXPECT_EQ(ErrorNumberOf([] { Variant(40000).ToInteger(); }), 6);
}

TEST(Variant, ArraysKeepTheirBounds) {
  Array a(1, 2, 0, 2);
  a(2, 0) = "x";
  Variant v(a);
  Variant copy = v;
  // Writing through the copy must leave v's array unchanged, because copy assignment clones the
  // ArrayBox.
  copy.GetArray()(2, 0) = "changed";  // arrays are values
  EXPECT_EQ(v.GetArray()(2, 0), Variant("x"));

  // a has bounds (1 to 2, 0 to 2); after transposing, the first dimension runs 0 to 2 and the
  // element at (2, 0) is found at (0, 2).
  Array t = a.Transposed();
  EXPECT_EQ(t.LBound(1), 0);
  EXPECT_EQ(t.UBound(1), 2);
  EXPECT_EQ(t.LBound(2), 1);
  EXPECT_EQ(t(0, 2), Variant("x"));
  EXPECT_EQ(ErrorNumberOf([&] { a(3, 0); }), 9);
  // A single subscript on a two-dimensional array is a rank error, also 9.
  EXPECT_EQ(ErrorNumberOf([&] { a(1); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { a.UBound(3); }), 9);

  Array empty(0, -1);
  EXPECT_EQ(empty.UBound(), -1);
  Array grown(1, 1);
  grown(1) = 5;
  // Growing from 1 to 3 keeps element 1 and leaves the new elements Empty.
  grown.RedimPreserve(3);
  EXPECT_EQ(grown(1), Variant(5));
  EXPECT_TRUE(grown(3).IsEmpty());
}

}  // namespace
}  // namespace vb
