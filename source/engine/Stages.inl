// The engine's stages, each written once over a lane descriptor D and its vector
// type (see engine/Lanes.h). No include guard and no namespace on purpose: it is
// included into tessaline::stages for the one-lane reference (engine/Stages.h),
// and into each instruction set's namespace of the block kernels
// (engine/BlockKernels.cpp), where the SIMD library requires every function that
// uses its operations to be compiled.

//==============================================================================
// Rounding

/** The quantiser's rounding, per lane: floor, then ceiling when the fractional
    part is at least one half (halves go upward, also for negative values).
    Values of magnitude 2^23 or more (and NaN) are already integral and pass
    unchanged. Below that the floor is the truncation, one lower where truncation
    went up, and the ceiling is the floor plus one; both carry the argument's
    sign, so that −0 stays −0 and −0.7 rounds up to −0, as std::floor and
    std::ceil give. */
template <class D, class V>
V roundHalfUp (D d, V x) noexcept
{
    const RebindTo<std::int32_t, D> di {};
    const V one = Set (d, 1.0f);
    const V sign = And (x, SignBit (d));
    const auto small = Lt (Abs (x), Set (d, 8388608.0f));
    const V truncated = ConvertTo (d, ConvertTo (di, x));
    const V down = Or (Sub (truncated, IfThenElseZero (Gt (truncated, x), one)), sign);
    const V up = Or (Add (down, one), sign);
    const V rounded = IfThenElse (Ge (Sub (x, down), Set (d, 0.5f)), up, down);
    return IfThenElse (small, rounded, x);
}

//==============================================================================
// Filters: one-pole, smoother, state-variable section

/** One step of the one-pole trapezoidal filter: returns the lowpass output and
    advances the state s. 2 × lp is exact, as is lp + lp. */
template <class V>
V onePoleLowpass (V g, V G, V& s, V x) noexcept
{
    const V lp = Mul (Add (Mul (g, x), s), G);
    s = Sub (Add (lp, lp), s);
    return lp;
}

/** One step of the value smoother: target × (1 − c) + current × c. */
template <class V>
V smootherStep (V c, V oneMinusC, V target, V current) noexcept
{
    return Add (Mul (target, oneMinusC), Mul (current, c));
}

/** One step of a double-precision trapezoidal state-variable lowpass section
    (coefficients a1, a2, a3; states s1, s2): returns the lowpass output. Every
    value is flushed by adding and subtracting the guard (tiny values become 0
    without a branch); the band value is flushed too, but with the lowpass mix
    (0, 0, 1) it never reaches the output, which for finite values is low itself. */
template <class VD>
VD svfLowpassStep (VD a1, VD a2, VD a3, VD& s1, VD& s2, VD in, VD guard) noexcept
{
    const VD e = Sub (in, s2);
    const VD band = Add (Mul (a1, s1), Mul (a2, e));
    const VD low = Add (Add (s2, Mul (a2, s1)), Mul (a3, e));
    const VD n1 = Sub (Add (band, band), s1);
    const VD n2 = Sub (Add (low, low), s2);
    s1 = Sub (Add (n1, guard), guard);
    s2 = Sub (Add (n2, guard), guard);
    return Sub (Add (low, guard), guard);
}

//==============================================================================
// Input stage: drive, soft clipper, gain and rails, level envelope

/** The soft clipper's knee and limit values, per lane. */
template <class V>
struct ClipShape
{
    V upperKnee, upperLimit, upperCurve, lowerKnee, lowerLimit, lowerCurve;
};

/** The soft clipper's curve for h = e × 1.1307693 (before the × 13): the limits
    take precedence over the knees, and a NaN passes unchanged. */
template <class D, class V>
V clipCurve (D d, const ClipShape<V>& k, V h) noexcept
{
    const V one = Set (d, 1.0f);
    const V lo = Sub (h, k.lowerLimit), up = Sub (k.upperLimit, h);
    V c = h;
    c = IfThenElse (Gt (h, k.upperKnee), Sub (one, Mul (Mul (up, up), k.upperCurve)), c);
    c = IfThenElse (Lt (h, k.lowerKnee), Sub (Mul (Mul (lo, lo), k.lowerCurve), one), c);
    c = IfThenElse (Lt (h, k.lowerLimit), Set (d, -1.0f), c);
    return IfThenElse (Gt (h, k.upperLimit), one, c);
}

