#include "processor/ParameterTable.h"

namespace tessaline
{

// clang-format off
const std::array<ParameterSpec, numParameters> parameterTable { {
    //  id         name                 start   end    default label  switch random  text                      words
    { "HQ",      "HQ",                0.0f,   1.0f,  0.0f,   "",   true,  false, TextForm::switchWords,  { "On", "Off" } },
    { "POWER",   "Power",             0.0f,   1.0f,  1.0f,   "",   true,  false, TextForm::switchWords,  { "On", "Off" } },
    { "FXMODE",  "FX Mode",           0.0f,   1.0f,  1.0f,   "",   true,  true,  TextForm::switchWords,  { "Effect", "Normal" } },
    { "CHVIB",   "Chorus Vibrato",    0.0f,   1.0f,  1.0f,   "",   true,  true,  TextForm::switchWords,  { "Chorus", "Vibrato" } },
    { "INSW",    "Input Impedance",   0.0f,   1.0f,  1.0f,   "",   true,  true,  TextForm::switchWords,  { "Normal", "Preamp" } },
    { "INLEV",   "Level Control",     0.0f,   100.0f, 100.0f, "%", false, true,  TextForm::oneDecimal,  {} },
    { "CHINT",   "Chorus Intensity",  0.0f,   100.0f, 50.0f, "%",  false, true,  TextForm::chorusRate,  {} },
    { "VIBDEP",  "Vib Depth",         0.0f,   100.0f, 50.0f, "%",  false, true,  TextForm::oneDecimal,  {} },
    { "VIBRATE", "Vib Rate",          0.0f,   100.0f, 50.0f, "%",  false, true,  TextForm::vibratoRate,  {} },
    { "STEREO",  "Full Stereo",       0.0f,   1.0f,  0.0f,   "",   true,  true,  TextForm::switchWords,  { "On", "Off" } },
    { "SYNC",    "Sync",              0.0f,   1.0f,  0.0f,   "",   true,  true,  TextForm::switchWords,  { "On", "Off" } },
    { "SPREAD",  "Spread",            0.0f,   100.0f, 0.0f,  "%",  false, true,  TextForm::wholeNumber,  {} },
    { "VINT",    "Vintage Mode",      0.0f,   2.0f,  2.0f,   "",   true,  true,  TextForm::switchWords,  { "On", "Off" } },
    { "IGAIN",   "Input Gain",        -24.0f, 24.0f, 0.0f,   "dB", false, false, TextForm::oneDecimal,  {} },
    { "OGAIN",   "Output Gain",       -24.0f, 24.0f, 0.0f,   "dB", false, false, TextForm::oneDecimal,  {} },
    { "MIX",     "Mix",               0.0f,   100.0f, 100.0f, "%", false, false, TextForm::wholeNumber,  {} },
    { "MODS",    "Circuit Type",      0.0f,   23.0f, 0.0f,   "",   false, true,  TextForm::circuitName,  {} },
} };
// clang-format on

} // namespace tessaline
