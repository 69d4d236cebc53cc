#pragma once

#include "engine/EngineControls.h"

#include <array>

namespace tessaline
{

/** Host order of the seventeen parameters. The order is part of the stored format:
    state documents list and apply parameters in it, and hosts address parameters
    by these indexes. */
enum ParameterIndex : int
{
    HQ = 0,
    POWER,
    FXMODE,
    CHVIB,
    INSW,
    INLEV,
    CHINT,
    VIBDEP,
    VIBRATE,
    STEREO,
    SYNC,
    SPREAD,
    VINT,
    IGAIN,
    OGAIN,
    MIX,
    MODS,
    numParameters
};

/** The words a two-position control shows for its two positions. */
struct SwitchWords
{
    const char* on;
    const char* off;
};

/** Which text form a parameter's getText produces. */
enum class TextForm
{
    switchWords, // the row's words: on above the threshold, else off
    chorusRate,  // number, or the chorus sync division while synced
    vibratoRate, // number, or the vibrato sync division while synced
    wholeNumber, // rounded (ties to even), label without a space
    circuitName, // the processor's current circuit name
    oneDecimal   // one decimal, a space, the label
};

struct ParameterSpec
{
    const char* id;
    const char* name; // also the state-document key once spaces are removed
    float start;
    float end;
    float defaultPlain;
    const char* label;
    bool isSwitch; // two steps, discrete
    bool isRandomisable;
    TextForm textForm;
    SwitchWords words; // switchWords only
};

/** The parameter set, in host order. Names and IDs are stored in hosts' projects
    and in preset files: never change them. */
extern const std::array<ParameterSpec, numParameters> parameterTable;

/** Parameter ID version hint handed to the host. */
constexpr int parameterVersionHint = 1;

/** Size of the per-parameter flag arrays (locks, randomisable); only the first
    numParameters entries are used. */
constexpr int maxParameterFlags = 100;

} // namespace tessaline