/** The drive (and soft clipper where `clip` is set), before the level. */
template <class D, class V, class M>
V drivenInput (D d, const ClipShape<V>& k, M clip, V drive, V x) noexcept
{
    const V e = Mul (drive, x);
    return IfThenElse (clip, Mul (clipCurve (d, k, Mul (e, Set (d, 1.1307693f))), Set (d, 13.0f)), e);
}

/** The fixed gain in double precision, then the supply rails where `railed` is
    set: s is the DC-blocked, levelled input. */
template <class D, class V, class VD, class M>
V gainAndRails (D d, M railed, VD gain, V high, V low, V s) noexcept
{
    const RebindTo<double, D> dd {};
    const V y = DemoteTo (d, Mul (PromoteTo (dd, s), gain));
    V r = IfThenElse (Lt (y, high), y, high);
    r = IfThenElse (Lt (r, low), low, r);
    return IfThenElse (railed, r, y);
}

/** A NaN envelope restarts at 0 (a step never leaves one behind, so only the
    entry needs the check). */
template <class V>
V envelopeEntry (V envelope) noexcept
{
    return IfThenZeroElse (IsNaN (envelope), envelope);
}

/** One step of the level envelope from a non-NaN envelope: the coefficient is
    the attack when v rises above the envelope, else the release, and
    envelope × coeff + v × (1 − coeff) is summed in double precision. A NaN v keeps
    the envelope; a NaN sum restarts it at 0. Both candidate sums are formed and
    the comparison picks one before the single conversion: the same operations on
    the chosen coefficient, with the comparison off the envelope's path.
    keepAttack and keepRelease are 1 − attack and 1 − release in double. */
template <class D, class V, class VD>
V envelopeStep (D d, V envelope, V v, V attack, V release, VD keepAttack, VD keepRelease) noexcept
{
    const RebindTo<double, D> dd {};
    const VD vd = PromoteTo (dd, v);
    const auto rising = Gt (vd, PromoteTo (dd, envelope)); // exact widening: the float comparison
    const VD sumAttack = Add (PromoteTo (dd, Mul (envelope, attack)), Mul (vd, keepAttack));
    const VD sumRelease = Add (PromoteTo (dd, Mul (envelope, release)), Mul (vd, keepRelease));
    const VD sum = IfThenElse (rising, sumAttack, sumRelease);
    // The sum is NaN exactly when its conversion is, and a NaN v makes it NaN too:
    // one selection after the conversion, between it and a fallback formed off the
    // envelope's recurrence (the envelope for a NaN v, else 0).
    const V fallback = IfThenElseZero (IsNaN (v), envelope);
    const V narrowed = DemoteTo (d, sum);
    return IfThenElse (IsNaN (narrowed), fallback, narrowed);
}

//==============================================================================
// LFO tables

/** Where a phase falls in an oscillator table of `length` entries (a power of
    two): the entry at the truncated phase and the next one, as indices modulo the
    length (what repeated wrapping gives for any integer), and the fraction past
    the first. */
template <class D, class V, class VI>
V tablePosition (D d, V phase, std::int32_t length, VI& i0, VI& i1) noexcept
{
    const RebindTo<std::int32_t, D> di {};
    const VI ip = ConvertTo (di, phase);
    const VI mask = Set (di, length - 1);
    i0 = And (ip, mask);
    i1 = And (Add (ip, Set (di, 1)), mask);
    return Sub (phase, ConvertTo (d, ip));
}

/** The value between table entries y0 and y1 at fraction frac, mixed in double
    precision and rounded to single (returned widened: the oscillator keeps its
    output in double). */
template <class D, class V, class VD>
VD tableInterpolate (D d, V frac, VD y0, VD y1) noexcept
{
    const RebindTo<double, D> dd {};
    const VD f = PromoteTo (dd, frac);
    return PromoteTo (dd, DemoteTo (d, Add (Mul (Sub (Set (dd, 1.0), f), y0), Mul (f, y1))));
}

/** The sweep position (value + 1) / 2 of an oscillator output, in single precision. */
template <class D, class VD>
auto sweepPosition (D d, VD value) noexcept
{
    const RebindTo<double, D> dd {};
    return DemoteTo (d, Mul (Add (value, Set (dd, 1.0)), Set (dd, 0.5)));
}

//==============================================================================
// Dither and LFO draws

