#pragma once
// vb::Variant: the "any value" of VB, used where the system passes one (settings, recordset
// fields, arrays read from the databases). Typed C++ everywhere else.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vb {

// VarType codes as VB numbers them.
enum class VarType : int {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Double = 5,
  Date = 7,
  String = 8,
  Boolean = 11,
  Array = 0x200C,  // vbArray + vbVariant
};

// An OLE automation date: days since 30 December 1899, the time as the fraction of a day.
struct Date {
  double serial = 0.0;
  friend bool operator==(const Date&, const Date&) = default;
};

struct NullValue {
  friend bool operator==(const NullValue&, const NullValue&) = default;
};
inline constexpr NullValue Null{};

class Array;

class Variant {
 public:
  Variant() = default;
  Variant(NullValue) : mValue(NullValue{}) {}
  Variant(int16_t v) : mValue(v) {}
  Variant(int32_t v) : mValue(v) {}
  Variant(double v) : mValue(v) {}
  Variant(bool v) : mValue(v) {}
  Variant(Date v) : mValue(v) {}
  Variant(std::string v) : mValue(std::move(v)) {}
  Variant(std::string_view v) : mValue(std::string(v)) {}
  Variant(const char* v) : mValue(std::string(v)) {}
  Variant(Array a);

  Variant(const Variant& other);
  Variant(Variant&&) noexcept = default;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&&) noexcept = default;
  ~Variant();

  VarType Type() const noexcept;
  bool IsEmpty() const noexcept { return mValue.index() == 0; }
  bool IsNull() const noexcept { return std::holds_alternative<NullValue>(mValue); }
  bool IsArray() const noexcept { return std::holds_alternative<ArrayBox>(mValue); }
  bool IsString() const noexcept { return std::holds_alternative<std::string>(mValue); }
  // True for Integer, Long and Double (not for a numeric string, not for Boolean or Date).
  bool IsNumber() const noexcept;

  // Strict accessors: error 13 (type mismatch) unless the Variant holds exactly that type.
  int16_t GetInteger() const;
  int32_t GetLong() const;
  double GetDouble() const;
  bool GetBoolean() const;
  Date GetDate() const;
  const std::string& GetString() const;
  const Array& GetArray() const;
  Array& GetArray();

  // VB's conversions (CStr, CInt, CLng, CDbl, CBool): numeric strings convert, Empty converts to
  // 0 or "", Null raises 94, anything else that does not convert raises 13, out of range 6.
  std::string ToString() const;
  int16_t ToInteger() const;
  int32_t ToLong() const;
  double ToDouble() const;
  bool ToBoolean() const;

  // Equality of type and value (not VB's "=" operator, which coerces).
  friend bool operator==(const Variant& a, const Variant& b);

  // Storage of an array. Arrays are values in VB: copying a Variant copies its array.
  struct ArrayBox {
    std::unique_ptr<Array> array;
    friend bool operator==(const ArrayBox& a, const ArrayBox& b);
  };

 private:
  using Storage = std::variant<std::monostate, NullValue, int16_t, int32_t, double, bool, Date,
                               std::string, ArrayBox>;
  Storage mValue;
};

// A VB array of Variants with one or two dimensions, each with its own bounds.
class Array {
 public:
  Array() = default;
  // One dimension, lower to upper inclusive (upper = lower - 1 is an empty array).
  Array(int32_t lower, int32_t upper);
  // Two dimensions.
  Array(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2);

  int Dimensions() const noexcept { return static_cast<int>(mLower.size()); }
  // dimension is 1 or 2, as in LBound(a, 1); error 9 for a dimension it does not have.
  int32_t LBound(int dimension = 1) const;
  int32_t UBound(int dimension = 1) const;
  // Number of elements along a dimension.
  int32_t Extent(int dimension = 1) const;

  // Element access with VB subscripts; error 9 when out of range or with the wrong rank.
  Variant& operator()(int32_t i);
  const Variant& operator()(int32_t i) const;
  Variant& operator()(int32_t i, int32_t j);
  const Variant& operator()(int32_t i, int32_t j) const;

  // ReDim Preserve of the last dimension.
  void RedimPreserve(int32_t newUpper);

  // Swaps the two dimensions, keeping each dimension's bounds with its data.
  Array Transposed() const;

  friend bool operator==(const Array& a, const Array& b);

 private:
  size_t Offset(int32_t i, int32_t j) const;
  std::vector<int32_t> mLower;
  std::vector<int32_t> mUpper;
  std::vector<Variant> mData;  // first subscript varies slowest
};

}  // namespace vb
