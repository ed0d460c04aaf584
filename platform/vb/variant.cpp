#include "platform/vb/variant.h"

#include <cmath>
#include <limits>

#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"

namespace vb {

// Moves the array into a fresh heap box that only this Variant owns.
Variant::Variant(Array a) : mValue(ArrayBox{std::make_unique<Array>(std::move(a))}) {}

// Delegates to copy assignment; mValue starts as monostate (Empty) and is then overwritten.
Variant::Variant(const Variant& other) {
  *this = other;
}

Variant& Variant::operator=(const Variant& other) {
  if (this == &other) return *this;
  // An ArrayBox holds a unique_ptr, which cannot be copied, so the array itself is cloned into a
  // new box; this is what makes a copied Variant's array independent of the original.
  if (const auto* box = std::get_if<ArrayBox>(&other.mValue)) {
    mValue = ArrayBox{std::make_unique<Array>(*box->array)};
  } else {
    // Every other alternative is copied directly; the if constexpr keeps the ArrayBox assignment
    // from being instantiated, because it would not compile.
    std::visit(
        [this](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (!std::is_same_v<T, ArrayBox>) mValue = v;
        },
        other.mValue);
  }
  return *this;
}

Variant::~Variant() = default;

// Relies on the order of the alternatives in Storage, from index 0 (monostate) to 8 (ArrayBox);
// reordering Storage means changing this switch, and any index past 7 reports Array.
VarType Variant::Type() const noexcept {
  // clang-format off
  switch (mValue.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Integer;
    case 3: return VarType::Long;
    case 4: return VarType::Double;
    case 5: return VarType::Boolean;
    case 6: return VarType::Date;
    case 7: return VarType::String;
    default: return VarType::Array;
  }
  // clang-format on
}

bool Variant::IsNumber() const noexcept {
  return std::holds_alternative<int16_t>(mValue) || std::holds_alternative<int32_t>(mValue) ||
         std::holds_alternative<double>(mValue);
}

namespace {
// Yields the value only when the stored alternative is exactly T, with no widening, so an Integer
// read as Long raises 13.
template <typename T, typename S>
const T& Strict(const S& storage) {
  if (const T* p = std::get_if<T>(&storage)) return *p;
  Raise(err::kTypeMismatch);
}
}  // namespace

int16_t Variant::GetInteger() const {
  return Strict<int16_t>(mValue);
}
int32_t Variant::GetLong() const {
  return Strict<int32_t>(mValue);
}
double Variant::GetDouble() const {
  return Strict<double>(mValue);
}
bool Variant::GetBoolean() const {
  return Strict<bool>(mValue);
}
Date Variant::GetDate() const {
  return Strict<Date>(mValue);
}
const std::string& Variant::GetString() const {
  return Strict<std::string>(mValue);
}
const Array& Variant::GetArray() const {
  return *Strict<ArrayBox>(mValue).array;
}
// Reuses the const Strict on storage that is itself non-const here, so casting away const to write
// through the result is sound.
Array& Variant::GetArray() {
  return *const_cast<ArrayBox&>(Strict<ArrayBox>(mValue)).array;
}

double Variant::ToDouble() const {
  // clang-format off
  switch (Type()) {
    case VarType::Empty: return 0.0;
    case VarType::Null: Raise(err::kInvalidUseOfNull);
    case VarType::Integer: return std::get<int16_t>(mValue);
    case VarType::Long: return std::get<int32_t>(mValue);
    case VarType::Double: return std::get<double>(mValue);
    case VarType::Boolean: return std::get<bool>(mValue) ? -1.0 : 0.0;
    case VarType::Date: return std::get<Date>(mValue).serial;
    case VarType::String: {
      const auto& s = std::get<std::string>(mValue);
      if (!IsNumeric(s)) Raise(err::kTypeMismatch);
      return Val(s);
    }
    default: Raise(err::kTypeMismatch);
  }
  // clang-format on
}

int32_t Variant::ToLong() const {
  if (const auto* p = std::get_if<int32_t>(&mValue)) return *p;
  if (const auto* p = std::get_if<int16_t>(&mValue)) return *p;
  return CLng(ToDouble());
}

// Only an exact Integer skips conversion; a Long such as 40000 goes through CInt and raises 6
// because it lies past the Integer range.
int16_t Variant::ToInteger() const {
  if (const auto* p = std::get_if<int16_t>(&mValue)) return *p;
  return CInt(ToDouble());
}

bool Variant::ToBoolean() const {
  if (const auto* p = std::get_if<bool>(&mValue)) return *p;
  if (const auto* s = std::get_if<std::string>(&mValue)) {
    if (EqualsNoCase(*s, "True")) return true;
    if (EqualsNoCase(*s, "False")) return false;
  }
  return ToDouble() != 0.0;
}

std::string Variant::ToString() const {
  // clang-format off
  switch (Type()) {
    case VarType::Empty: return {};
    case VarType::Null: Raise(err::kInvalidUseOfNull);
    case VarType::Integer: return std::to_string(std::get<int16_t>(mValue));
    case VarType::Long: return std::to_string(std::get<int32_t>(mValue));
    case VarType::Double: return FormatDouble(std::get<double>(mValue));
    case VarType::Boolean: return std::get<bool>(mValue) ? "True" : "False";
    case VarType::Date: return FormatDateGeneral(std::get<Date>(mValue));
    case VarType::String: return std::get<std::string>(mValue);
    default: Raise(err::kTypeMismatch);
  }
  // clang-format on
}

// Compares the boxed arrays by content rather than by pointer; std::variant's equality in the next
// function needs this overload.
bool operator==(const Variant::ArrayBox& a, const Variant::ArrayBox& b) {
  return *a.array == *b.array;
}

// std::variant equality compares the held alternative first, so Integer 1 and Long 1 are unequal.
bool operator==(const Variant& a, const Variant& b) {
  return a.mValue == b.mValue;
}

// ---------------------------------------------------------------------------------------------

Array::Array(int32_t lower, int32_t upper) : mLower{lower}, mUpper{upper} {
  // upper = lower - 1 is allowed and gives zero elements, so (0, -1) is an empty array whose
  // UBound is -1.
  if (upper < lower - 1) Raise(err::kSubscriptOutOfRange);
  mData.resize(static_cast<size_t>(upper - lower + 1));
}

Array::Array(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2)
    : mLower{lower1, lower2}, mUpper{upper1, upper2} {
  if (upper1 < lower1 - 1 || upper2 < lower2 - 1) Raise(err::kSubscriptOutOfRange);
  // The element count is the product of the two extents; bounds 1..2 by 0..2 give 2 * 3 = 6.
  mData.resize(static_cast<size_t>(upper1 - lower1 + 1) * static_cast<size_t>(upper2 - lower2 + 1));
}

int32_t Array::LBound(int dimension) const {
  // Dimensions are numbered from 1 as in VB. A default-constructed Array has zero dimensions, so
  // every dimension raises 9 on it.
  if (dimension < 1 || dimension > Dimensions()) Raise(err::kSubscriptOutOfRange);
  return mLower[dimension - 1];
}

int32_t Array::UBound(int dimension) const {
  if (dimension < 1 || dimension > Dimensions()) Raise(err::kSubscriptOutOfRange);
  return mUpper[dimension - 1];
}

int32_t Array::Extent(int dimension) const {
  return UBound(dimension) - LBound(dimension) + 1;
}

// Row-major layout: the first subscript strides by the second dimension's extent. For bounds (1 to
// 2, 0 to 2), element (2, 0) is at (2-1)*3 + 0 = 3. For one dimension j is ignored.
size_t Array::Offset(int32_t i, int32_t j) const {
  if (i < mLower[0] || i > mUpper[0]) Raise(err::kSubscriptOutOfRange);
  if (Dimensions() == 1) return static_cast<size_t>(i - mLower[0]);
  if (j < mLower[1] || j > mUpper[1]) Raise(err::kSubscriptOutOfRange);
  return static_cast<size_t>(i - mLower[0]) * static_cast<size_t>(Extent(2)) +
         static_cast<size_t>(j - mLower[1]);
}

Variant& Array::operator()(int32_t i) {
  // The rank check must come before Offset, which reads mLower[0] and checks j only for two
  // dimensions; a(1) on a 2-D array raises 9 here.
  if (Dimensions() != 1) Raise(err::kSubscriptOutOfRange);
  return mData[Offset(i, 0)];
}
const Variant& Array::operator()(int32_t i) const {
  if (Dimensions() != 1) Raise(err::kSubscriptOutOfRange);
  return mData[Offset(i, 0)];
}
Variant& Array::operator()(int32_t i, int32_t j) {
  if (Dimensions() != 2) Raise(err::kSubscriptOutOfRange);
  return mData[Offset(i, j)];
}
const Variant& Array::operator()(int32_t i, int32_t j) const {
  if (Dimensions() != 2) Raise(err::kSubscriptOutOfRange);
  return mData[Offset(i, j)];
}

// Only the last dimension changes; newUpper may be one below that dimension's lower bound, which
// empties it.
void Array::RedimPreserve(int32_t newUpper) {
  if (Dimensions() == 0) Raise(err::kSubscriptOutOfRange);
  if (newUpper < mLower.back() - 1) Raise(err::kSubscriptOutOfRange);
  if (Dimensions() == 1) {
    mUpper[0] = newUpper;
    // For one dimension, resizing the flat vector keeps existing elements where they are and fills
    // new slots with Empty; shrinking drops the tail.
    mData.resize(static_cast<size_t>(newUpper - mLower[0] + 1));
    return;
  }
  // With two dimensions, a new second extent shifts every element's flat position. A new array is
  // therefore built, each element with j up to the smaller upper bound is copied across, and the
  // new array replaces this one.
  Array grown(mLower[0], mUpper[0], mLower[1], newUpper);
  for (int32_t i = mLower[0]; i <= mUpper[0]; ++i)
    for (int32_t j = mLower[1]; j <= std::min(mUpper[1], newUpper); ++j)
      grown(i, j) = (*this)(i, j);
  *this = std::move(grown);
}

Array Array::Transposed() const {
  if (Dimensions() != 2) Raise(err::kSubscriptOutOfRange);
  // The first dimension takes the old second dimension's bounds, so (i, j) lands at (j, i) with
  // each subscript keeping its range.
  Array t(mLower[1], mUpper[1], mLower[0], mUpper[0]);
  for (int32_t i = mLower[0]; i <= mUpper[0]; ++i)
    for (int32_t j = mLower[1]; j <= mUpper[1]; ++j) t(j, i) = (*this)(i, j);
  return t;
}

// Bounds take part in equality, so the same elements under different bounds compare unequal.
bool operator==(const Array& a, const Array& b) {
  return a.mLower == b.mLower && a.mUpper == b.mUpper && a.mData == b.mData;
}

}  // namespace vb