/** 32 random bits to a float in [0, 1), as juce::Random::nextFloat maps them: the
    bits over 2^32 rounded once, and a result that rounds to exactly 1 replaced by
    belowOne. The bits are converted as their high and low 16 bits (both exact in
    single precision), whose sum is then rounded once: the direct conversion of
    the 32-bit value, with signed conversions only. Multiplying by 2^−32 is exact. */
template <class D, class VU>
auto unitFloatFromBits (D d, VU bits, float belowOne) noexcept
{
    const RebindTo<std::int32_t, D> di {};
    const auto high = ConvertTo (d, BitCast (di, ShiftRight<16> (bits)));
    const auto low = ConvertTo (d, BitCast (di, And (bits, Set (RebindTo<std::uint32_t, D>(), 0xffffu))));
    const auto result = Mul (Add (Mul (high, Set (d, 65536.0f)), low), Set (d, 1.0f / 4294967296.0f));
    return IfThenElse (Eq (result, Set (d, 1.0f)), Set (d, belowOne), result);
}

//==============================================================================
// BBD line: delay update, read, quantiser, distortion, vintage curve

/** Per-line constants of the delay update. */
template <class V, class VD, class M>
struct DelayShape
{
    V maxDelayMs, twiceStages, invSampleRate, halfBase, ceiling;
    VD sampleRate;
    M rd5106a; // the RD5106A's corner rule
};

/** The delay update for a requested delay in ms (NaN reads as the minimum, the
    limit only keeps the read in the buffer): returns the limited anti-alias
    corner and sets the stage step and the delay smoother's target in samples. */
template <class D, class V, class VD, class M>
V delayUpdate (D d, const DelayShape<V, VD, M>& k, V delayMs, V& stageStep, V& delayTarget) noexcept
{
    const RebindTo<double, D> dd {};
    const V minDelay = Set (d, 0.1f), one = Set (d, 1.0f);
    V ms = IfThenElse (Gt (delayMs, minDelay), delayMs, minDelay);
    ms = IfThenElse (Gt (ms, k.maxDelayMs), k.maxDelayMs, ms);

    const V stageRate = Div (k.twiceStages, Mul (ms, Set (d, 0.001f)));
    stageStep = Mul (k.invSampleRate, stageRate);
    delayTarget = DemoteTo (d, Mul (Mul (PromoteTo (dd, ms), k.sampleRate), Set (dd, 0.001)));

    V cutoff = IfThenElse (k.rd5106a, Mul (stageRate, Set (d, 0.16666667f)), Mul (stageStep, k.halfBase));
    cutoff = IfThenElse (Lt (cutoff, one), one, IfThenElse (Gt (cutoff, k.ceiling), k.ceiling, cutoff));
    // Zem_SvfLowpass::limitCutoff
    return IfThenElse (Ge (cutoff, one), IfThenElse (Gt (cutoff, k.ceiling), k.ceiling, cutoff), one);
}

/** A buffer index wrapped into [0, length) for indices in [−length, 2 × length). */
template <class DI, class VI>
VI wrapIndexOnce (DI di, VI i, VI length) noexcept
{
    const VI below = IfThenElse (Lt (i, length), i, Sub (i, length));
    return IfThenElse (Lt (below, Zero (di)), Add (below, length), below);
}

/** The read at the working delay, before the write at writeAt (so the effective
    delay is delay + 1 samples), in a buffer of `length` entries: the indices of
    the two neighbouring entries and the fraction between them. The delay lies in
    [0, length] (the line's delays are at most half its buffer). */
template <class D, class V, class VI>
V readPosition (D d, VI writeAt, V delay, VI length, VI& i0, VI& i1) noexcept
{
    const RebindTo<std::int32_t, D> di {};
    V pos = Sub (ConvertTo (d, writeAt), delay);
    pos = IfThenElse (Lt (pos, Zero (d)), Add (pos, ConvertTo (d, length)), pos);
    const VI ip = ConvertTo (di, pos);
    i0 = wrapIndexOnce (di, Sub (ip, Set (di, 1)), length);
    i1 = wrapIndexOnce (di, ip, length);
    return Sub (pos, ConvertTo (d, ip));
}

/** The value between two neighbouring buffer entries. */
template <class D, class V>
V interpolate (D d, V frac, V a, V b) noexcept
{
    return Add (Mul (Sub (Set (d, 1.0f), frac), a), Mul (frac, b));
}

