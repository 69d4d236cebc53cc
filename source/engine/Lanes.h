#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** The engine's stages are written once, as templates over a lane descriptor D
    and its vector type, in the operation names of the SIMD library (Add, Mul,
    IfThenElse, PromoteTo …). With a library descriptor they run on every lane of
    a vector; with One<T> below they are plain scalar code on one value, which is
    the per-sample reference form of the model.

    Both forms perform, per lane, the same IEEE operations in the same order and
    precision: no fused multiply-add (the build disables contraction, and no
    stage calls the library's MulAdd family), comparisons that are false for NaN,
    selections instead of branches. A mask of One<T> is a bool.

    Name lookup: a stage template calls these names unqualified. For one lane the
    overloads below are found by ordinary lookup (they are declared before any
    stage); for library vectors the library's own overloads are found through the
    argument types. */
namespace tessaline::lanes
{

/** A descriptor for one lane of type T. */
template <typename T>
struct One
{
    using T_ = T;
    template <typename U>
    using Rebind = One<U>;
};

/** The descriptor for lane type T with as many lanes as D (library or One). */
template <typename T, class D>
using RebindTo = typename D::template Rebind<T>;

// --- construction --------------------------------------------------------------
inline float Set (One<float>, float v) noexcept { return v; }
inline double Set (One<double>, double v) noexcept { return v; }
inline std::int32_t Set (One<std::int32_t>, std::int32_t v) noexcept { return v; }
inline std::uint32_t Set (One<std::uint32_t>, std::uint32_t v) noexcept { return v; }
inline float Zero (One<float>) noexcept { return 0.0f; }
inline double Zero (One<double>) noexcept { return 0.0; }

/** A value with only the sign bit set (−0). */
inline float SignBit (One<float>) noexcept { return -0.0f; }

// --- arithmetic ----------------------------------------------------------------
inline float Add (float a, float b) noexcept { return a + b; }
inline float Sub (float a, float b) noexcept { return a - b; }
inline float Mul (float a, float b) noexcept { return a * b; }
inline float Div (float a, float b) noexcept { return a / b; }
inline double Add (double a, double b) noexcept { return a + b; }
inline double Sub (double a, double b) noexcept { return a - b; }
inline double Mul (double a, double b) noexcept { return a * b; }
inline double Div (double a, double b) noexcept { return a / b; }
inline float Abs (float a) noexcept { return std::fabs (a); }

// --- bits of single-precision values ------------------------------------------
namespace detail
{
inline std::uint32_t bitsOf (float v) noexcept
{
    std::uint32_t u;
    std::memcpy (&u, &v, sizeof u);
    return u;
}

inline float fromBits (std::uint32_t u) noexcept
{
    float v;
    std::memcpy (&v, &u, sizeof v);
    return v;
}
} // namespace detail

inline float And (float a, float b) noexcept { return detail::fromBits (detail::bitsOf (a) & detail::bitsOf (b)); }
inline float Or (float a, float b) noexcept { return detail::fromBits (detail::bitsOf (a) | detail::bitsOf (b)); }
inline float Xor (float a, float b) noexcept { return detail::fromBits (detail::bitsOf (a) ^ detail::bitsOf (b)); }
inline std::uint32_t And (std::uint32_t a, std::uint32_t b) noexcept { return a & b; }
inline std::int32_t And (std::int32_t a, std::int32_t b) noexcept { return a & b; }
inline std::int32_t Add (std::int32_t a, std::int32_t b) noexcept { return a + b; }
inline std::int32_t Sub (std::int32_t a, std::int32_t b) noexcept { return a - b; }
inline std::int32_t Zero (One<std::int32_t>) noexcept { return 0; }

template <int bits>
std::uint32_t ShiftRight (std::uint32_t v) noexcept
{
    return v >> bits;
}

inline std::int32_t BitCast (One<std::int32_t>, std::uint32_t v) noexcept { return (std::int32_t) v; }

// --- comparisons and masks -----------------------------------------------------
inline bool Lt (float a, float b) noexcept { return a < b; }
inline bool Gt (float a, float b) noexcept { return a > b; }
inline bool Le (float a, float b) noexcept { return a <= b; }
inline bool Ge (float a, float b) noexcept { return a >= b; }
inline bool Eq (float a, float b) noexcept { return a == b; }
inline bool Lt (double a, double b) noexcept { return a < b; }
inline bool Lt (std::int32_t a, std::int32_t b) noexcept { return a < b; }
inline bool Gt (double a, double b) noexcept { return a > b; }
inline bool IsNaN (float a) noexcept { return std::isnan (a); }
inline bool IsNaN (double a) noexcept { return std::isnan (a); }

inline bool And (bool a, bool b) noexcept { return a && b; }
inline bool Or (bool a, bool b) noexcept { return a || b; }
/** ! a && b, as the library's AndNot. */
inline bool AndNot (bool a, bool b) noexcept { return ! a && b; }
inline bool Not (bool a) noexcept { return ! a; }
inline bool AllTrue (One<float>, bool m) noexcept { return m; }

template <typename T>
bool RebindMask (One<T>, bool m) noexcept
{
    return m;
}

inline float IfThenElse (bool m, float yes, float no) noexcept { return m ? yes : no; }
inline double IfThenElse (bool m, double yes, double no) noexcept { return m ? yes : no; }
inline std::int32_t IfThenElse (bool m, std::int32_t yes, std::int32_t no) noexcept { return m ? yes : no; }
inline float IfThenElseZero (bool m, float yes) noexcept { return m ? yes : 0.0f; }
inline double IfThenElseZero (bool m, double yes) noexcept { return m ? yes : 0.0; }
inline float IfThenZeroElse (bool m, float no) noexcept { return m ? 0.0f : no; }

// --- conversions ---------------------------------------------------------------
inline double PromoteTo (One<double>, float v) noexcept { return (double) v; }
inline float DemoteTo (One<float>, double v) noexcept { return (float) v; }
inline float ConvertTo (One<float>, std::int32_t v) noexcept { return (float) v; }

/** Truncation toward zero. Out of range (and NaN) gives INT32_MIN, as the x86
    conversion instruction does; every caller masks such lanes out. */
inline std::int32_t ConvertTo (One<std::int32_t>, float v) noexcept
{
    return std::fabs (v) < 2147483648.0f ? (std::int32_t) v : INT32_MIN;
}

} // namespace tessaline::lanes