/** Per-line constants of the quantiser and distortion. */
template <class V, class M>
struct ShapeConstants
{
    V levels, inverseLevels, half, maxCode, minCode, k2, k3;
    M vintage;
    bool anyVintage;        // some lane has the curve (else it is not computed)
    bool reciprocalIsExact; // 1 / levels is exact: multiplying by it is dividing
};

/** Quantised-and-mixed value for a read value and two dither draws. */
template <class D, class V, class M>
V quantise (D d, const ShapeConstants<V, M>& k, V value, V r1, V r2, float quantMix) noexcept
{
    const V spread = Mul (Add (r1, r2), Set (d, 2.0f));
    const V dither = k.reciprocalIsExact ? Mul (spread, k.inverseLevels) : Div (spread, k.levels);
    V q = roundHalfUp (d, Mul (Add (value, dither), k.half));
    q = IfThenElse (Lt (q, k.minCode), k.minCode, IfThenElse (Gt (q, k.maxCode), k.maxCode, q));
    const V qv = Div (q, k.half);
    return Add (Mul (qv, Set (d, quantMix)), Mul (value, Set (d, 1.0f - quantMix)));
}

/** The small polynomial distortion; k2 = k × 0.125, k3 = k × 0.0625. */
template <class D, class V>
V distort (D d, V y, V k2, V k3) noexcept
{
    const V yy = Mul (y, y);
    return Mul (Sub (Sub (y, Mul (yy, k2)), Mul (Mul (yy, y), k3)), Set (d, 0.5f));
}

/** The vintage transfer curve. */
template <class D, class V>
V vintageCurve (D d, V z) noexcept
{
    const V zero = Zero (d), fifteen = Set (d, 15.0f), one = Set (d, 1.0f), c = Set (d, 0.8f);
    V t = Mul (Add (z, one), Set (d, 7.5f));
    t = IfThenElse (Lt (t, zero), zero, IfThenElse (Gt (t, fifteen), fifteen, t));
    return Sub (Mul (Sub (t, Sub (c, Div (c, Add (t, one)))), Set (d, 0.13333334f)), Set (d, 0.90588f));
}

/** Read value, dither draws (raw bits) to the shaped sample before the output lowpasses. */
template <class D, class V, class M, class VU>
V shapeRead (D d, const ShapeConstants<V, M>& k, V frac, V read0, V read1, VU bits1, VU bits2, float quantMix,
             float belowOne) noexcept
{
    const V value = interpolate (d, frac, read0, read1);
    const V y = quantise (d, k, value, unitFloatFromBits (d, bits1, belowOne), unitFloatFromBits (d, bits2, belowOne), quantMix);
    const V z = distort (d, y, k.k2, k.k3);
    return k.anyVintage ? IfThenElse (k.vintage, vintageCurve (d, z), z) : z;
}

//==============================================================================
// Voice output and the output stage

/** The delay request in ms for a sweep position w (limited to [0, 1]) and depth. */
template <class D, class V>
V sweepDelay (D d, V depth, V rangeStart, V rangeSpan, V w) noexcept
{
    const V zero = Zero (d), one = Set (d, 1.0f);
    const V wl = IfThenElse (Lt (w, zero), zero, IfThenElse (Gt (w, one), one, w));
    return Mul (depth, Add (rangeStart, Mul (rangeSpan, wl)));
}

/** The output weights, make-up, fade and output gain applied to dry and wet. */
template <class D, class V>
V mixOutput (D d, V weightMix, V weightDry, V weightWet, V outputGain, V dry, V wet, V makeup, V fade) noexcept
{
    const V mixed = Add (Add (Mul (Mul (Set (d, 0.68f), Add (dry, wet)), weightMix), Mul (Mul (Set (d, 0.931507f), dry), weightDry)),
                         Mul (wet, weightWet));
    return Mul (Mul (Mul (Mul (mixed, Set (d, 0.2f)), makeup), fade), outputGain);
}

/** The output stage's blend of the engine output with the untouched input under
    the Mix and Power values. */
template <class D, class V>
V blendOutput (D d, V out, V dry, V mix, V power) noexcept
{
    const V one = Set (d, 1.0f);
    const V o = Add (Mul (out, mix), Mul (dry, Sub (one, mix)));
    return Add (Mul (o, power), Mul (dry, Sub (one, power)));
}
